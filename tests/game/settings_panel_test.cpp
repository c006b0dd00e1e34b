/*
 * Drives the settings panel inside the real main menu scene, through button clicks and queued key
 * and pad events, and reads the result from labels, GameSettings and the stored preferences.
 * Elements are found by path, so the names and nesting in MainMenu.json are part of what is
 * tested. Input is queued and takes effect in the next Step, which is why the helpers step after
 * each event. Preferences and key bindings go to a scratch folder that belongs to the fixture.
 */
#include "game/settings/settings_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/player_bindings.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_system.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_world.h"
#include "game/settings/game_settings.h"
#include "game/settings/key_binding_list.h"

namespace kage {
namespace {

// The shipped main menu, its settings panel and a private data folder.
class SettingsPanelTest : public ::testing::Test {
 protected:
  // The scene is registered with a loader that reads the JSON from the source tree, then loaded at
  // once. It gets one Step before the panel is fetched.
  void SetUp() override {
    SceneManager& sm = world.world().sceneManager();
    sm.RegisterScene("MainMenu", [](const std::string& n, int i, std::string& error) {
      return SceneLoader::LoadSceneFile(test::TestWorld::SourceDir() + "/assets/scenes/MainMenu.json", n, i, error);
    });
    ASSERT_TRUE(sm.LoadSceneNow("MainMenu"));
    world.Step();
    panel = Find("Settings")->GetComponent<SettingsPanel>();
    ASSERT_TRUE(panel);
  }
  GameObject* Find(const std::string& path) { return world.scene().FindByPath("/MainMenu/" + path); }
  // A path that finds nothing also counts as not shown, so a false result alone does not prove
  // that the element exists.
  bool Shown(const std::string& path) {
    GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  // Presses the button component itself, with no pointer involved. A missing element ends only
  // this helper, not the test that called it.
  void Click(const std::string& path) {
    GameObject* o = Find(path);
    ASSERT_TRUE(o) << path;
    o->GetComponent<Button>()->Click();
    world.Step();
  }
  // Down and up go in separate steps, so the press is seen for a whole frame and no key is left
  // held for the next action.
  void Tap(const char* key) {
    world.input().Queue({InputEvent::Kind::KeyDown, key});
    world.Step();
    world.input().Queue({InputEvent::Kind::KeyUp, key});
    world.Step();
  }
  void Pad(const char* button) {
    // The source marks the event as coming from a gamepad, which is what puts the pad in use and
    // gives the menu a focused element.
    world.input().Queue({InputEvent::Kind::PadButtonDown, button, 0, 0, kSourceGamepad});
    world.Step();
    world.input().Queue({InputEvent::Kind::PadButtonUp, button, 0, 0, kSourceGamepad});
    world.Step();
  }
  // The element with gamepad focus, as a path under the menu.
  std::string Focused() {
    UiElement* e = UiSystem::Current() ? UiSystem::Current()->focused() : nullptr;
    std::string path;
    // Climbs from the element and puts each name in front, stopping before the root, which has no
    // parent. The menu's own name is thus left out, and with no focus the result is empty.
    for (Transform* t = e ? e->transform() : nullptr; t && t->parent(); t = t->parent())
      path = "/" + t->gameObject()->name + path;
    return path.empty() ? "" : path.substr(1);
  }
  // The component type needs its namespace here, because this method has the same name and hides
  // it.
  std::string Text(const std::string& path) { return Find(path)->GetComponent<kage::Text>()->text; }

  test::SessionGuard session_;
  test::TestWorld world;
  test::PrefsDir prefs_{"settings_panel"};
  SettingsPanel* panel = nullptr;
  const std::string pages = "Settings/Body/Box/Pages/";
};

TEST_F(SettingsPanelTest, OpensFromTheMainPanelAndTheBackKeyClosesItAndSaves) {
  EXPECT_FALSE(Shown("Settings/Body"));
  Click("MainPanel/SettingsButton");
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_FALSE(Shown("MainPanel"));

  Click("Settings/Body/Box/Tabs/DisplayTab");
  EXPECT_TRUE(Shown(pages + "Display"));
  EXPECT_FALSE(Shown(pages + "Sound"));
  Click(pages + "Display/InstantText/Choice");
  EXPECT_EQ(Text(pages + "Display/InstantText/Choice/Label"), "On");
  Click(pages + "Display/FrameCap/Choice");
  EXPECT_EQ(Text(pages + "Display/FrameCap/Choice/Label"), "30");
  EXPECT_TRUE(GameSettings::IsOn(Setting::InstantText));

  Click("Settings/Body/Box/Tabs/SoundTab");
  // Sets the slider's value directly; the setting and the percent label must both follow by the
  // next Step.
  Find(pages + "Sound/Music/Bar")->GetComponent<Slider>()->SetValue(30);
  world.Step();
  EXPECT_EQ(GameSettings::Get(Setting::MusicVolume), 30);
  EXPECT_EQ(Text(pages + "Sound/Music/Value"), "30%");

  Tap("Escape");
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_TRUE(Shown("MainPanel"));
  EXPECT_FALSE(Shown("QuitConfirm")) << "the back key was the panel's";
  EXPECT_EQ(prefs_.Stored("settings.instantText"), 1);
  // The stored value is the place of the choice in its list, not the rate: the label reads 30
  // while 1 is kept.
  EXPECT_EQ(prefs_.Stored("settings.frameCap"), 1);
  EXPECT_EQ(prefs_.Stored("settings.musicVolume"), 30);
}

TEST_F(SettingsPanelTest, AClickedKeyTakesTheNextKeyPressedAndEscapeKeepsTheOldOne) {
  panel->Open();
  // Page 2 holds the key bindings.
  panel->ShowPage(2);
  world.Step();
  auto* list = Find(pages + "Keys")->GetComponent<KeyBindingList>();
  ASSERT_TRUE(list);
  EXPECT_EQ(Text(pages + "Keys/Rows/Row4/Action"), "Jump");
  EXPECT_EQ(Text(pages + "Keys/Rows/Row4/Key/Label"), "Space");

  Click(pages + "Keys/Rows/Row4/Key");
  // While the row shows this text, the next key goes to the capture and not to the menu.
  EXPECT_EQ(Text(pages + "Keys/Rows/Row4/Key/Label"), "press a key");
  Tap("Escape");
  EXPECT_TRUE(panel->IsOpen()) << "Escape only cancels the capture";
  EXPECT_EQ(Text(pages + "Keys/Rows/Row4/Key/Label"), "Space");

  Click(pages + "Keys/Rows/Row4/Key");
  Tap("K");
  EXPECT_EQ(Text(pages + "Keys/Rows/Row4/Key/Label"), "K");
  // -1 means that no row is waiting for a key.
  EXPECT_EQ(list->capturing(), -1);
  // The key is held over the check instead of tapped, because Tap would have released it before
  // GetButton could be asked.
  world.input().Queue({InputEvent::Kind::KeyDown, "K"});
  world.Step();
  EXPECT_TRUE(world.input().GetButton("Jump")) << "the new key works at once";
  world.input().Queue({InputEvent::Kind::KeyUp, "K"});
  world.Step();
  const auto file = PlayerBindings::FilePath(prefs_.path());
  ASSERT_TRUE(std::filesystem::exists(file));
  // Lays the saved file over the defaults while the panel is still open, which shows that a new
  // key is written at once and does not wait for the panel to close.
  auto saved = PlayerBindings::Overlay(InputBindings::Defaults(), prefs_.path());
  EXPECT_EQ(PlayerBindings::KeysOf(saved, "Jump"), (std::vector<std::string>{"K"}));

  Click(pages + "Keys/ResetButton");
  // Resetting removes the file instead of writing the defaults into it, and the live bindings go
  // back in the same step.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(Text(pages + "Keys/Rows/Row4/Key/Label"), "Space");
  EXPECT_EQ(PlayerBindings::KeysOf(world.input().Bindings(), "Jump"), (std::vector<std::string>{"Space"}));
}

// A panel that opens gives the pad its first button, whether it slides in or not.
TEST_F(SettingsPanelTest, OpeningAPanelFocusesItsFirstButton) {
  // The first pad press only brings the pad into use, so that some main panel button has focus
  // before the panel opens.
  Pad("dpdown");
  ASSERT_TRUE(UiSystem::Current()->padInUse());
  const std::string menu = Focused();
  ASSERT_EQ(menu.rfind("MainPanel/", 0), 0u) << menu;

  panel->Open();
  Transform* box = Find("Settings/Body/Box")->transform();
  // Focus must be right from the first frame, while the box is still more than 100 units from its
  // place, and must not wander as it slides.
  for (int f = 0; f < 5; ++f) {
    world.Step();
    EXPECT_GT(glm::length(box->localPosition()), 100.0f) << "still sliding in";
    EXPECT_EQ(Focused(), "Settings/Body/Box/Tabs/SoundTab") << "frame " << f;
  }
  // Time enough for the slide to end; arriving must not move the focus either.
  world.Step(200);
  EXPECT_EQ(Focused(), "Settings/Body/Box/Tabs/SoundTab");
  panel->Close();
  world.Step(2);
  EXPECT_EQ(Focused().rfind("MainPanel/", 0), 0u) << Focused();

  Pad("start");  // the back key on the main panel asks before quitting
  ASSERT_TRUE(Shown("QuitConfirm"));
  box = Find("QuitConfirm/Box")->transform();
  for (int f = 0; f < 5; ++f) {
    world.Step();
    EXPECT_GT(glm::length(box->localPosition()), 100.0f) << "still sliding in";
    // The first button of this box is the one that declines, so a quick second press does not quit
    // the game.
    EXPECT_EQ(Focused(), "QuitConfirm/Box/NoButton") << "frame " << f;
  }
}

}  // namespace
}  // namespace kage
