/*
 * Checks how objects and components are looked up: by name, by tag, by path, and by component type
 * down and up the tree. Each test builds a small tree in its own TestWorld and compares the
 * results by pointer where it kept one. The static finds take no world argument, yet they see the
 * objects of the TestWorld the test has built. Many expectations rest on creation order, because
 * objects that must be skipped, or that match only in part, are made before the right one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

class Marker : public Behaviour {
 public:
  explicit Marker(int id = 0) : id(id) {}
  int id;
};
// A second component type, so a search for one type has to pass over objects that carry only the
// other.
class OtherMarker : public Behaviour {};

GameObject* Tagged(test::TestWorld& tw, const std::string& name, const std::string& tag, Transform* parent = nullptr) {
  GameObject* go = tw.Create(name, parent);
  go->tag = tag;
  return go;
}

// Turns results into names, for objects whose pointers the test did not keep.
std::vector<std::string> Names(const std::vector<GameObject*>& objs) {
  std::vector<std::string> out;
  for (GameObject* o : objs) out.push_back(o->name);
  return out;
}

// The scene must be registered before it is loaded. A failed ASSERT_TRUE returns from this helper
// only, so the calling test would still run on.
void LoadEmptyScene(test::TestWorld& tw, const std::string& name) {
  tw.world().sceneManager().RegisterScene(
      name, [](const std::string& n, int index, std::string&) { return std::make_unique<Scene>(n, index); });
  ASSERT_TRUE(tw.world().sceneManager().LoadSceneNow(name));
}

TEST(FindTest, SeesOnlyActiveObjectsNotMarkedForDestroy) {
  test::TestWorld tw;
  GameObject* off = Tagged(tw, "Enemy", "Enemy");
  off->SetActive(false);
  GameObject* offParent = tw.Create("Camp");
  Tagged(tw, "Enemy", "Enemy", offParent->transform());
  offParent->SetActive(false);
  GameObject* doomed = Tagged(tw, "Enemy", "Enemy");
  Tagged(tw, "DoomedChild", "Enemy", doomed->transform());
  Destroy(doomed);  // its child goes with it and is skipped at once too
  GameObject* live = Tagged(tw, "Enemy", "Enemy");
  GameObject* liveChild = Tagged(tw, "Scout", "Enemy", live->transform());

  // Three objects named "Enemy" come before live: one switched off, one under a switched-off
  // parent, and one marked for destroy. A search that failed to skip any of them would return it
  // instead.
  EXPECT_EQ(GameObject::Find("Enemy"), live);
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), live);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{live, liveChild}));
  EXPECT_EQ(GameObject::Find("Scout"), liveChild);
  EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
  EXPECT_EQ(GameObject::Find("DoomedChild"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Player").empty());

  // Only the parent is switched off, but Scout disappears with it.
  live->SetActive(false);
  EXPECT_EQ(GameObject::Find("Scout"), nullptr);
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Enemy").empty());
  // The camp's enemy was never switched off itself, so waking its parent is enough to bring it
  // back. It is the only match, since live and off are inactive and doomed is marked.
  offParent->SetActive(true);
  EXPECT_EQ(Names(GameObject::FindGameObjectsWithTag("Enemy")), (std::vector<std::string>{"Enemy"}));
}

TEST(FindTest, SearchesThePersistentSceneAfterTheActiveOne) {
  test::TestWorld tw;
  GameObject* keeper = Tagged(tw, "Music", "Audio");
  GameObject* keeperChild = Tagged(tw, "Track", "Audio", keeper->transform());
  DontDestroyOnLoad(keeperChild);  // the whole tree goes
  Tagged(tw, "Level", "Level");
  EXPECT_EQ(keeper->scene(), tw.world().sceneManager().persistentScene());

  // Loading the next scene drops Level, while the Music tree survives in the persistent scene.
  LoadEmptyScene(tw, "Next");
  EXPECT_EQ(GameObject::Find("Level"), nullptr);
  EXPECT_EQ(GameObject::Find("Music"), keeper);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Audio"), (std::vector<GameObject*>{keeper, keeperChild}));

  // local is created last but must be found first, which shows that the order of scenes counts and
  // not the age of the objects.
  GameObject* local = Tagged(tw, "Music", "Audio");
  EXPECT_EQ(GameObject::Find("Music"), local);
  EXPECT_EQ(GameObject::FindWithTag("Audio"), local);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Audio"), (std::vector<GameObject*>{local, keeper, keeperChild}));

  // Switching off keeper hides its child as well, so local is the only one left.
  keeper->SetActive(false);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Audio"), (std::vector<GameObject*>{local}));
}

TEST(FindTest, FindByPathTakesTheFirstMatchInChildOrder) {
  test::TestWorld tw;
  // /A/B (no C), /A/B/C, /A/B/C, /A
  GameObject* a = tw.Create("A");
  tw.Create("B", a->transform());
  GameObject* b2 = tw.Create("B", a->transform());
  GameObject* c2 = tw.Create("C", b2->transform());
  GameObject* b3 = tw.Create("B", a->transform());
  tw.Create("C", b3->transform());
  GameObject* a2 = tw.Create("A");
  GameObject* d = tw.Create("D", a2->transform());
  b2->SetActive(false);  // inactive objects count

  Scene& s = tw.scene();
  EXPECT_EQ(s.FindByPath("/A"), a);
  EXPECT_EQ(s.FindByPath("/A/B"), a->transform()->GetChild(0)->gameObject());
  // The first B has no C, so the search must go back and try the next B instead of giving up at
  // the first name that matches.
  EXPECT_EQ(s.FindByPath("/A/B/C"), c2);
  // The same one level higher: the first A has no D, so the second root named A must be tried.
  EXPECT_EQ(s.FindByPath("/A/D"), d);
  EXPECT_EQ(s.FindByPath("/A/B/C/X"), nullptr);
  // A path has to start with a slash; a bare name or an empty string finds nothing.
  EXPECT_EQ(s.FindByPath("A"), nullptr);
  EXPECT_EQ(s.FindByPath(""), nullptr);
  EXPECT_EQ(c2->Path(), "/A/B/C");
}

TEST(FindTest, GetComponentInChildrenAndInParent) {
  test::TestWorld tw;
  GameObject* root = tw.Create("Root");
  GameObject* left = tw.Create("Left", root->transform());
  GameObject* leftLeaf = tw.Create("LeftLeaf", left->transform());
  GameObject* right = tw.Create("Right", root->transform());
  auto* leafMarker = leftLeaf->AddComponent<Marker>(1);
  auto* rightMarker = right->AddComponent<Marker>(2);
  auto* rootOther = root->AddComponent<OtherMarker>();

  // Depth first, in child order, the object itself first.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), leafMarker);
  EXPECT_EQ(root->GetComponentInChildren<OtherMarker>(), rootOther);
  EXPECT_EQ(right->GetComponentInChildren<Marker>(), rightMarker);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{leafMarker, rightMarker}));

  // LeftLeaf stays switched on itself, but its inactive parent is enough to hide its marker unless
  // the call passes true to include inactive objects.
  left->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), rightMarker);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), leafMarker);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
  left->SetActive(true);

  EXPECT_EQ(leftLeaf->GetComponentInParent<Marker>(), leafMarker);
  EXPECT_EQ(leftLeaf->GetComponentInParent<OtherMarker>(), rootOther);
  // The search goes up only: neither Left nor Root has a Marker, and the one on the leaf below
  // does not count.
  EXPECT_EQ(left->GetComponentInParent<Marker>(), nullptr);
  EXPECT_EQ(leafMarker->GetComponent<Marker>(), leafMarker);

  Destroy(leafMarker);  // marked: no longer found, though it lives to the end of the frame
  // With leafMarker marked, the search goes on to the next match in the tree.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), rightMarker);
  EXPECT_EQ(leftLeaf->GetComponentInParent<Marker>(), nullptr);
}

}  // namespace
}  // namespace kage
