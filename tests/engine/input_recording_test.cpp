// A recording is read from a file anyone can edit: every bad line is an error
// that names the line, never an exception, and no frame number can keep a
// replay running for ever.
#include "engine/automation/input_recording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

// Each case writes one small recording and opens it. All but the first must be refused, with a
// message made of the file's path, the line number and the reason.
TEST(InputReplayerOpen, RefusesBadRecordingsWithTheLineAndTheReason) {
  test::ScratchDir dir("recording");
  const std::string header = R"({"kage_recording":1,"seed":7,"scene":"MainMenu"})";
  const std::string last = std::to_string(InputReplayer::kMaxFrame);
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // empty: the file is accepted
  };
  // Large frame numbers are refused by value: 18446744073709551615 must be reported as it stands
  // and not wrap to -1, which would read as frames going backwards. 9e18 is a float in JSON and so
  // counts as no frame at all. An x of 1e300 fits a double but is too big for a float.
  const Case cases[] = {
      {"last frame at the bound", header + "\n{\"frame\":" + last + ",\"hash\":\"00ff\",\"end\":true}\n", ""},
      {"scene a number", R"({"kage_recording":1,"seed":7,"scene":5})", ":1: header scene must be a string"},
      {"scene an object", R"({"kage_recording":1,"seed":7,"scene":{"name":"x"}})", ":1: header scene must be a string"},
      {"seed a string", R"({"kage_recording":1,"seed":"7"})", ":1: header needs a seed"},
      {"seed negative", R"({"kage_recording":1,"seed":-7})", ":1: header needs a seed"},
      {"version a string", R"({"kage_recording":"1","seed":7})", ":1: not a recording"},
      {"frame past the bound", header + "\n{\"frame\":" + std::to_string(InputReplayer::kMaxFrame + 1) + "}\n",
       ":2: frame 1000000001 is beyond the last frame"},
      {"frame 9e18", header + "\n{\"frame\":9000000000000000000,\"end\":true}\n",
       ":2: frame 9000000000000000000 is beyond"},
      {"frame 2^64-1", header + "\n{\"frame\":18446744073709551615}\n", ":2: frame 18446744073709551615 is beyond"},
      {"frame a float", header + "\n{\"frame\":9e18}\n", ":2: record without a frame"},
      {"frame negative", header + "\n{\"frame\":-1}\n", ":2: frames go backwards"},
      {"event x too big for a float", header + "\n{\"frame\":1,\"events\":[{\"kind\":\"Look\",\"x\":1e300}]}\n",
       ":2: event x must be a finite number"},
      {"event y a string", header + "\n{\"frame\":1,\"events\":[{\"kind\":\"Look\",\"y\":\"up\"}]}\n",
       ":2: event y must be a finite number"},
      {"click x too big", header + "\n{\"frame\":1,\"events\":[{\"kind\":\"PointerDown\",\"x\":1e300}]}\n",
       ":2: event x must be a finite number"},
      {"touch id a string", header + "\n{\"frame\":1,\"events\":[{\"kind\":\"PointerUp\",\"source\":\"a\"}]}\n",
       ":2: event source must be an integer"},
      {"hover y a string", header + "\n{\"frame\":1,\"events\":[{\"kind\":\"Hover\",\"y\":\"up\"}]}\n",
       ":2: event y must be a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (dir.path() / "run.kagerec").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before Open
    // reads it. Truncating removes the previous case's text, as all cases share one file name.
    std::ofstream(file, std::ios::trunc) << c.text;
    InputReplayer replayer;
    std::string error;
    const bool opened = replayer.Open(file, error);
    // An empty expected error marks the one recording that must open; its values are checked
    // instead of a message.
    if (!*c.error) {
      EXPECT_TRUE(opened) << error;
      EXPECT_EQ(replayer.lastFrame(), InputReplayer::kMaxFrame);
      EXPECT_EQ(replayer.startScene(), "MainMenu");
      continue;
    }
    EXPECT_FALSE(opened);
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the path.
    EXPECT_EQ(error.rfind(file + ":", 0), 0u) << error;
    // The expected text is only a part of the message and starts with the colon before the line
    // number, so it fixes the line as well as the reason.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace kage
