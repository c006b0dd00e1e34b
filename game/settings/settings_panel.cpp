#include "game/settings/settings_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/platform/key_value_store.h"
#include "game/audio/sound_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/key_binding_list.h"

namespace kage {
namespace {

constexpr int kClickEffect = 0;

void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

}  // namespace

SettingsPanel::SettingsPanel() = default;

void SettingsPanel::Start() {
  if (GameObject* o = GameObject::FindWithTag("SoundManager")) mSoundManager = o->GetComponent<SoundManager>();
}

bool SettingsPanel::IsOpen() const {
  GameObject* b = body.Get();
  return b && b->activeSelf();
}

void SettingsPanel::Open() {
  if (IsOpen()) return;
  Click();
  Show(hideWhileOpen, false);
  Show(body, true);
  openFrame_ = Time::frameCount;
  ShowPage(page_);
}

void SettingsPanel::Close() {
  if (!IsOpen()) return;
  Click();
  Show(body, false);
  Show(hideWhileOpen, true);
  openFrame_ = -10;
  closedFrame_ = Time::frameCount;
  if (GameSettings::dirty()) GameSettings::Save(KeyValueStore::Default());
}

void SettingsPanel::ShowPage(int page) {
  if (page < 0 || page >= static_cast<int>(pages.size())) return;
  if (page != page_ && IsOpen()) Click();
  page_ = page;
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) Show(pages[i], i == page);
}

void SettingsPanel::Update() {
  if (IsOpen()) openFrame_ = Time::frameCount;
  // A key being captured takes the back key too: it cancels the capture.
  if (IsOpen() && Input::BackPressed() && !KeyBindingList::CapturesKeys()) Close();
}

void SettingsPanel::OnDestroy() {
  // Leaving the scene (or the game) with the panel open still keeps what was set.
  if (IsOpen()) openFrame_ = -10;
  if (GameSettings::dirty()) GameSettings::Save(KeyValueStore::Default());
}

// Seen open this frame or the last: the others' updates may run before ours.
// A frame number above the clock is another run's (the clock restarts with each world).
bool SettingsPanel::OwnsBackKey() {
  const int64_t now = Time::frameCount;
  return (openFrame_ <= now && openFrame_ >= now - 1) || closedFrame_ == now;
}

void SettingsPanel::Click() {
  if (SoundManager* s = mSoundManager.Get()) s->PlaySound(kClickEffect);
}

KAGE_REGISTER(SettingsPanel, Behaviour) {
  t.Field("hideWhileOpen", &SettingsPanel::hideWhileOpen)
      .Field("body", &SettingsPanel::body)
      .Field("pages", &SettingsPanel::pages)
      .ReadOnly("isOpen", &SettingsPanel::IsOpen)
      .ReadOnly("page", &SettingsPanel::currentPage)
      .Method("Open", &SettingsPanel::Open)
      .Method("Close", &SettingsPanel::Close)
      .Method("ShowPage", &SettingsPanel::ShowPage);
}

}  // namespace kage
