#include "game/session/letter_typing.h"

#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/settings/game_settings.h"

namespace kage {
namespace {

constexpr int kLetterTypingEffect = 16;

}  // namespace

size_t CharLength(const std::string& text, size_t i) {
  size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

Routine TypeLetters(Ref<Text> field, std::string line, WaitForSeconds letterDelay, Ref<SoundManager> sound) {
  // A player who reads faster than the typing asked for the whole line at once, and no clicks.
  if (GameSettings::IsOn(Setting::InstantText)) {
    if (Text* t = field.Get()) t->text.append(line);
    co_return;
  }
  for (size_t i = 0; i < line.size();) {
    const size_t n = CharLength(line, i);
    if (SoundManager* sm = sound.Get()) sm->PlaySound(kLetterTypingEffect);
    if (Text* t = field.Get()) t->text.append(line, i, n);
    i += n;
    co_await letterDelay;
  }
}

}  // namespace kage
