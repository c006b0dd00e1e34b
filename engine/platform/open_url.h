#pragma once
// Opens a web address in the desktop's browser.
#include <string_view>

namespace kage {

// Only http and https addresses are taken; anything else is refused with a
// warning. Headless runs accept the address but launch nothing. The browser
// is started with posix_spawn (no shell), so the address is never parsed as
// a command. Returns whether the address was accepted.
bool OpenUrl(std::string_view url);

}  // namespace kage
