// The bot memory: its two record forms, the checks that leave a file aside (with their two messages), the tolls on
// a polygon of known area (the demo game's own file with its trace lines is memory_trace_test.cpp).
#include "bots/api/memory.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/platform.h"
#include "gamemaker/demo_memory.h"
#include "gamemaker/temp_folder.h"
#include "nav/navmesh/navmesh.h"
#include "support/test_os.h"

namespace memory {
namespace {

namespace fs = std::filesystem;

// The flags that each file read through Written is held against; memory_text writes the first one
// unchanged and lets a case move the second.
const std::vector<std::array<float, 3>> FLAGS{{100, 0, 100}, {300, 0, 300}};

std::string memory_text(std::string_view format, std::string_view level, std::string_view flag2,
                        std::string_view sides = R"({"1": {"foot": {"mean": 0, "cells": [[12, 12, 0, 0, 0, 1]]},
                                                          "vehicle": [0, []]}})") {
  // Doubled braces are fmt's escape for literal ones; the sides come in as an argument, so their
  // own braces need no doubling.
  return fmt::format(R"({{"format": {}, "level": "{}", "flags": [[100, 0, 100], {}], "cell_m": 8, "sides": {}}})",
                     format, level, flag2, sides);
}

// One square polygon of 4 m × 4 m, its centre in cell (12, 12) of 8 m cells.
navmesh::NavMesh square_mesh() {
  navmesh::NavMesh m;
  // The whole square lies inside that cell, from 98 / 8 = 12.25 to 102 / 8 = 12.75 on both axes,
  // so cell 11 must not touch it.
  m.verts = {{98, 0, 98}, {102, 0, 98}, {102, 0, 102}, {98, 0, 102}};
  m.idx = {0, 1, 2, 3};
  m.nei = {navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR, navmesh::NO_NEIGHBOUR};
  m.polys = {navmesh::Poly{.first = 0, .n = 4}};
  return m;
}

// Holds one temporary folder for a whole test and rewrites the same file for each case, which
// keeps the path in the expected messages constant.
struct Written {
  gamemaker::TempFolder folder;
  std::optional<Memory> read(const std::string& text, std::string& err) {
    const std::string path = (folder.path() / "Some_Map.json").string();
    // Binary mode stops Windows from turning \n into \r\n, and "w" drops what the previous case
    // left.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the text, so the read below finds all of it.
    std::fclose(f);
    ::testing::internal::CaptureStderr();
    // The qualifier is needed: a bare read would name this member function instead.
    auto m = memory::read(folder.path(), "Some_Map", FLAGS);
    err = ::testing::internal::GetCapturedStderr();
    return m;
  }
};

TEST(BotMemory, FilesAreTakenOrLeftAsideWithTheirMessage) {
  Written w;
  const std::string path = base::utf8_from_path(w.folder.path() / "Some_Map.json");
  // The opening shared by files that parse but do not fit the level; each such case adds its own
  // flag count and format. Files that fail to parse or break a range carry the parser's reason
  // instead.
  const std::string other = "bots memory: " + path + ": made for another map or format (";
  struct Case {
    std::string text;
    bool taken;
    std::string message;  // the whole of standard error
  } cases[] = {
      {memory_text("2", "Some_Map", "[300, 0, 300]"), true, ""},
      {memory_text("2", "some_MAP", "[300, 0, 300]"), true, ""},  // the level's case does not matter
      {memory_text("2", "Some_Map", "[302, 5, 300]"), true, ""},  // 2.0 m across; heights do not count
      {memory_text("2", "Some_Map", "[302.01, 0, 300]"), false, other + "2 flags, format 2); left aside\n"},
      {memory_text("1", "Some_Map", "[300, 0, 300]"), false, other + "2 flags, format 1); left aside\n"},
      {memory_text("2", "Other_Map", "[300, 0, 300]"), false, other + "2 flags, format 2); left aside\n"},
      {R"({"format": 2, "level": "Some_Map", "flags": [[100, 0, 100]], "cell_m": 8, "sides": {}})", false,
       other + "1 flags, format 2); left aside\n"},
      // The array form of every record.
      {R"([2, "Some_Map", [[100, 0, 100], [300, 0, 300]], 8, {"2": [[0, []], [0, []]]}])", true, ""},
      {memory_text("2", "Some_Map", "[300, 0, 300]") + " \t\r\n", true, ""},
      {memory_text("2", "Some_Map", "[300, 0, 300]") + " x", false,
       "bots memory: " + path + ": [json.exception.parse_error.101] parse error at line 2, column 81: syntax error "
       "while parsing value - invalid literal; last read: '0, []]}}} x'; expected end of input; left aside\n"},
      {memory_text("2.0", "Some_Map", "[300, 0, 300]"), false,
       "bots memory: " + path + ": \"format\": not an integer; left aside\n"},
      {memory_text("4294967296", "Some_Map", "[300, 0, 300]"), false,
       "bots memory: " + path + ": \"format\": out of range [0, 4294967295]; left aside\n"},
      {memory_text("2", "Some_Map", "[300, 0, 300]", R"({"1": {"foot": [0, [[2147483648, 0, 0, 0, 0, 1]]], "vehicle": [0, []]}})"),
       false, "bots memory: " + path + ": a cell's i: out of range [-2147483648, 2147483647]; left aside\n"},
      {memory_text("2", "Some_Map", "[300, 0, 300]", R"({"1": {"foot": [0, [[1.5, 0, 0, 0, 0, 1]]], "vehicle": [0, []]}})"),
       false, "bots memory: " + path + ": a cell's i: not an integer; left aside\n"},
      {R"({"format": 2, "format": 2, "level": "Some_Map", "flags": [], "cell_m": 8, "sides": {}})", false,
       "bots memory: " + path + ": the memory: member \"format\" repeated; left aside\n"},
      {R"({"level": "Some_Map", "flags": [], "cell_m": 8, "sides": {}})", false,
       "bots memory: " + path + ": the memory: member \"format\" missing; left aside\n"},
      {std::string(40, '[') + std::string(40, ']'), false,
       "bots memory: " + path + ": nested deeper than 16 levels; left aside\n"},
  };
  for (const Case& c : cases) {
    std::string err;
    const auto m = w.read(c.text, err);
    EXPECT_EQ(m.has_value(), c.taken) << c.text;
    // Compared in full, so a file that is taken must print nothing at all.
    EXPECT_EQ(err, c.message) << c.text;
  }
  std::string err;
  EXPECT_FALSE(memory::read(w.folder.path(), "No_Such_Map", FLAGS)) << "a missing file is silent";
}

// The two texts also mix the forms in opposite ways: the first has foot as an object and vehicle
// as an array, the second the reverse, so equality covers both records in both forms.
TEST(BotMemory, BothFormsOfARecordReadAlike) {
  const auto object = parse(memory_text("2", "Some_Map", "[300, 0, 300]"));
  const auto array = parse(R"([2, "Some_Map", [[100, 0, 100], [300, 0, 300]], 8,
                               {"1": [[0, [[12, 12, 0, 0, 0, 1]]], {"mean": 0, "cells": []}]}])");
  ASSERT_TRUE(object) << object.error().text;
  ASSERT_TRUE(array) << array.error().text;
  EXPECT_EQ(*object, *array);
  // Side "1" comes twice, with foot means 0 and 5, and one entry holding 5 remains. A repeated
  // member of a record, such as "format", is refused instead.
  const auto repeated = parse(memory_text("2", "Some_Map", "[300, 0, 300]",
                                          R"({"1": [[0, []], [0, []]], "1": [[5, []], [0, []]]})"));
  ASSERT_TRUE(repeated);
  ASSERT_EQ(repeated->sides.size(), 1u);
  EXPECT_EQ(repeated->sides[0].second.foot.mean, 5.0f) << "a repeated side keeps its last value";
}

TEST(BotMemory, EveryTruncationOfAFileIsAnError) {
  const std::string text = memory_text("2", "Some_Map", "[300, 0, 300]");
  // Stops one short of the full text, which does parse; n = 0 is the empty file. The text ends in
  // its closing brace with no white space after it, so each shorter prefix is incomplete.
  for (size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(parse(text.substr(0, n))) << n;
}

TEST(BotMemory, TollsOfAPolygonByItsCellsDeaths) {
  const navmesh::NavMesh mesh = square_mesh();
  // The toll is the cell's last number × death_m × 100: 1 × 300 × 100 = 30000, and 0.5 gives
  // 15000. A product of zero or less gives no entry, and neither does a side the file lacks; "01"
  // does not count as side 1. When a cell is listed twice, its later value replaces the earlier
  // one rather than adding to it.
  struct Case {
    std::string sides;
    uint32_t side;
    float death_m;
    // Pairs of polygon index and toll; the mesh has polygon 0 alone.
    TollList tolls;
  } cases[] = {
      {R"({"1": [[0, [[12, 12, 0, 0, 0, 1]]], [0, []]]})", 1, 300, {{0, 30000}}},
      {R"({"1": [[0, [[12, 12, 0, 0, 0, 0.5]]], [0, []]]})", 1, 300, {{0, 15000}}},
      {R"({"1": [[0, [[12, 12, 0, 0, 0, 0]]], [0, []]]})", 1, 300, {}},
      {R"({"1": [[0, [[12, 12, 0, 0, 0, -1]]], [0, []]]})", 1, 300, {}},
      {R"({"1": [[0, [[12, 12, 0, 0, 0, 1]]], [0, []]]})", 1, 0, {}},
      {R"({"1": [[0, [[12, 12, 0, 0, 0, 1]]], [0, []]]})", 2, 300, {}},
      {R"({"01": [[0, [[12, 12, 0, 0, 0, 1]]], [0, []]]})", 1, 300, {}},
      {R"({"1": [[0, [[12, 12, 0, 0, 0, 1], [12, 12, 0, 0, 0, 0.5]]], [0, []]]})", 1, 300, {{0, 15000}}},
      {R"({"1": [[0, [[11, 12, 0, 0, 0, 1]]], [0, []]]})", 1, 300, {}},
  };
  for (const Case& c : cases) {
    const auto m = parse(memory_text("2", "Some_Map", "[300, 0, 300]", c.sides));
    ASSERT_TRUE(m) << m.error().text;
    EXPECT_EQ(apply(*m, mesh, c.side, c.death_m), c.tolls) << c.sides << " side " << c.side;
  }
}

TEST(BotMemory, TheFolderLiesBesideTheGameFolder) {
  // Cleared first, so a value set in the runner's environment cannot hide the default folder.
  test_os::unset_env("CORVALISK_BOTS_MEMORY");
  EXPECT_EQ(dir("/games/Battlefield 1942"), fs::path("/games") / "cache" / "memory");
  // A bare folder name has no parent part, so the result starts from the current folder.
  EXPECT_EQ(dir("Battlefield 1942"), fs::path(".") / "cache" / "memory");
  test_os::set_env("CORVALISK_BOTS_MEMORY", "/elsewhere/mem");
  // The variable's value is taken as it stands, with no cache/memory added and the game folder
  // ignored.
  EXPECT_EQ(dir("/games/Battlefield 1942"), fs::path("/elsewhere/mem"));
  // The checks above are EXPECTs, which do not leave the test on failure, so this still runs and
  // later tests in the process see the default again.
  test_os::unset_env("CORVALISK_BOTS_MEMORY");
}

}  // namespace
}  // namespace memory
