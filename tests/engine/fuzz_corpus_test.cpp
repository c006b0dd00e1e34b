// Replays the loader fuzz targets over the shipped data and damaged copies of
// it, so every build checks what a fuzzing run would start from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/random.h"
#include "fixtures/test_world.h"
#include "fuzz/fuzz_targets.h"

namespace kage {
namespace {

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(test::TestWorld::SourceDir() + "/assets/" + folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

// The input, every cut of it at a few points, and a few seeded byte flips.
std::vector<std::string> Damaged(const std::string& seed) {
  std::vector<std::string> out{seed};
  for (size_t cut : {size_t{0}, size_t{1}, seed.size() / 3, seed.size() / 2, seed.size() - 1})
    if (cut < seed.size()) out.push_back(seed.substr(0, cut));
  Random::InitState(7);
  for (int i = 0; i < 20 && !seed.empty(); ++i) {
    std::string s = seed;
    s[Random::Range(0, static_cast<int>(s.size()))] = static_cast<char>(Random::Range(0, 256));
    out.push_back(s);
  }
  return out;
}

void Feed(int (*target)(const uint8_t*, size_t), const std::vector<std::string>& seeds) {
  for (const auto& seed : seeds)
    for (const auto& input : Damaged(seed)) target(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(FuzzCorpus, LoadersSurviveShippedAndDamagedData) {
  test::TestWorld tw;
  Feed(fuzz::SceneLoader, Files("scenes"));
  Feed(fuzz::TemplateLoader, Files("templates"));
  Feed(fuzz::ControllerLoader, Files("anim"));
  Feed(fuzz::ClipLoader, Files("anim/locomotion"));
  Feed(fuzz::Font, Files("fonts"));
  Feed(fuzz::Prefs, {R"({"checksum":"0","format":1,"values":{}})", R"({"format":1,"values":{"a":1}})", "\x00\xff{"});
}

}  // namespace
}  // namespace kage
