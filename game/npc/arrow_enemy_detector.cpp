/*
 * Colours its own object's mesh by trigger contact with objects tagged "Enemy", green on entering
 * or staying and red on leaving, and keeps no count of those inside.
 */
#include "game/npc/arrow_enemy_detector.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"

namespace kage {

ArrowEnemyDetector::ArrowEnemyDetector() { SetHooks(kHookNone); }

void ArrowEnemyDetector::Paint(const Collider& other, const Color& color) {
  // Anything else passing through leaves the colour as it was, even on exit.
  if (!other.gameObject()->CompareTag("Enemy")) return;
  // The detector's own mesh, not the enemy's; without one nothing is painted.
  if (MeshRenderer* mesh = gameObject()->GetComponent<MeshRenderer>()) mesh->color = color;
}

void ArrowEnemyDetector::OnTriggerEnter(Collider& other) { Paint(other, green); }

void ArrowEnemyDetector::OnTriggerStay(Collider& other) { Paint(other, green); }

// Red even while another guard is still inside; its next stay paints it green again.
void ArrowEnemyDetector::OnTriggerExit(Collider& other) { Paint(other, red); }

KAGE_REGISTER(ArrowEnemyDetector, Behaviour) {
  t.Field("green", &ArrowEnemyDetector::green).Field("red", &ArrowEnemyDetector::red);
}

}  // namespace kage
