/*
 * Hands out index and generation pairs for objects and turns them back into pointers. Object's
 * constructor takes a slot and its destructor gives it back; slots are reused, so the generation
 * tells the present owner from earlier ones. Changes take the mutex, while Resolve reads atomics
 * only.
 */
#include "engine/core/object.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kage {
namespace {

// Chunks never move, so readers need no lock; allocation and release are
// locked because scenes may be built on a loader thread.
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
// Together with the chunk size this allows 4096 * 4096 = 16777216 slots.
constexpr uint32_t kMaxChunks = 4096;

struct Slot {
  std::atomic<Object*> object{nullptr};
  std::atomic<uint32_t> generation{1};
};

struct HandleTable {
  std::array<std::atomic<Slot*>, kMaxChunks> chunks{};
  std::vector<uint32_t> freeList;
  uint32_t next = 0;
  std::mutex mutex;

  // Index 5000 is slot 904 of chunk 1. The index must come from Allocate, as a missing chunk is
  // not checked for.
  Slot& At(uint32_t index) {
    return chunks[index >> kChunkBits].load(std::memory_order_acquire)[index & (kChunkSize - 1)];
  }

  uint32_t Allocate(Object* obj, uint32_t& generation) {
    std::lock_guard lock(mutex);
    uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = next++;
      uint32_t chunk = index >> kChunkBits;
      if (chunk >= kMaxChunks) throw std::runtime_error("object handle table full");
      // Release order pairs with the acquire loads, so a thread that sees the chunk also sees its
      // slots constructed.
      if (!chunks[chunk].load()) chunks[chunk].store(new Slot[kChunkSize], std::memory_order_release);
    }
    Slot& s = At(index);
    generation = s.generation.load();
    s.object.store(obj, std::memory_order_release);
    return index;
  }

  void Release(uint32_t index) {
    std::lock_guard lock(mutex);
    Slot& s = At(index);
    s.object.store(nullptr, std::memory_order_release);
    // A slot first used with generation 1 goes to its next owner with 2, so old handles fail the
    // comparison in Resolve.
    s.generation.fetch_add(1);
    freeList.push_back(index);
  }
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable();  // never freed: objects may outlive static destruction order
  return *table;
}

}  // namespace

Object::Object() { handleIndex_ = Table().Allocate(this, handleGeneration_); }

// Runs after the derived destructors, so the handle still resolves while they run.
Object::~Object() { Table().Release(handleIndex_); }

Object* Object::Resolve(uint32_t index, uint32_t generation) {
  auto& t = Table();
  if ((index >> kChunkBits) >= kMaxChunks) return nullptr;
  Slot* chunk = t.chunks[index >> kChunkBits].load(std::memory_order_acquire);
  if (!chunk) return nullptr;
  Slot& s = chunk[index & (kChunkSize - 1)];
  if (s.generation.load(std::memory_order_acquire) != generation) return nullptr;
  return s.object.load(std::memory_order_acquire);
}

}  // namespace kage
