#pragma once
// The keyboard page of the settings: one row per action with its key. Click
// a row's key, then press the new key (the back key cancels). The player's
// keys are saved to their own bindings file in the data folder; Reset deletes
// it and brings the shipped keys back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class Template;
class Transform;

class KeyBindingList : public Behaviour {
 public:
  std::shared_ptr<Template> rowTemplate;  // "Action#Text" and "Key#Button" with "Key/Label#Text"
  Ref<Transform> rows;                    // where the rows go
  float rowHeight = 44;
  int rowsPerColumn = 6;
  float columnWidth = 460;

  void Start() override;
  void Update() override;
  void OnDisable() override;

  // Starts waiting for the key of action `index`.
  void Capture(int index);
  void ResetKeys();
  int capturing() const { return capturing_; }

  // A key is being captured, or a capture ended this frame.
  static bool CapturesKeys();

 private:
  void Refresh();
  void Bind(int index, const std::string& key);
  int capturing_ = -1;
  static inline int64_t captureFrame_ = -10;
};

}  // namespace kage
