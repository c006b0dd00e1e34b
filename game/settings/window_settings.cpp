#include "game/settings/window_settings.h"

#include "engine/platform/key_value_store.h"
#include "engine/platform/window.h"
#include "game/settings/focus_pause.h"
#include "game/settings/game_settings.h"

namespace kage {

WindowSettings::WindowSettings(Window* window, bool startFullscreen)
    : window_(window), windowFullscreen_(startFullscreen) {
  if (!window_) return;
  window_->onFocusChanged = [](bool focused) {
    if (!focused) PauseForLostFocus();
  };
  window_->onFullscreenKey = [this] { ToggleFullscreen(); };
  if (startFullscreen) fullscreen_ = 1;
}

WindowSettings::~WindowSettings() {
  if (!window_) return;
  window_->onFocusChanged = nullptr;
  window_->onFullscreenKey = nullptr;
}

void WindowSettings::SetFullscreen(bool on) {
  window_->SetFullscreen(on);
  windowFullscreen_ = on;
}

void WindowSettings::Apply() {
  if (!window_ || revision_ == GameSettings::revision()) return;
  revision_ = GameSettings::revision();
  if (const int on = GameSettings::Get(Setting::Fullscreen); on != fullscreen_) {
    // --fullscreen wins over a stored "off" at start; from then on the setting rules.
    if (fullscreen_ != 1 || on) SetFullscreen(on != 0);
    fullscreen_ = on;
  }
  if (const int on = GameSettings::Get(Setting::Vsync); on != vsync_) {
    window_->SetVsync(on != 0);
    vsync_ = on;
  }
}

void WindowSettings::ToggleFullscreen() {
  if (!window_) return;
  // From what the window is, not what is stored: after --fullscreen the two may differ.
  const bool on = !windowFullscreen_;
  SetFullscreen(on);
  fullscreen_ = on ? 1 : 0;
  GameSettings::Set(Setting::Fullscreen, fullscreen_);
  // Outside the panel nothing else would save it before the game ends.
  if (GameSettings::dirty()) GameSettings::Save(KeyValueStore::Default());
}

}  // namespace kage
