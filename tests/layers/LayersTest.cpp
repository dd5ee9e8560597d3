// The layer check on this source tree against docs/layers.map, the diagram in
// docs/ARCHITECTURE.md against the map, and the check itself on small trees
// written for each kind of finding.
#include "tools/layers/Diagram.h"
#include "tools/layers/IncludeCheck.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

// Root of the source tree, taken from the LALORA_SOURCE_DIR macro; the two tests of the real tree
// read the map, the document and the sources beneath it.
const fs::path kSourceDir = LALORA_SOURCE_DIR;

// The file name passed along is the one the map's error messages start with.
layers::LayerMap ProjectMap() {
    return layers::LayerMap::Parse(ReadFile(kSourceDir / "docs/layers.map"), "docs/layers.map");
}

// Puts each entry on its own line, indented by two blanks, for failure messages; an empty list
// gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

// The map must parse cleanly before the tree is checked; ASSERT stops the test otherwise.
// Requiring more than 100 files read means a check that found no sources fails instead of passing
// with nothing to report. Each exception the tree no longer needs is reported separately, with its
// line in the map.
TEST(LayersTest, EveryIncludeOfTheTreeKeepsToTheMap) {
    const auto map = ProjectMap();
    ASSERT_TRUE(map.Errors().empty()) << Lines(map.Errors());
    const auto result = layers::CheckIncludes(kSourceDir, map);
    EXPECT_GT(result.filesRead, 100);
    EXPECT_TRUE(result.problems.empty()) << Lines(result.problems);
    for (const auto& e : result.unused) {
        ADD_FAILURE() << "docs/layers.map:" << e.line << ": the exception " << e.from << " -> "
                      << e.to << " no longer occurs; take it out of the map";
    }
}

TEST(LayersTest, ArchitectureShowsTheDiagramOfTheMap) {
    const auto map = ProjectMap();
    ASSERT_TRUE(map.Errors().empty()) << Lines(map.Errors());
    const std::string doc = ReadFile(kSourceDir / "docs/ARCHITECTURE.md");
    const std::string diagram = layers::MermaidDiagram(map);
    // The diagram must appear verbatim between a mermaid fence and a closing fence on its own
    // line, so it has to end with its own line break. The message gives the command that draws it
    // and the diagram it should be.
    EXPECT_NE(doc.find("```mermaid\n" + diagram + "```\n"), std::string::npos)
        << "docs/ARCHITECTURE.md should show the map's diagram; draw it again with\n"
           "  build/tools/layers/lalora-layers diagram docs/layers.map\n"
        << diagram;
}

// A file to write into the scratch tree: a path relative to the tree's root, and its whole
// content.
struct File {
    std::string path;
    std::string text;
};

// One small tree and what the check must report for it. problems and accepted hold parts of lines,
// not whole lines; unusedExceptions is the number of map exceptions no include needs.
struct TreeCase {
    const char* name;
    std::string map;
    std::vector<File> files;
    std::vector<std::string> problems;  // each found in exactly one problem, in any order
    std::vector<std::string> accepted;
    int unusedExceptions = 0;
};

// The case's name in place of its bytes in test names and messages.
void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

// Folder "low" is layer 0; "high" is layer 1 and may include "low".
const std::string kTwoLayers = "low 0:\nhigh 1: low\n";

std::vector<TreeCase> TreeCases() {
    return {
        {"clean",
         kTwoLayers,
         {{"high/A.cpp", "#include \"A.h\"\n#include \"low/B.h\"\n"},
          {"high/A.h", ""},
          {"low/B.h", "#include <vector>\n#include \"B.moc\"\n"}},
         {},
         {}},
        {"upward include",
         kTwoLayers,
         {{"high/A.h", ""}, {"low/B.cpp", "// B\n  #  include \"high/A.h\"\n"}},
         {"low/B.cpp:2: includes \"high/A.h\": low -> high points up (layer 0 -> layer 1)"},
         {}},
        {"upward include through a relative path",
         kTwoLayers,
         {{"high/A.h", ""}, {"low/B.cpp", "#include \"../high/A.h\"\n"}},
         {"low -> high points up"},
         {}},
        {"sideways include",
         "left 0:\nright 0:\n",
         {{"left/A.h", "#include \"right/B.h\"\n"}, {"right/B.h", ""}},
         {"left -> right points sideways (layer 0 -> layer 0)"},
         {}},
        {"lower folder the map does not list",
         "a 0:\nb 1:\nc 2: b\n",
         {{"a/A.h", ""}, {"c/C.h", "#include \"a/A.h\"\n"}},
         {"c -> a is not in the map (layer 2 -> layer 0)"},
         {}},
        {"cycle",
         kTwoLayers,
         {{"high/A.h", "#include \"low/B.h\"\n"}, {"low/B.h", "#include \"high/A.h\"\n"}},
         {"low -> high points up", "cycle between folders: high -> low -> high"},
         {}},
        {"unknown folder",
         kTwoLayers,
         {{"low/B.h", ""}, {"stray/S.cpp", "#include \"low/B.h\"\n"}},
         {"stray/: a source folder the layer map does not name"},
         {}},
        {"window in a windowless folder",
         kTwoLayers + "window: high/Window*.h\nwindowless: low\n",
         {{"high/Window.h", ""}, {"low/B.cpp", "#include \"high/Window.h\"\n"}},
         {"low knows no window", "low -> high points up"},
         {}},
        {"private insides",
         kTwoLayers + "private low/src/*: low\n",
         {{"low/src/Inner.h", ""},
          {"low/Outer.cpp", "#include \"low/src/Inner.h\"\n"},
          {"high/A.cpp", "#include \"low/src/Inner.h\"\n"}},
         {"high/A.cpp:1: includes \"low/src/Inner.h\": low/src/* is private"},
         {}},
        {"test folders share only tests/support",
         kTwoLayers + "tests 2: *\n",
         {{"tests/support/Help.h", ""},
          {"tests/a/ATest.cpp",
           "#include \"tests/support/Help.h\"\n#include \"tests/b/BHelp.h\"\n#include "
           "\"high/H.h\"\n"},
          {"tests/b/BHelp.h", ""},
          {"high/H.h", ""}},
         {"a test folder shares only tests/support, not tests/b"},
         {}},
        {"exceptions accept what they name, cycles through them included",
         kTwoLayers + "exception low -> high  # being fixed\n",
         {{"high/A.h", "#include \"low/B.h\"\n"}, {"low/B.h", "#include \"high/A.h\"\n"}},
         {},
         {"low -> high points up", "cycle between folders"}},
        {"an exception that no longer occurs",
         kTwoLayers + "exception low -> high  # fixed by now\n",
         {{"high/A.h", "#include \"low/B.h\"\n"}, {"low/B.h", ""}},
         {},
         {},
         1},
        {"build trees are not read",
         kTwoLayers,
         {{"low/B.h", ""},
          {"build/CMakeCache.txt", ""},
          {"build/gen/X.cpp", "#include \"high/A.h\"\n"},
          {"low/build/CMakeCache.txt", ""},
          {"low/build/Y.cpp", "#include \"high/A.h\"\n"},
          {"high/A.h", ""}},
         {},
         {}},
    };
}

class LayerCheckTree : public testing::TestWithParam<TreeCase> {};

// Each file is written into a fresh scratch folder after its parent folders are created, then the
// case's map is parsed and must have no errors before the check runs.
TEST_P(LayerCheckTree, FindsWhatTheTreeBreaks) {
    const TreeCase& c = GetParam();
    testsupport::ScratchDir dir;
    for (const auto& file : c.files) {
        fs::create_directories((dir.Path() / file.path).parent_path());
        testsupport::WriteFile(dir.Path() / file.path, file.text);
    }
    const auto map = layers::LayerMap::Parse(c.map, "test.map");
    ASSERT_TRUE(map.Errors().empty()) << Lines(map.Errors());
    const auto result = layers::CheckIncludes(dir.Path(), map);

    // The counts must match, and each wanted part must occur in exactly one found line, so a part
    // matching two lines fails while order does not matter. For example, the cycle case expects
    // two problem lines, one containing "low -> high points up" and one containing "cycle between
    // folders".
    auto expectEach = [](const std::vector<std::string>& wanted,
                         const std::vector<std::string>& found, const char* what) {
        EXPECT_EQ(found.size(), wanted.size()) << what << ":\n" << Lines(found);
        for (const auto& part : wanted) {
            EXPECT_EQ(1, std::count_if(found.begin(), found.end(),
                                       [&](const auto& line) {
                                           return line.find(part) != std::string::npos;
                                       }))
                << what << " should hold \"" << part << "\" once:\n"
                << Lines(found);
        }
    };
    expectEach(c.problems, result.problems, "problems");
    expectEach(c.accepted, result.accepted, "accepted");
    // Only the number of unused exceptions is compared, not which ones they are.
    EXPECT_EQ(static_cast<int>(result.unused.size()), c.unusedExceptions);
}

// Test names become the case names with every non-alphanumeric character replaced by '_', since
// test names take only letters, digits and underscores; "upward include" becomes "upward_include".
INSTANTIATE_TEST_SUITE_P(Cases, LayerCheckTree, testing::ValuesIn(TreeCases()),
                         [](const testing::TestParamInfo<TreeCase>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !isalnum(c); }, '_');
                             return name;
                         });

TEST(LayersTest, MapMistakesAreNamedWithTheirLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"low 0:\nhigh 1: low\nexception low -> high\n",
         "test.map:3: the exception low -> high needs a comment"},
        {"low 0: high\nhigh 1:\n", "test.map:1: low (layer 0) may include high (layer 1)"},
        {"low 0:\nlow 1:\n", "test.map:2: low is in the map twice"},
        {"low 0:\nhigh 1: middle\n", "test.map:2: high may include middle, which the map"},
        {"low 0:\nhigh 1: low\nexception high -> low  # why\n",
         "test.map:3: the exception high -> low is no exception"},
        {"low 0:\nexception low -> nowhere  # why\n", "names something the map does not know"},
        {"low 0:\nhigh one: low\n", "test.map:2: not a map line"},
        {"low 0:\nwindowless: nowhere\n", "windowless names nowhere"},
    };
    for (const auto& [text, error] : cases) {
        const auto map = layers::LayerMap::Parse(text, "test.map");
        ASSERT_EQ(map.Errors().size(), 1u) << text << Lines(map.Errors());
        EXPECT_NE(map.Errors()[0].find(error), std::string::npos) << text << map.Errors()[0];
    }
}

TEST(LayersTest, DiagramDrawsOnlyTheArrowsNotImpliedByOthers) {
    // high may include mid and low, but mid already reaches low, so only high --> mid is drawn;
    // top ("*") reaches everything through high, so only top --> high is drawn; the exception
    // becomes a dotted arrow labelled "known, being fixed".
    const auto map = layers::LayerMap::Parse(
        "low 0:\nmid 1: low\nhigh 2: mid low\ntop 3: *\nexception low -> top  # why\n", "m");
    ASSERT_TRUE(map.Errors().empty()) << Lines(map.Errors());
    const std::string diagram = layers::MermaidDiagram(map);
    EXPECT_NE(diagram.find("f_high --> f_mid\n"), std::string::npos) << diagram;
    EXPECT_EQ(diagram.find("f_high --> f_low\n"), std::string::npos) << diagram;
    EXPECT_NE(diagram.find("f_top --> f_high\n"), std::string::npos) << diagram;
    EXPECT_EQ(diagram.find("f_top --> f_mid\n"), std::string::npos) << diagram;
    EXPECT_NE(diagram.find("f_low -. known, being fixed .-> f_top\n"), std::string::npos)
        << diagram;
    // Higher layers come first in the diagram text: "layer 3" appears before "layer 0".
    EXPECT_LT(diagram.find("layer 3"), diagram.find("layer 0")) << diagram;
}

}  // namespace
