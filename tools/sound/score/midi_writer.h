#pragma once

#include <string>

#include "score.h"

namespace kage::score {

// Standard MIDI file, format 1: a tempo track, then one track per score track.
// The tempo track ends tailSeconds past the written length so that a
// renderer keeps going through the last notes' release.
void WriteMidi(const Score& score, const std::string& path);

}  // namespace kage::score
