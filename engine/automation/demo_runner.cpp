/*
 * Plays a script with one JSON object per line, printing its texts and saving screenshots and a
 * video on the way. Play hands each line to Line, which lets the driver run a "cmd" first and then
 * handles "say" and "shot". Record hooks into the runtime's afterFrame, so pictures are taken
 * while the driver runs frames. Call it before Play if files are wanted, and Finish afterwards to
 * close the video and print the summary.
 */
#include "engine/automation/demo_runner.h"

#include <ctime>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>

#include "engine/assets/json_text.h"
#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/video_recorder.h"
#include "engine/platform/window.h"

namespace kage {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// "{key}" becomes the answer's field: texts as they are, anything else as JSON.
std::string Fill(const std::string& text, const json& answer) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    // For "At {frame}!" and a frame of 60, "At " is copied, "{frame}" becomes 60, and the scan
    // goes on at "!". Inserted text is not scanned again.
    const size_t open = text.find('{', at);
    const size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
    if (close == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    const std::string key = text.substr(open + 1, close - open - 1);
    auto field = answer.find(key);
    if (field == answer.end())
      out += text.substr(open, close - open + 1);
    else
      out += field->is_string() ? field->get<std::string>() : field->dump();
    at = close + 1;
  }
  return out;
}

std::string TextOf(const json& request, const char* key) {
  auto it = request.find(key);
  return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

DemoRunner::DemoRunner(Runtime& runtime, std::ostream& out) : runtime_(runtime), out_(out), driver_(runtime) {}

DemoRunner::~DemoRunner() {
  // The hook set by Record captures this object, so the earlier one must be back before it goes.
  if (window_) runtime_.afterFrame = ownHook_;
}

fs::path DemoRunner::MakeFreshFolder(const fs::path& parent, const std::string& prefix, std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = prefix + "-" + stamp;
  for (int k = 1; k < 100; ++k) {
    const fs::path folder = parent / (k == 1 ? base : base + "-" + std::to_string(k));
    std::error_code ec;
    // True only when this call made the folder, so an existing one is never reused; the next try
    // gets "-2", up to "-99".
    if (fs::create_directory(folder, ec)) return folder;
    if (ec && ec != std::errc::file_exists) {
      error = folder.string() + ": " + ec.message();
      return {};
    }
  }
  error = (parent / base).string() + ": every name is taken";
  return {};
}

bool DemoRunner::Record(Window& window, const fs::path& folder, std::string& error) {
  auto video = std::make_unique<VideoRecorder>();
  VideoRecorderOptions options;
  options.width = window.width();
  options.height = window.height();
  // Adding 0.5 rounds the quotient before the cut to int. CaptureFrame keeps one frame per stride,
  // so 60 frames a second with a stride of 2 give a 30 fps video at game speed.
  options.framesPerSecond = static_cast<int>(1.0 / Runtime::kHeadlessFrame + 0.5) / kFrameStride;
  if (!video->Open(folder / kVideoName, options, error)) return false;
  video_ = std::move(video);
  folder_ = folder;
  // Wrapped only once: a second pass would store this lambda as ownHook_, and it would call itself
  // without end.
  if (!window_) {
    ownHook_ = runtime_.afterFrame;
    runtime_.afterFrame = [this] {
      if (ownHook_) ownHook_();
      CaptureFrame();
    };
  }
  window_ = &window;
  return true;
}

int64_t DemoRunner::videoFrames() const { return video_ ? video_->frames() : 0; }

bool DemoRunner::Play(std::istream& script) {
  // Blank lines are counted too, so messages name the line an editor shows.
  int number = 0;
  for (std::string line; !driver_.quitRequested() && std::getline(script, line);) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!Line(line, number)) return false;
  }
  return true;
}

bool DemoRunner::Line(const std::string& text, int number) {
  if (const std::string problem = JsonDepthProblem(text); !problem.empty()) {
    out_ << "The demo stopped: line " << number << " of its script is " << problem << ".\n";
    return false;
  }
  const json request = json::parse(text, nullptr, false);
  if (!request.is_object()) {
    out_ << "The demo stopped: line " << number << " of its script is no JSON object.\n";
    return false;
  }
  json answer = json::object();
  if (request.contains("cmd")) {
    answer = json::parse(driver_.Handle(text), nullptr, false);
    if (!answer.is_object() || !answer.value("ok", false)) {
      const std::string why = answer.is_object() ? answer.value("error", "") : "";
      out_ << "The demo stopped at line " << number << " (" << request["cmd"].dump() << "): " << why << "\n";
      return false;
    }
  }
  // Comes after the command, so the text can quote its answer.
  if (const std::string say = TextOf(request, "say"); !say.empty()) out_ << Fill(say, answer) << std::endl;
  if (const std::string shot = TextOf(request, "shot"); !shot.empty()) Shoot(shot);
  return true;
}

void DemoRunner::Shoot(const std::string& name) {
  if (!window_) return;
  // Only a file name: the script does not get to write outside the folder.
  const fs::path file = folder_ / fs::path(name).filename();
  std::string error;
  if (Screenshot::Save(*window_, file.string(), error))
    ++shots_;
  else
    Log::Warning("demo: {}", error);
}

void DemoRunner::CaptureFrame() {
  // With a stride of 2, frames 0, 2 and 4 are written. Frames are counted only while the video is
  // open.
  if (!video_ || !video_->isOpen() || framesSeen_++ % kFrameStride != 0) return;
  int w = 0, h = 0;
  if (!window_->ReadPixels(pixels_, w, h)) return StopVideo("cannot read the frame");
  std::string error;
  if (!video_->AddFrame(pixels_, error)) StopVideo(error);
}

void DemoRunner::StopVideo(const std::string& why) {
  Log::Warning("demo: the video stops here: {}", why);
  std::string error;
  // video_ is kept, because Finish still reads its frame count.
  video_->Close(error);
}

bool DemoRunner::Finish() {
  if (!window_) {
    out_ << "No screenshots or video were written." << std::endl;
    return true;
  }
  std::string error;
  const bool closed = video_->Close(error);
  if (!closed) Log::Warning("demo: {}", error);
  // 300 written frames with a stride of 2 at 1/60 s make 10 seconds.
  const double seconds = static_cast<double>(video_->frames()) * kFrameStride * Runtime::kHeadlessFrame;
  out_ << "What it saw: " << shots_ << " screenshots and " << kVideoName << " (" << static_cast<int>(seconds + 0.5)
       << " s) in " << folder_.string() << "/" << std::endl;
  return closed;
}

}  // namespace kage
