// The bots' named parameters: the descriptor table against the record, every row's range ends and one value past
// each, the stop messages word for word, layers over layers per key, the mod layer chosen by the level's name, and
// the environment's layer file as outside input (missing, a folder, a pipe, not TOML, too deep, too long, ...).
#include "bots/params/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "gamemaker/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace params {
namespace {

namespace fs = std::filesystem;

// Builds the refusal expected for any row from the row's own ends. A row without a unit leaves the
// message ending in a blank after the bracket. Numbers go through number_text here, so their
// spelling is pinned by the literal messages in MessagesReadWordForWord instead.
std::string range_message(const ParamDesc& d, double value) {
  return std::string(d.name) + " = " + number_text(value) + ": out of its range [" + number_text(d.min) + ", " +
         number_text(d.max) + "] " + std::string(d.unit);
}

// Adding, removing or moving a row means changing the count and the pinned positions here. The
// names at the front, at 23 and 24 and at the back catch a shift that the size alone would miss.
TEST(ParamTable, HasTheFortyThreeRowsInFieldOrderWithTheirGroupsAndHelpForm) {
  ASSERT_EQ(PARAM_TABLE.size(), 43u);
  std::set<std::string_view> names;
  for (size_t i = 0; i < PARAM_TABLE.size(); ++i) {
    const ParamDesc& d = PARAM_TABLE[i];
    // insert reports false in second when the name was already there, so a duplicate row fails
    // under its own name.
    EXPECT_TRUE(names.insert(d.name).second) << d.name;
    EXPECT_EQ(d.group, i < SIDE_PARAM_COUNT ? 0 : 1) << d.name;
    EXPECT_TRUE(d.unit == "m" || d.unit == "s" || d.unit == "n" || d.unit.empty()) << d.name;
    EXPECT_LE(d.min, d.default_value) << d.name;
    EXPECT_LE(d.default_value, d.max) << d.name;
    // An assertion that ends the test, because front and back on an empty text are undefined. Two
    // characters are the least that can hold both the leading blank and the closing line break.
    ASSERT_GE(d.help.size(), 2u) << d.name;
    EXPECT_EQ(d.help.front(), ' ') << d.name;
    EXPECT_EQ(d.help.back(), '\n') << d.name;
    // Stops one short of the end: the closing line break has no character after it to look at.
    for (size_t k = 0; k + 1 < d.help.size(); ++k) {
      if (d.help[k] == '\n') {
        EXPECT_EQ(d.help[k + 1], ' ') << d.name << " breaks a line without a blank";
      }
    }
  }
  EXPECT_EQ(PARAM_TABLE.front().name, "rally_m");
  EXPECT_EQ(PARAM_TABLE[23].name, "memory_death_m");
  EXPECT_EQ(PARAM_TABLE[24].name, "enter_near_m");
  EXPECT_EQ(PARAM_TABLE.back().name, "retreat_m");
}

TEST(ParamTable, TheRecordsDefaultsAreTheTablesInEachFieldsWidth) {
  const BotParams p;
  for (const ParamDesc& d : PARAM_TABLE) {
    const std::optional<double> v = get(p, d.name);
    ASSERT_TRUE(v) << d.name;
    // get answers in double, so a 32-bit field gives back its rounded value: a default of 0.6
    // reads as about 0.60000002. Either the exact default or its 32-bit rounding is therefore
    // accepted.
    EXPECT_TRUE(*v == d.default_value || *v == static_cast<double>(static_cast<float>(d.default_value))) << d.name;
  }
  // The widths: seven 64-bit floats, three counts, the rest 32-bit floats (enemy_memory_s among them).
  EXPECT_EQ(p.rally_inside, 0.6f);
  // Checked by the compiler, since the comparison above accepts both widths and would not notice a
  // field changing from double to float.
  static_assert(std::is_same_v<decltype(BotParams::rally_wait_s), double>);
  static_assert(std::is_same_v<decltype(BotParams::enter_watch_s), double>);
  static_assert(std::is_same_v<decltype(BotParams::urgency_most), uint64_t>);
  static_assert(std::is_same_v<decltype(BotParams::attack_three_people), uint64_t>);
  static_assert(std::is_same_v<decltype(BotParams::enemy_memory_s), float>);
}

// Works from the table, so a new row is covered without a change here. Each value starts from a
// fresh record, which lets the refused ones be compared with an untouched BotParams.
TEST(ParamSet, EveryRowTakesItsEndsAndRefusesOneValuePastEach) {
  for (const ParamDesc& d : PARAM_TABLE) {
    BotParams p;
    const bool count = d.unit == "n";
    for (double ok : {d.min, d.max, d.default_value}) {
      ASSERT_TRUE(set(p, d.name, ok)) << d.name << " = " << ok;
      const double stored = *get(p, d.name);
      EXPECT_TRUE(stored == ok || stored == static_cast<double>(static_cast<float>(ok))) << d.name;
    }
    // A count steps by a whole 1, so that only the range is broken. Other rows step to the
    // neighbouring double: past 220 that is about 220.00000000000003, which a 32-bit float would
    // round back to 220. The range must therefore be checked on the double, before the value is
    // narrowed to its field.
    const double below = count ? d.min - 1 : std::nextafter(d.min, -1e9);
    const double above = count ? d.max + 1 : std::nextafter(d.max, 1e9);
    for (double bad : {below, above}) {
      BotParams q;
      auto r = set(q, d.name, bad);
      ASSERT_FALSE(r) << d.name << " = " << bad;
      EXPECT_EQ(r.error(), range_message(d, bad));
      EXPECT_EQ(q, BotParams{}) << "a refused value changes nothing";
    }
  }
}

// Literal messages, independent of range_message. The urgency_most pair fixes the order of the
// checks: 2.5 lies within 1 to 6 and is refused as no whole number, while 7.5 breaks both rules
// and is refused for its range. NaN must be refused although every ordering comparison with it is
// false, and names match by exact case.
TEST(ParamSet, MessagesReadWordForWord) {
  struct Case {
    const char* name;
    double value;
    const char* message;
  } cases[] = {
      {"urgency_most", 2.5, "urgency_most = 2.5: a count, it takes a whole number"},
      {"urgency_most", 7.5, "urgency_most = 7.5: out of its range [1, 6] n"},
      {"rally_inside", 0.95, "rally_inside = 0.95: out of its range [0.3, 0.9] "},
      {"rally_m", 250, "rally_m = 250: out of its range [60, 220] m"},
      {"rally_m", std::nan(""), "rally_m = NaN: out of its range [60, 220] m"},
      {"Rally_m", 125, "bots has no parameter Rally_m"},
      {"", 1, "bots has no parameter "},
      {"defend_most", 3.000001, "defend_most = 3.000001: a count, it takes a whole number"},
  };
  for (const Case& c : cases) {
    BotParams p;
    auto r = set(p, c.name, c.value);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.message);
  }
  BotParams p;
  // The shortest digits of 1e300 are a single 1, and the rest is filled with zeros, so the text
  // has 301 digits and not the longer exact value of the double.
  auto huge = set(p, "rally_m", 1e300);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "rally_m = 1" + std::string(300, '0') + ": out of its range [60, 220] m")
      << "no exponent, however large";
  EXPECT_TRUE(set(p, "attack_w3_third", -0.0)) << "minus zero is the range's end";
}

TEST(ParamSet, StoresInTheFieldsOwnWidth) {
  BotParams p;
  ASSERT_TRUE(set(p, "rally_inside", 0.7));
  EXPECT_EQ(p.rally_inside, 0.7f);  // the nearest 32-bit float
  ASSERT_TRUE(set(p, "rally_wait_s", 25.1));
  EXPECT_EQ(p.rally_wait_s, 25.1);  // unchanged
  ASSERT_TRUE(set(p, "attack_three_people", 24));
  EXPECT_EQ(p.attack_three_people, 24u);
}

// The shortest digits that identify the value, always written out in full: 1e-7 needs seven
// decimal places and 1e21 needs 22 digits.
TEST(NumberText, ShortestWithoutExponentOrPointForWholeNumbers) {
  EXPECT_EQ(number_text(125), "125");
  EXPECT_EQ(number_text(0.1), "0.1");
  EXPECT_EQ(number_text(-0.5), "-0.5");
  EXPECT_EQ(number_text(1e-7), "0.0000001");
  EXPECT_EQ(number_text(1e21), "1000000000000000000000");
  EXPECT_EQ(number_text(std::numeric_limits<double>::infinity()), "inf");
}

// An integer and a float of the same value must compare equal after parsing, with either line
// ending. The inline table gives its keys as urgency, rally, enter, and they come back sorted by
// name; the order in which bad keys are reported rests on this.
TEST(ParseLayer, TakesIntegersAndFloatsAlikeAndSortsByName) {
  auto a = parse_layer("[params]\nrally_m = 125\n");
  auto b = parse_layer("[params]\r\nrally_m = 125.0\r\n");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->params, b->params);
  auto l = parse_layer("about = \"tuned\"\nparams = { urgency_m = 200, rally_m = 70, enter_near_m = 30 }\n");
  ASSERT_TRUE(l) << l.error();
  EXPECT_EQ(l->about, "tuned");
  ASSERT_EQ(l->params.size(), 3u);
  EXPECT_EQ(l->params[0].first, "enter_near_m");
  EXPECT_EQ(l->params[1].first, "rally_m");
  EXPECT_EQ(l->params[2].first, "urgency_m");
}

// Both about and params may be left out, and an empty params table is as good as none.
TEST(ParseLayer, AnEmptyDocumentOrOneWithOnlyAboutChangesNothing) {
  for (std::string_view text : {"", "about = \"nothing\"\n", "# only a comment\r\n", "[params]\n"}) {
    BotParams p;
    ASSERT_TRUE(apply_layer_checked(p, "x.toml", text)) << text;
    EXPECT_EQ(p, BotParams{}) << text;
  }
}

// Only the start of each message is compared, which leaves the rest of the TOML reader's wording
// free. The two large floats part ways: 1e400 does not fit a double and fails while being read,
// whereas 1e300 is a valid number and is refused by the row's range. So parse_layer checks values
// against the table as well as the form.
TEST(ParseLayer, FaultsOfTheFormAreRefusedWithWhereTheyLie) {
  struct Case {
    const char* text;
    const char* begins;
  } cases[] = {
      {"tuning = 1\n", "unknown field `tuning`, expected `about` or `params` at line 1"},
      {"about = 5\n", "invalid type: integer `5`, expected a string at line 1"},
      {"params = 3\n", "invalid type: integer `3`, expected a map at line 1"},
      {"[params]\nrally_m = true\n", "invalid type: boolean `true`, expected f64 at line 2"},
      {"[params]\nrally_m = [1]\n", "invalid type: sequence, expected f64 at line 2"},
      {"[params]\nrally_m = \"125\"\n", "invalid type: string \"125\", expected f64 at line 2"},
      {"[params]\nrally_m = 1979-05-27\n", "invalid type: date, expected f64 at line 2"},
      {"[params.rally_m]\nx = 1\n", "invalid type: map, expected f64 at line 1"},
      {"[params]\nrally_m = 100\nrally_m = 110\n", "Error while parsing key-value pair: cannot redefine"},
      {"about = \"a\"\nabout = \"b\"\n", "Error while parsing key-value pair: cannot redefine"},
      {"[params]\nrally_m =\n", "Error while parsing"},
      {"[params]\nurgency_most = 99999999999999999999\n", "Error while parsing decimal integer"},
      {"not toml at all\n", "Error while parsing"},
      {"[params]\nrally_m = 1e400\n", "Error while parsing floating-point"},
      {"[params]\nrally_m = 1e300\n", "rally_m = 1000"},
      {"x = [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
       "Error while parsing"},
  };
  for (const Case& c : cases) {
    auto r = parse_layer(c.text);
    ASSERT_FALSE(r) << c.text;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the error begins with the expected text.
    EXPECT_EQ(r.error().rfind(c.begins, 0), 0u) << c.text << "\n gave: " << r.error();
  }
}

// Nesting through dotted keys needs no brackets, so it has a limit of its own, counted as dots on
// a line. Both places where a dotted key may stand are tried: before an equals sign and in a table
// header.
TEST(ParseLayer, KeysNestedDeeperThanTheReaderCanFreeAreRefused) {
  std::string dotted;
  for (int i = 0; i < 100000; ++i) dotted += "a.";
  dotted += "b = 1\n";
  // The 7 characters cut off are the last dot and the six of the final key's line, so the header
  // holds the same path without an empty last part.
  std::string header = "[" + dotted.substr(0, dotted.size() - 7) + "]\n";
  for (const std::string& text : {dotted, header}) {
    auto r = parse_layer(text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "line 1 holds more than 128 dots outside strings: keys nested that deep are not read");
  }
  // Dots inside strings and comments are not key paths.
  EXPECT_TRUE(parse_layer("about = \"" + std::string(1000, '.') + "\" # " + std::string(1000, '.') + "\n"));
  // The dots stand on a line with no quote marks of its own, so the count has to remember from the
  // line before that a string is open.
  EXPECT_TRUE(parse_layer("about = '''\n" + std::string(1000, '.') + "\n'''\n"));
}

// In both texts urgency_most comes first and is itself out of range, yet the key that sorts first
// is the one reported. The message thus depends on the names and not on how the file is arranged.
TEST(ParseLayer, TheFirstBadKeyInByteOrderIsNamed) {
  auto r = parse_layer("[params]\nurgency_most = 9\nZeta = 1\nrally_m = 1\n");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "bots has no parameter Zeta");  // capitals sort before small letters
  auto s = parse_layer("[params]\nurgency_most = 9\nrally_m = 1\n");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), "rally_m = 1: out of its range [60, 220] m");
}

// rally_m = 70 is valid by itself, so a version that set keys as it went would leave it behind
// when urgency_most fails. The second call, with only that value mended, shows that both keys are
// then set.
TEST(ApplyLayer, IsWholeOrNothingAndNamesTheLayer) {
  BotParams p;
  auto r = apply_layer_checked(p, "mine.toml", "[params]\nrally_m = 70\nurgency_most = 2.5\n");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "bots parameters, mine.toml: urgency_most = 2.5: a count, it takes a whole number");
  EXPECT_EQ(p, BotParams{}) << "rally_m, before the bad key in byte order, is not set either";
  ASSERT_TRUE(apply_layer_checked(p, "mine.toml", "[params]\nrally_m = 70\nurgency_most = 2\n"));
  EXPECT_EQ(p.rally_m, 70.0f);
  EXPECT_EQ(p.urgency_most, 2u);
}

TEST(BuiltinLayers, AreFourCrlfLinesThatChangeNothing) {
  struct Want {
    std::string_view name, about;
  } wants[] = {{GLOBAL_LAYER, "global layer: nothing tuned yet"},
               {BF1942_LAYER, "bf1942 layer: nothing tuned yet"},
               {DC_LAYER, "DC_Final layer: nothing tuned yet"}};
  // Reads the raw bytes before parsing, since the parser takes either line ending and would not
  // notice a lost carriage return.
  for (const Want& w : wants) {
    const std::optional<std::string_view> text = builtin_layer(w.name);
    ASSERT_TRUE(text) << w.name;
    std::vector<std::string_view> lines;
    std::string_view rest = *text;
    while (!rest.empty()) {
      const size_t end = rest.find("\r\n");
      // Must end the test on failure: with no line end found, end + 2 would wrap round to 1 and
      // the loop would go on cutting at the wrong places.
      ASSERT_NE(end, std::string_view::npos) << w.name << ": every line ends with CR LF";
      lines.push_back(rest.substr(0, end));
      rest.remove_prefix(end + 2);
    }
    ASSERT_EQ(lines.size(), 4u) << w.name;
    EXPECT_EQ(lines[0].substr(0, 1), "#");
    EXPECT_EQ(lines[1].substr(0, 1), "#");
    EXPECT_EQ(lines[2], "about = \"" + std::string(w.about) + "\"");
    EXPECT_EQ(lines[3], "[params]");
    auto layer = parse_layer(*text);
    ASSERT_TRUE(layer) << layer.error();
    EXPECT_EQ(layer->about, w.about);
    EXPECT_TRUE(layer->params.empty());
  }
  // A name without built-in text gives an empty optional, not an empty layer.
  EXPECT_FALSE(builtin_layer("params/bots/gc.toml"));
}

// The underscore is part of the match: dc is too short and dcx_Map has another third character, so
// both fall to the BF1942 layer like any unknown name. A GC_ level is the one case that gets no
// mod layer at all.
TEST(ModLayer, IsChosenByTheLevelNamesFirstThreeLettersInAnyCase) {
  struct Case {
    std::string_view level;
    std::optional<std::string_view> layer;
  } cases[] = {
      {"El_Alamein", BF1942_LAYER}, {"DC_Basrah", DC_LAYER},      {"dc_basrah", DC_LAYER},
      {"Dc_Kursk", DC_LAYER},       {"GC_Lebanon", std::nullopt}, {"gC_x", std::nullopt},
      {"dc", BF1942_LAYER},         {"", BF1942_LAYER},           {"dcx_Map", BF1942_LAYER},
      {"Stalingrad", BF1942_LAYER},
  };
  for (const Case& c : cases) EXPECT_EQ(mod_layer(c.level), c.layer) << c.level;
}

// 255 is the answer for anything unknown, the empty name included. Blanks are not trimmed, so a
// leading one makes a known name unknown.
TEST(ParseSkill, KnowsThreeNamesInAnyCase) {
  EXPECT_EQ(parse_skill("rookie"), 0);
  EXPECT_EQ(parse_skill("Normal"), 1);
  EXPECT_EQ(parse_skill("veteran"), 2);
  EXPECT_EQ(parse_skill("VeTeRaN"), 2);
  EXPECT_EQ(parse_skill(""), 255);
  EXPECT_EQ(parse_skill("expert"), 255);
  EXPECT_EQ(parse_skill(" normal"), 255);
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder and file names
// may repeat between tests.
class EnvLayer : public ::testing::Test {
 protected:
  // Writes the bytes and returns the path. Binary mode keeps line ends as given on Windows, which
  // the length check in the fault cases relies on. The stream is a temporary, closed at the end of
  // its statement, so the file is complete before anyone reads it.
  std::string file(const std::string& name, const std::string& bytes) {
    fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  gamemaker::TempFolder dir_;
};

// For rally_m the file gives 100, then the overrides 70 and 80 in turn, so a repeated override is
// allowed and the last wins. The closing case shows that a level without a mod layer still takes
// the environment's file.
TEST_F(EnvLayer, LayersApplyInOrderEachWinningForTheKeysItSets) {
  const std::string path = file("tuned.toml", "about = \"mine\"\r\n[params]\r\nrally_m = 100\r\nurgency_m = 200\r\n");
  const std::vector<Override> overrides = {{"rally_m", 70}, {"retreat_m", 31}, {"rally_m", 80}};
  auto p = load_checked("El_Alamein", overrides, path);
  ASSERT_TRUE(p) << p.error();
  BotParams want;
  want.rally_m = 80;     // the environment's 100, then the overrides in order
  want.urgency_m = 200;  // the environment's
  want.retreat_m = 31;   // an override alone
  EXPECT_EQ(*p, want);
  auto plain = load_checked("DC_Basrah", {}, std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, BotParams{}) << "the built-in layers change nothing as built";
  auto gc = load_checked("GC_x", {}, path);
  ASSERT_TRUE(gc);
  EXPECT_EQ(gc->urgency_m, 200.0f);
}

// The message's opening tells the two stages apart: a file that cannot be taken in at all is named
// after the variable, while one whose contents are refused is named as a layer. For the missing
// file and the folder the comparison stops at the colon, leaving the reason after it open.
TEST_F(EnvLayer, EveryFaultOfTheFileGivesItsMessageNamingThePath) {
  const std::string dir = dir_.path().string();
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "a.";
  deep += "b = 1\n";
  // The files are written while this array is being built. The long one holds MAX_LAYER_BYTES
  // letters plus a hash sign, a blank and a line break, hence the 3 in its message.
  struct Case {
    std::string what, path, message;
  } cases[] = {
      {"missing", dir + "/none.toml", "CORVALISK_BOTS_PARAMS=" + dir + "/none.toml: "},
      {"a folder", dir, "CORVALISK_BOTS_PARAMS=" + dir + ": "},
      {"not UTF-8", file("latin.toml", "about = \"caf\xE9\"\n"),
       "CORVALISK_BOTS_PARAMS=" + (dir_.path() / "latin.toml").string() + ": stream did not contain valid UTF-8"},
      {"too long", file("long.toml", "# " + std::string(MAX_LAYER_BYTES, 'x') + "\n"),
       "CORVALISK_BOTS_PARAMS=" + (dir_.path() / "long.toml").string() + ": the file is " +
           std::to_string(MAX_LAYER_BYTES + 3) + " bytes, more than the 262144 a bot parameter layer may hold"},
      {"not TOML", file("text.toml", "rally_m: 100\n"),
       "bots parameters, " + (dir_.path() / "text.toml").string() + ": Error while parsing"},
      {"too deep", file("deep.toml", deep),
       "bots parameters, " + (dir_.path() / "deep.toml").string() + ": line 1 holds more than 128 dots"},
      {"a number too large for its row", file("big.toml", "[params]\nurgency_most = 1e18\n"),
       "bots parameters, " + (dir_.path() / "big.toml").string() +
           ": urgency_most = 1000000000000000000: out of its range [1, 6] n"},
      {"a duplicate key", file("dup.toml", "[params]\nrally_m = 100\nrally_m = 100\n"),
       "bots parameters, " + (dir_.path() / "dup.toml").string() + ": Error while parsing key-value pair"},
      {"an empty value", file("empty.toml", "[params]\nrally_m = \n"),
       "bots parameters, " + (dir_.path() / "empty.toml").string() + ": Error while parsing"},
      {"an unknown name", file("name.toml", "[params]\nrally = 100\n"),
       "bots parameters, " + (dir_.path() / "name.toml").string() + ": bots has no parameter rally"},
  };
  for (const Case& c : cases) {
    auto p = load_checked("El_Alamein", {}, c.path);
    ASSERT_FALSE(p) << c.what;
    EXPECT_EQ(p.error().rfind(c.message, 0), 0u) << c.what << "\n gave: " << p.error();
  }
}

TEST_F(EnvLayer, APipeIsRefusedWithoutWaiting) {
#ifdef _WIN32
  // Windows keeps pipes in their own namespace; one with a waiting server is what a reader could hang on.
  const std::string pipe = "\\\\.\\pipe\\corvalisk-params-" + std::to_string(GetCurrentProcessId());
  // The server end exists but never writes, so a reader that opened the pipe and waited for bytes
  // would hang the test.
  HANDLE server = CreateNamedPipeW(fs::path(pipe).wstring().c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  auto p = load_checked("El_Alamein", {}, pipe);
  // Closed before the checks below, because a failing ASSERT leaves the test at once and would
  // skip it.
  CloseHandle(server);
#else
  const std::string pipe = (dir_.path() / "pipe.toml").string();
  // Opening such a pipe for reading normally blocks until a writer comes, and none does here. The
  // kind of file has to be found out without such an open, or the test never ends.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto p = load_checked("El_Alamein", {}, pipe);
#endif
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), "CORVALISK_BOTS_PARAMS=" + pipe + ": not a regular file");
}

// Overrides have no file to name, so their errors carry only the bots prefix, unlike those of a
// layer.
TEST_F(EnvLayer, AnOverrideTheTableRefusesStopsWithItsMessage) {
  const std::vector<Override> overrides = {{"nope", 1}};
  auto p = load_checked("El_Alamein", overrides, std::nullopt);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), "bots: bots has no parameter nope");
}

// load and apply_layer end the process where the checked forms return an error. Each statement
// runs in a child process, and the threadsafe style starts that child by running the test program
// afresh. The expected text is a pattern searched for in the child's error output, so it need not
// cover the whole message.
TEST(ParamsDeathTest, ABadLayerOrOverrideStopsTheProgramWithTheMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<Override> overrides = {{"urgency_most", 2.5}};
  EXPECT_DEATH(load("El_Alamein", overrides), "corvalisk: bots: urgency_most = 2.5: a count, it takes a whole number");
  BotParams p;
  EXPECT_DEATH(apply_layer(p, "mine.toml", "tuning = 1\n"), "corvalisk: bots parameters, mine.toml: unknown field");
}

}  // namespace
}  // namespace params
