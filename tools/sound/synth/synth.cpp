// Renders Kage's sound effects as WAV files:
//   kage_synth OUT_DIR   writes OUT_DIR/sfx/*.wav
// Everything is seeded, so a rerun gives byte-identical files.
#include <exception>
#include <filesystem>
#include <iostream>

#include "clip.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kage_synth OUT_DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  using namespace kage::synth;
  try {
    const fs::path root(argv[1]);
    const std::pair<const char*, std::vector<Clip>> groups[] = {{"sfx", Effects()}};
    for (const auto& [folder, clips] : groups) {
      fs::create_directories(root / folder);
      for (const Clip& clip : clips) {
        const Buffer samples = clip.render();
        const fs::path path = root / folder / (clip.name + ".wav");
        WriteWav(path.string(), samples);
        std::cout << path.string() << " " << static_cast<double>(samples.size()) / kRate << " s\n";
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "kage_synth: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
