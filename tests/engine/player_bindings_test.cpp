/*
 * Checks how a player's own keys are rebound, saved to a folder and laid over the shipped bindings
 * at the next start. Rebinding edits an InputBindings value in memory; Save writes it, LoadInto or
 * Overlay reads it back, and Reset removes the file. The tests judge the result by comparing
 * bindings or by pressing a key in a fresh input system.
 */
#include "engine/platform/player_bindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using Dir = PlayerBindings::StickDirection;

class PlayerBindingsTest : public ::testing::Test {
 protected:
  // The stream is a temporary, so the text is flushed and the file closed before the next
  // statement reads it; older text is replaced.
  void Write(const std::string& text) { std::ofstream(PlayerBindings::FilePath(dir.path())) << text; }
  static fs::path Shipped() { return fs::path(test::TestWorld::SourceDir()) / "assets" / "input" / "bindings.json"; }
  // What a key does once the input system has the bindings.
  static bool Raises(const InputBindings& b, const char* key, const char* button) {
    // A new input system per call keeps a key from one check out of the next; the event is queued
    // before BeginFrame so that the frame being asked about has it.
    InputSystem in;
    in.SetBindings(b);
    in.Queue({InputEvent::Kind::KeyDown, key});
    in.BeginFrame();
    return in.GetButton(button);
  }
  test::ScratchDir dir{"bindings"};
  InputBindings shipped = InputBindings::Defaults();
};

TEST_F(PlayerBindingsTest, ARemappedKeyIsSavedAndLaidOverTheShippedBindingsNextTime) {
  InputBindings mine = shipped;
  PlayerBindings::RebindButton(mine, "Jump", "K");
  PlayerBindings::RebindStick(mine, Dir::Up, "I");
  ASSERT_TRUE(PlayerBindings::Save(mine, dir.path()));

  InputSystem input;  // the next boot
  PlayerBindings::LoadInto(input, Shipped(), dir.path());
  // LoadInto starts from the shipped JSON file while `mine` grew from Defaults(), so this also
  // needs the two to agree on what the player left alone.
  EXPECT_EQ(input.Bindings(), mine);
  EXPECT_TRUE(Raises(input.Bindings(), "K", "Jump"));
  EXPECT_FALSE(Raises(input.Bindings(), "Space", "Jump"));
  EXPECT_EQ(input.Bindings().stickUp, (std::vector<std::string>{"I", "Up"}));
  // Only the keyboard is the player's: the pad and mouse come from the shipped file.
  EXPECT_EQ(input.Bindings().padButtons, shipped.padButtons);
}

// Files written while the hero's other keys were read by name bind only a few.
TEST_F(PlayerBindingsTest, AnOlderFileKeepsItsKeysAndActionsItLacksGetTheShippedOnes) {
  Write(R"({"keys": {"Space": "Jump", "E": "Punch", "Mouse Left": "Punch", "F1": "CamFirstPerson"},
            "stick": {"up": ["W", "Up"], "down": ["S", "Down"], "left": ["A", "Left"], "right": ["D", "Right"]}})");
  const InputBindings b = PlayerBindings::Overlay(shipped, dir.path());
  struct Case {
    const char* button;
    std::vector<std::string> keys;
  };
  const Case cases[] = {{"Punch", {"E", "Mouse Left"}},  // the player's, as written
                        {"Kick", {"2", "Mouse Right"}}, {"Throw", {"G"}}, {"Walk", {"X"}},
                        {"HoldLook", {"Left Shift"}},   {"Climb", {}}};  // its key is the player's Punch now
  for (const Case& c : cases) EXPECT_EQ(PlayerBindings::KeysOf(b, c.button), c.keys) << c.button;
  // An action named in the file gets no shipped keys on top of the player's, so 1 stays off Punch.
  EXPECT_FALSE(Raises(b, "1", "Punch")) << "Punch has the player's keys";
}

TEST_F(PlayerBindingsTest, AKeyDoesOneThingAndMouseButtonsStay) {
  InputBindings b = shipped;
  PlayerBindings::RebindButton(b, "Punch", "Space");  // Space jumped
  EXPECT_TRUE(Raises(b, "Space", "Punch"));
  EXPECT_FALSE(Raises(b, "Space", "Jump"));
  EXPECT_TRUE(PlayerBindings::KeysOf(b, "Jump").empty());
  // A rebind swaps the keyboard key and keeps the mouse button.
  EXPECT_EQ(PlayerBindings::KeysOf(b, "Punch"), (std::vector<std::string>{"Mouse Left", "Space"}));
  PlayerBindings::RebindButton(b, "Kick", "W");  // W walked forward
  EXPECT_EQ(b.stickUp, (std::vector<std::string>{"Up"}));
  PlayerBindings::RebindStick(b, Dir::Left, "Mouse Right");
  EXPECT_FALSE(Raises(b, "Mouse Right", "Kick"));
}

TEST_F(PlayerBindingsTest, ResetDeletesThePlayersFileAndTheShippedKeysComeBack) {
  InputBindings mine = shipped;
  PlayerBindings::RebindButton(mine, "Jump", "K");
  ASSERT_TRUE(PlayerBindings::Save(mine, dir.path()));
  EXPECT_TRUE(PlayerBindings::Reset(dir.path()));
  EXPECT_FALSE(fs::exists(PlayerBindings::FilePath(dir.path())));
  EXPECT_EQ(PlayerBindings::Overlay(shipped, dir.path()), shipped);
  EXPECT_TRUE(PlayerBindings::Reset(dir.path())) << "nothing to delete is no failure";
}

TEST_F(PlayerBindingsTest, ADamagedFileIsKeptAsideAndIgnoredWithAWarning) {
  // Cut off in mid-value, a number where an action name belongs, an unknown section, and an empty
  // file.
  const char* damaged[] = {"{\"keys\": {\"K\": ", "{\"keys\": {\"K\": 3}}", "{\"pets\": {}}", ""};
  int n = 0;
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    Write(text);
    // Throws away earlier log lines, so a warning from the previous round cannot pass for this
    // one.
    Log::TakeTrace();
    EXPECT_EQ(PlayerBindings::Overlay(shipped, dir.path()), shipped);
    bool warned = false;
    for (const LogLine& l : Log::TakeTrace()) warned = warned || l.level == LogLevel::Warning;
    EXPECT_TRUE(warned);
    EXPECT_FALSE(fs::exists(PlayerBindings::FilePath(dir.path())));
    // The four rounds share one folder, so the suffix must count up from 1 to 4 and leave earlier
    // copies in place.
    const fs::path aside = PlayerBindings::FilePath(dir.path()).string() + ".damaged-" + std::to_string(++n);
    std::ifstream kept(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
  }
}

TEST_F(PlayerBindingsTest, NoFolderMeansTheShippedBindingsAlone) {
  Write("{\"keys\": {\"K\": \"Jump\"}}");
  // The file just written would put Jump on K, but an empty path means there is no folder to read
  // it from.
  EXPECT_EQ(PlayerBindings::Overlay(shipped, fs::path()), shipped);
}

}  // namespace
}  // namespace kage
