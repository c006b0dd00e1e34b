#pragma once

#include <functional>
#include <string>
#include <vector>

#include "buffer.h"

namespace kage::synth {

// One file to write: its base name and how to render it.
struct Clip {
  std::string name;
  std::function<Buffer()> render;
};

std::vector<Clip> Effects();

}  // namespace kage::synth
