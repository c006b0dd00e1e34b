#include "game/settings/window_settings.h"

#include "engine/platform/window.h"
#include "game/settings/focus_pause.h"
#include "game/settings/game_settings.h"

namespace kage {

WindowSettings::WindowSettings(Window* window, bool startFullscreen) : window_(window) {
  if (!window_) return;
  window_->onFocusChanged = [](bool focused) {
    if (!focused) PauseForLostFocus();
  };
  if (startFullscreen) fullscreen_ = 1;
}

void WindowSettings::Apply() {
  if (!window_ || revision_ == GameSettings::revision()) return;
  revision_ = GameSettings::revision();
  if (const int on = GameSettings::Get(Setting::Fullscreen); on != fullscreen_) {
    // --fullscreen wins over a stored "off" at start; from then on the setting rules.
    if (fullscreen_ != 1 || on) window_->SetFullscreen(on != 0);
    fullscreen_ = on;
  }
  if (const int on = GameSettings::Get(Setting::Vsync); on != vsync_) {
    window_->SetVsync(on != 0);
    vsync_ = on;
  }
}

}  // namespace kage
