#pragma once
// Story lines and warnings appear letter by letter with a typing click each.
#include <cstddef>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class SoundManager;
class Text;

// Bytes of the UTF-8 character that starts at text[i], so a typed letter is never split.
size_t CharLength(const std::string& text, size_t i);

// Appends `line` to `field` one character at a time, requesting the typing
// effect before each and waiting `letterDelay` after it. Awaited by the
// caller's routine, so it dies with the caller's object.
Routine TypeLetters(Ref<Text> field, std::string line, WaitForSeconds letterDelay, Ref<SoundManager> sound);

}  // namespace kage
