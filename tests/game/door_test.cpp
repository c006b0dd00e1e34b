/*
 * Drives a Door on a trigger box through its key check, both directly and through the type
 * registry. The fixture resets the shared session constants, then builds a sound manager and a
 * closed gate and steps the world once. The tests set the key flag, call OpenDoor and look at the
 * gate flag, the collider, the local rotation and the effect requested from the sound manager.
 */
#include "game/session/door.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"
#include "fixtures/game_fixtures.h"
#include "fixtures/test_world.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConstants::ResetForTests();
    sm = test::MakeSoundManager(world);
    GameObject* gate = world.Create("LockupGate");
    box = gate->AddComponent<BoxCollider>();
    box->isTrigger = true;
    door = gate->AddComponent<Door>();
    world.Step();
  }

  // Reading takes the request away: after the first read gives 1, a read with no new request gives
  // 0.
  int TakeRequestedEffect() { return test::TakeRequestedEffect(*sm); }

  test::TestWorld world;
  SoundManager* sm = nullptr;
  BoxCollider* box = nullptr;
  Door* door = nullptr;
};

TEST_F(DoorTest, OpensOnceWithItsKey) {
  door->isKeyExist = true;
  door->OpenDoor(sm);
  EXPECT_TRUE(door->isGateOpen);
  EXPECT_FALSE(box->IsEnabled());
  Vec3 e = door->gameObject()->transform()->localEulerAngles();
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(e.y, 90.0f, 1e-3f);
  EXPECT_NEAR(e.z, 0.0f, 1e-3f);
  EXPECT_EQ(TakeRequestedEffect(), 1);

  // The 30 degree turn is a marker: if a repeated call opened the door again, y would return to
  // 90.
  door->gameObject()->transform()->SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
  door->OpenDoor(sm);
  door->OpenDoor(nullptr);
  EXPECT_EQ(TakeRequestedEffect(), 0);
  EXPECT_NEAR(door->gameObject()->transform()->localEulerAngles().y, 30.0f, 1e-3f);
  EXPECT_TRUE(door->isKeyExist);
}

TEST_F(DoorTest, WithoutKeyNeverOpens) {
  for (int i = 0; i < 3; ++i) door->OpenDoor(sm);
  EXPECT_FALSE(door->isGateOpen);
  EXPECT_TRUE(box->IsEnabled());
  EXPECT_NEAR(door->gameObject()->transform()->localEulerAngles().y, 0.0f, 1e-3f);
  EXPECT_EQ(TakeRequestedEffect(), 0);
}

TEST_F(DoorTest, OpenedThroughTheRegistry) {
  const TypeInfo* info = TypeRegistry::Find("Door");
  ASSERT_NE(info, nullptr);
  std::string err;
  ASSERT_TRUE(TypeRegistry::SetField(*door, "isKeyExist", Value::Bool(true), err)) << err;
  Value result;
  // The null argument fills the sound manager's place, so a first opening has to work without one.
  ASSERT_TRUE(TypeRegistry::Call(*door, "OpenDoor", {Value::Null()}, result, err)) << err;
  Value open;
  ASSERT_TRUE(TypeRegistry::GetField(*door, "isGateOpen", open, err)) << err;
  EXPECT_TRUE(door->isGateOpen);
}

}  // namespace
}  // namespace kage
