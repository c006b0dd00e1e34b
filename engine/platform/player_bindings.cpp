/*
 * Lays the player's own key bindings over the shipped ones and stores them in the data folder.
 * LoadInto builds the shipped set inside the input system, then replaces it with what Overlay
 * returns, which is the shipped set again when the player's file is absent or damaged. The Rebind
 * methods edit only the InputBindings they are given; the caller passes the result to Save to keep
 * it.
 */
#include "engine/platform/player_bindings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace kage {
namespace fs = std::filesystem;
namespace {

using json = nlohmann::json;
using Dir = PlayerBindings::StickDirection;

// Must stay in the same order as kDirectionNames: Save pairs the two by index.
constexpr Dir kDirections[] = {Dir::Up, Dir::Down, Dir::Left, Dir::Right};
constexpr const char* kDirectionNames[] = {"up", "down", "left", "right"};

void Remove(std::vector<std::string>& names, std::string_view name) {
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

// A key does one thing: whatever it did before the new binding, it stops doing.
void TakeKey(InputBindings& b, std::string_view key) {
  b.keyButtons.erase(std::string(key));
  for (Dir d : kDirections) Remove(PlayerBindings::StickKeys(b, d), key);
}

void KeepAside(const fs::path& file) {
  std::error_code ec;
  fs::path target;
  for (int n = 1; n < 1000; ++n) {
    target = file.string() + ".damaged-" + std::to_string(n);
    // symlink_status does not follow links, so a dangling link also counts as a taken name. With
    // .damaged-1 present, the file becomes .damaged-2.
    if (!fs::exists(fs::symlink_status(target, ec))) break;
  }
  fs::rename(file, target, ec);
  if (ec)
    Log::Warning("bindings: could not move {} aside ({}); it stays ignored", file.string(), ec.message());
  else
    Log::Warning("bindings: kept the damaged file as {}", target.string());
}

// Temp file, fsync, rename, fsync of the folder: a crash leaves the old file or the new one.
bool WriteDurably(const fs::path& file, const std::string& text, std::string& error) {
  // Beside the target because rename cannot cross file systems; the pid keeps two running
  // instances off each other's temp file.
  const fs::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    // Read before the unlink, which may change errno.
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool KeyInUse(const InputBindings& b, std::string_view key) {
  if (b.keyButtons.find(key) != b.keyButtons.end()) return true;
  for (Dir d : kDirections) {
    const auto& keys = PlayerBindings::StickKeys(b, d);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return true;
  }
  return false;
}

// A file saved before an action had a key of its own leaves that action with
// none; it gets the shipped key back while nothing of the player's holds it.
void GiveBackShippedKeys(const InputBindings& shipped, InputBindings& mine) {
  // The checks use this copy because mine grows during the loop. If the shipped set gives a button
  // two free keys and the player has none for it, both come back; testing mine would stop after
  // the first.
  const InputBindings asWritten = mine;
  for (const auto& [key, buttons] : shipped.keyButtons) {
    if (KeyInUse(asWritten, key)) continue;
    for (const std::string& button : buttons)
      if (PlayerBindings::KeysOf(asWritten, button).empty()) mine.keyButtons[key].push_back(button);
  }
}

}  // namespace

std::vector<std::string>& PlayerBindings::StickKeys(InputBindings& b, StickDirection direction) {
  switch (direction) {
    case Dir::Up:
      return b.stickUp;
    case Dir::Down:
      return b.stickDown;
    case Dir::Left:
      return b.stickLeft;
    case Dir::Right:
      return b.stickRight;
  }
  return b.stickUp;
}

const std::vector<std::string>& PlayerBindings::StickKeys(const InputBindings& b, StickDirection direction) {
  // The cast only lets both overloads share one switch: nothing is written through it, and the
  // result is const again.
  return StickKeys(const_cast<InputBindings&>(b), direction);
}

InputBindings PlayerBindings::Overlay(const InputBindings& shipped, const fs::path& dataDir) {
  if (dataDir.empty()) return shipped;
  const fs::path file = FilePath(dataDir);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return shipped;
  std::string error;
  auto mine = InputBindings::Load(file.string(), &error, &shipped);
  if (mine) {
    GiveBackShippedKeys(shipped, *mine);
    return *mine;
  }
  Log::Warning("bindings: {} is damaged ({}); using the shipped bindings", file.string(), error);
  // Once renamed, the file is no longer found on later starts, and the next Save cannot overwrite
  // the player's damaged copy.
  KeepAside(file);
  return shipped;
}

void PlayerBindings::LoadInto(InputSystem& input, const fs::path& shippedFile, const fs::path& dataDir) {
  input.SetBindings(InputBindings::Defaults());
  input.LoadBindings(shippedFile.string());
  // Overlay takes the bindings the input system holds at this point, so the shipped file has to be
  // loaded first.
  input.SetBindings(Overlay(input.Bindings(), dataDir));
}

bool PlayerBindings::Save(const InputBindings& bindings, const fs::path& dataDir) {
  json keys = json::object();
  for (const auto& [key, buttons] : bindings.keyButtons) keys[key] = buttons;
  json stick = json::object();
  for (size_t i = 0; i < std::size(kDirections); ++i) stick[kDirectionNames[i]] = StickKeys(bindings, kDirections[i]);
  // The opening // line is not strict JSON, so whatever reads this file must accept comments.
  const std::string text = "// Your own keys, laid over the game's; delete this file to get the game's back.\n" +
                           json{{"keys", keys}, {"stick", stick}}.dump(2) + "\n";
  std::error_code ec;
  // The error is not checked here: without the folder, the open in WriteDurably fails and supplies
  // the reason.
  fs::create_directories(dataDir, ec);
  std::string error;
  if (WriteDurably(FilePath(dataDir), text, error)) return true;
  Log::Error("bindings: cannot save {} ({})", FilePath(dataDir).string(), error);
  return false;
}

// Removing a file that is not there is no error, so a reset with nothing saved returns true.
// Bindings already in use stay until they are loaded again.
bool PlayerBindings::Reset(const fs::path& dataDir) {
  std::error_code ec;
  fs::remove(FilePath(dataDir), ec);
  if (ec) Log::Warning("bindings: cannot delete {} ({})", FilePath(dataDir).string(), ec.message());
  return !ec;
}

// Leaves the button on this one key plus any mouse buttons it had. With Space and a mouse button
// on Jump and E on Use, rebinding Jump to E drops Space, keeps the mouse button, and leaves Use
// without a key.
void PlayerBindings::RebindButton(InputBindings& b, std::string_view button, std::string_view key) {
  for (auto it = b.keyButtons.begin(); it != b.keyButtons.end();) {
    auto& buttons = it->second;
    if (!IsMouseButton(it->first)) Remove(buttons, button);
    it = buttons.empty() ? b.keyButtons.erase(it) : std::next(it);
  }
  TakeKey(b, key);
  b.keyButtons[std::string(key)] = {std::string(button)};
}

void PlayerBindings::RebindStick(InputBindings& b, StickDirection direction, std::string_view key) {
  TakeKey(b, key);
  auto& keys = StickKeys(b, direction);
  if (keys.empty())
    keys.emplace_back(key);
  else
    keys.front() = std::string(key);
}

std::vector<std::string> PlayerBindings::KeysOf(const InputBindings& b, std::string_view button) {
  std::vector<std::string> out;
  for (const auto& [key, buttons] : b.keyButtons)
    if (std::find(buttons.begin(), buttons.end(), button) != buttons.end()) out.push_back(key);
  return out;
}

}  // namespace kage
