#pragma once
// Vectors lent for the length of one call and given back with their capacity,
// so a hot path that needs a list (activating a subtree, say) allocates only
// the first time and at a deeper nesting than before. Calls may nest: each
// lease has its own vector. The owner's thread only.
#include <utility>
#include <vector>

namespace kage {

template <typename T>
class ScratchVectors {
 public:
  class Lease {
   public:
    explicit Lease(ScratchVectors& owner) : owner_(owner) {
      if (!owner.spare_.empty()) {
        v_ = std::move(owner.spare_.back());
        owner.spare_.pop_back();
      }
    }
    ~Lease() {
      v_.clear();
      owner_.spare_.push_back(std::move(v_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() { return v_; }
    std::vector<T>* operator->() { return &v_; }

   private:
    ScratchVectors& owner_;
    std::vector<T> v_;
  };

  Lease Take() { return Lease(*this); }

 private:
  std::vector<std::vector<T>> spare_;
};

}  // namespace kage
