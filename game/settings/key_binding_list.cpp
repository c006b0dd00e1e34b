/*
 * Builds one row per entry of kActions and lets the player rebind each by pressing a key. A click
 * on a row calls Capture, Update then waits for the first key press, and Bind applies it to the
 * input system and saves it. Refresh rewrites the key texts after each of these steps. The row
 * index ties it together: it selects the action, names the row object and marks the pending
 * capture. The static captureFrame_ lets the settings panel leave the back key alone meanwhile.
 */
#include "game/settings/key_binding_list.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <string_view>

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/player_bindings.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace kage {
namespace {

using Dir = PlayerBindings::StickDirection;

// A virtual button, or (button empty) a way of the stick.
struct Action {
  const char* label;
  const char* button;
  Dir direction;
};

// Position here decides the row's place on the page. Dir::Up on a button's row is only filler, as
// KeysText and Bind read the direction for stick rows alone.
const Action kActions[] = {
    {"Move forward", "", Dir::Up},
    {"Move back", "", Dir::Down},
    {"Move left", "", Dir::Left},
    {"Move right", "", Dir::Right},
    {"Jump", "Jump", Dir::Up},
    {"Punch", "Punch", Dir::Up},
    {"Kick", "Kick", Dir::Up},
    {"Draw weapon", "SelectWeapon", Dir::Up},
    {"Throw", "Throw", Dir::Up},
    {"Climb", "Climb", Dir::Up},
    {"Walk toggle", "Walk", Dir::Up},
    {"Health pack", "HealthPack", Dir::Up},
    {"First-person view", "CamFirstPerson", Dir::Up},
    {"Orbit view", "CamOrbit", Dir::Up},
    {"Chase view", "CamChase", Dir::Up},
    {"Hold vertical look", "HoldLook", Dir::Up},
};
constexpr int kActionCount = static_cast<int>(std::size(kActions));

// An action may have several keys, which are joined as in "A / B".
std::string KeysText(const InputBindings& b, const Action& a) {
  const std::vector<std::string> keys =
      *a.button ? PlayerBindings::KeysOf(b, a.button) : PlayerBindings::StickKeys(b, a.direction);
  if (keys.empty()) return "none";
  return fmt::format("{}", fmt::join(keys, " / "));
}

std::filesystem::path ShippedFile() { return Assets::Root() / "input" / "bindings.json"; }

}  // namespace

void KeyBindingList::Start() {
  Transform* parent = rows.Get();
  if (!rowTemplate || !parent) return;
  const int perColumn = std::max(1, rowsPerColumn);
  // Rounds up so a partly filled column still counts: 16 actions at 6 per column give (16 + 5) / 6
  // = 3.
  const int columns = (kActionCount + perColumn - 1) / perColumn;
  for (int i = 0; i < kActionCount; ++i) {
    GameObject* row = Instantiate(*rowTemplate, parent);
    // Refresh finds the rows again by this name, so the two formats must match.
    row->name = fmt::format("Row{}", i);
    if (auto* rt = row->GetComponent<RectTransform>()) {
      // Columns side by side, centred as a group.
      const float column = static_cast<float>(i / perColumn) - static_cast<float>(columns - 1) / 2.0f;
      // With 3 columns of 460 and rows of 44, row 13 falls in column 2, one step right of the
      // centre, and is second from the top: (460, -44).
      rt->anchoredPosition = Vec2(column * columnWidth, -rowHeight * static_cast<float>(i % perColumn));
    }
    if (Transform* action = row->transform()->Find("Action"))
      if (Text* t = action->gameObject()->GetComponent<Text>()) t->text = kActions[i].label;
    if (Transform* key = row->transform()->Find("Key"))
      if (Button* b = key->gameObject()->GetComponent<Button>()) b->AddListener([this, i] { Capture(i); });
  }
  Refresh();
}

// A click on another row while one is waiting simply moves the capture there; the first row keeps
// its keys.
void KeyBindingList::Capture(int index) {
  if (index < 0 || index >= kActionCount) return;
  capturing_ = index;
  captureFrame_ = Time::frameCount;
  Refresh();
}

void KeyBindingList::Update() {
  if (capturing_ < 0 || !Input::current) return;
  // Stamped before the events are read, so the frame that ends the capture still counts as
  // capturing. Without it, the Escape that cancels could also close the settings panel.
  captureFrame_ = Time::frameCount;
  for (const InputEvent& e : Input::current->AppliedEvents()) {
    if (e.kind != InputEvent::Kind::KeyDown) continue;
    const int index = capturing_;
    // Cleared before Refresh so the row shows its keys again instead of the prompt.
    capturing_ = -1;
    if (e.name != "Escape" && e.name != "AC Back") Bind(index, e.name);
    Refresh();
    // Only the first key press is taken; later ones in the same frame must not bind anything.
    return;
  }
}

// Drops a pending capture when the page is hidden, or the next key pressed after it is shown again
// would be bound unexpectedly.
void KeyBindingList::OnDisable() {
  if (capturing_ < 0) return;
  capturing_ = -1;
  Refresh();
}

// Needs a valid index and a current input system; Update has checked the latter and Capture the
// former. The change is made on a copy, which is then handed back whole and saved.
void KeyBindingList::Bind(int index, const std::string& key) {
  InputBindings b = Input::current->Bindings();
  const Action& a = kActions[index];
  if (*a.button)
    PlayerBindings::RebindButton(b, a.button, key);
  else
    PlayerBindings::RebindStick(b, a.direction, key);
  Input::current->SetBindings(b);
  PlayerBindings::Save(b, KeyValueStore::Default().Directory());
}

void KeyBindingList::ResetKeys() {
  capturing_ = -1;
  const auto dir = KeyValueStore::Default().Directory();
  // The player's file goes before the reload, since LoadInto is given the same folder and should
  // find only the shipped keys.
  PlayerBindings::Reset(dir);
  if (Input::current) PlayerBindings::LoadInto(*Input::current, ShippedFile(), dir);
  Refresh();
}

void KeyBindingList::Refresh() {
  Transform* parent = rows.Get();
  if (!parent || !Input::current) return;
  const InputBindings& b = Input::current->Bindings();
  for (int i = 0; i < kActionCount; ++i) {
    Transform* row = parent->Find(fmt::format("Row{}", i));
    Transform* label = row ? row->Find("Key/Label") : nullptr;
    Text* t = label ? label->gameObject()->GetComponent<Text>() : nullptr;
    if (t) t->text = i == capturing_ ? "press a key" : KeysText(b, kActions[i]);
  }
}

// The extra frame covers callers that update before the list does: a stamp of 100 answers true in
// frames 100 and 101 and false from 102. A stamp above the current frame is ignored.
bool KeyBindingList::CapturesKeys() {
  const int64_t now = Time::frameCount;
  return captureFrame_ <= now && captureFrame_ >= now - 1;
}

KAGE_REGISTER(KeyBindingList, Behaviour) {
  t.Field("rowTemplate", &KeyBindingList::rowTemplate)
      .Field("rows", &KeyBindingList::rows)
      .Field("rowHeight", &KeyBindingList::rowHeight)
      .Field("rowsPerColumn", &KeyBindingList::rowsPerColumn)
      .Field("columnWidth", &KeyBindingList::columnWidth)
      .ReadOnly("capturing", &KeyBindingList::capturing)
      .Method("Capture", &KeyBindingList::Capture)
      .Method("ResetKeys", &KeyBindingList::ResetKeys);
}

}  // namespace kage
