// Compiles a text score into a MIDI file for the soundfont renderer:
//   kage_score SCORE MIDI     prints "LENGTH_SECONDS TAIL_SECONDS loop|once"
#include <fstream>
#include <iostream>
#include <sstream>

#include "midi_writer.h"
#include "score_parser.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kage_score SCORE MIDI\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "kage_score: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const kage::score::Score score = kage::score::ParseScore(text.str());
    kage::score::WriteMidi(score, argv[2]);
    std::cout << score.Seconds(score.lengthBeats) << " " << score.tailSeconds << " "
              << (score.looped ? "loop" : "once") << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kage_score: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
