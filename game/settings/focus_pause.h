#pragma once
// A player who switches to another window finds the level paused on return.

namespace kage {

// Opens the pause panel if the setting is on and a level is in play; true when it did.
bool PauseForLostFocus();

}  // namespace kage
