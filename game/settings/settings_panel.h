#pragma once
// The settings panel, the same template in the main menu and over the pause
// panel: pages picked by tabs, the back key or Back closes it and saves.
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class GameObject;
class SoundManager;

class SettingsPanel : public Behaviour {
 public:
  SettingsPanel();

  // What the panel stands in for while open (the main menu's main panel).
  Ref<GameObject> hideWhileOpen;
  // The panel's own body; hidden until Open.
  Ref<GameObject> body;
  std::vector<Ref<GameObject>> pages;
  Ref<SoundManager> mSoundManager;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Open();
  void Close();
  void ShowPage(int page);
  bool IsOpen() const;
  int currentPage() const { return page_; }

  // A settings panel is open, or closed by the back key in this frame: the
  // back key is the panel's, not the menu's or the level's.
  static bool OwnsBackKey();

 private:
  void Click();
  int page_ = 0;
  static inline int64_t openFrame_ = -10;
  static inline int64_t closedFrame_ = -10;
};

}  // namespace kage
