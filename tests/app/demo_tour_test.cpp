// The tour that ./run demo plays where there is no terminal: the example script on the humanoid,
// every drawing of the window after a line that says what was just done.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_folder.h"

namespace {

bool StartsADrawing(const std::string& line) { return line.rfind("+- ", 0) == 0; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DemoTour, EveryDrawingFollowsItsCaption) {
    const test_support::ScratchFolder folder("demo-tour");
    const test_support::Outcome run = test_support::RunProgram(
        {.argv = {OSTROD_HOST, std::string(OSTROD_EXAMPLES) + "/humanoid.json", "--script",
                  std::string(OSTROD_EXAMPLES) + "/demo.script", "--out", folder.Path("result.json")}});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    std::vector<std::string> captions;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (!StartsADrawing(lines[at])) continue;
        ASSERT_GT(at, 0u) << "the first drawing has no caption";
        const std::string& caption = lines[at - 1];
        EXPECT_FALSE(caption.empty() || caption[0] == '|' || caption[0] == '+') << "drawing at line " << at + 1;
        EXPECT_LE(caption.size(), 80u) << caption;
        captions.push_back(caption);
    }
    EXPECT_GE(captions.size(), 8u);
    // Each caption says its own step.
    for (std::size_t a = 0; a < captions.size(); ++a)
        for (std::size_t b = a + 1; b < captions.size(); ++b) EXPECT_NE(captions[a], captions[b]);
}

}  // namespace
