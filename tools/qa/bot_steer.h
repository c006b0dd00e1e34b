#pragma once
// A bot's hands on the hero of a headless automation session: it reads where
// he stands and steers him by input only. The chase view turns him (he takes
// the camera's heading whenever the stick moves), so the bot turns the view
// with look drags and walks with the stick. Headless frames are fixed, so the
// same calls take the same path every run.
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/qa/automation_session.h"

namespace kage::qa {

struct HeroPose {
  double x = 0.0, y = 0.0, z = 0.0;
  double yaw = 0.0;  // degrees; 0 faces +Z, 90 faces +X
  // "(x, y, z) facing yaw", for failure messages.
  std::string Describe() const;
};

// A point to walk to, reached within `radius` metres.
struct Waypoint {
  double x = 0.0, z = 0.0;
  double radius = 0.3;
};

class BotSteer {
 public:
  // What the bot does when something goes wrong: a test fails, the QA run stops.
  using FailureHook = std::function<void(const std::string&)>;

  BotSteer(AutomationSession& session, FailureHook onFailure, std::string hero = "/Ninja");

  // One request; a refused or missing answer is a failure with the request beside it.
  nlohmann::json Ask(const nlohmann::json& request);
  void Step(int frames);
  // Holds the stick for this many frames, then lets it rest.
  void Hold(double x, double y, int frames);
  void Key(const std::string& name, const std::string& action);
  HeroPose Pose();
  // The view's heading, which the hero takes as he moves.
  double ViewYaw();
  // Heading from the hero toward (x, z), degrees.
  double HeadingTo(double x, double z);
  // Turns the view to face (x, z) within a degree; the hero follows on his next step.
  void TurnToward(double x, double z);
  // Walks toward (x, z), turning the view a little every frame, until he is within
  // `radius`; the stick rests afterwards. False when maxFrames pass first.
  bool WalkTo(double x, double z, double radius, int maxFrames = 600);
  // WalkTo each point in turn; false at the first he does not reach (`missed` names it).
  bool WalkRoute(std::initializer_list<Waypoint> route, Waypoint* missed = nullptr);

 private:
  // A look drag that turns the view by `degrees` this frame.
  void Look(double degrees);

  AutomationSession& session_;
  FailureHook onFailure_;
  std::string hero_;
  double degreesPerLook_ = 0.0;
};

// The signed difference a - b of two headings, in -180..180.
double HeadingDiff(double a, double b);

}  // namespace kage::qa
