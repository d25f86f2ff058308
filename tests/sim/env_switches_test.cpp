// The switch record read from a given environment: defaults, and each of the seven rules on the values that
// sit on their edges.
#include "sim/env_switches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using Env = std::map<std::string, std::string, std::less<>>;

// The tests hand read_env_switches a lookup over a map in place of the process environment, so
// they neither change nor depend on real variables. A name absent from the map yields nullopt,
// which keeps an unset variable apart from one set to an empty text. The usual path is with(),
// which sets one variable, then read(), then a check of one field or of the whole record.
// Comparing whole records also catches a variable that changes a field it should not.
sim::EnvSwitches read(const Env& env) {
  return sim::read_env_switches([&](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

// All other variables stay unset, so whatever differs from the defaults comes from this one value.
sim::EnvSwitches with(std::string name, std::string value) { return read(Env{{std::move(name), std::move(value)}}); }

// Neither byte can occur in valid UTF-8. Switches that test for presence must still accept this
// value, while text fields must refuse it.
const std::string NOT_UTF8 = "\xFF\xFE";

TEST(EnvSwitches, EmptyEnvironmentGivesTheDefaults) {
  sim::EnvSwitches s = read({});
  EXPECT_TRUE(s.contact_order);
  EXPECT_TRUE(s.conquest_spawn_map);
  EXPECT_TRUE(s.navgen);
  EXPECT_EQ(s, sim::EnvSwitches{});
  // Fields not named here keep their defaults, so the comparison also shows that the three zeros
  // switch off nothing else.
  sim::EnvSwitches off{.contact_order = false, .conquest_spawn_map = false, .navgen = false};
  EXPECT_EQ(off, read({{"CORVALISK_CONTACT_ORDER", "0"}, {"CORVALISK_CONQUEST_SPAWN_MAP", "0"}, {"CORVALISK_NAVGEN", "0"}}));
}

TEST(EnvSwitches, OnUnlessZero) {
  // This array and names run in parallel: index f must mean the same switch in both, and the
  // loop's bound of 3 must grow with them.
  bool sim::EnvSwitches::*fields[] = {&sim::EnvSwitches::contact_order, &sim::EnvSwitches::conquest_spawn_map,
                                      &sim::EnvSwitches::navgen};
  const char* names[] = {"CORVALISK_CONTACT_ORDER", "CORVALISK_CONQUEST_SPAWN_MAP", "CORVALISK_NAVGEN"};
  struct Case {
    std::string value;
    bool on;
  } cases[] = {{"0", false}, {"", true}, {"1", true}, {"00", true}, {"false", true}, {"no", true},
               {" 0", true}, {"0 ", true}, {NOT_UTF8, true}};
  for (size_t f = 0; f < 3; ++f) {
    // Only the single character "0" switches off. "00", " 0" and "0 " stay on, so the value is
    // neither trimmed nor read as a number.
    for (const Case& c : cases) EXPECT_EQ(with(names[f], c.value).*fields[f], c.on) << names[f] << "=" << c.value;
  }
}

TEST(EnvSwitches, PresenceSwitchesAnythingOn) {
  using S = sim::EnvSwitches;
  // The pointer to member ties each variable to its field, so one loop can check all of them.
  struct Field {
    const char* name;
    bool S::*field;
  } fields[] = {
      {"CORVALISK_AI_DEBUG_ENTRY", &S::ai_debug_entry}, {"CORVALISK_BOTS_MEMORY_TRACE", &S::bots_memory_trace},
      {"CORVALISK_BOTS_RADIO", &S::bots_radio},         {"CORVALISK_BOTS_MODS", &S::bots_mods},
      {"CORVALISK_BOTS_TRACE", &S::bots_trace},         {"CORVALISK_BOTS_COARSE", &S::bots_coarse},
      {"CORVALISK_BOTS_ACTIONS", &S::bots_actions},     {"CORVALISK_BOTS_WOUNDED", &S::bots_wounded},
      {"CORVALISK_BOTS_SHOT", &S::bots_shot},           {"CORVALISK_BOTS_AIR", &S::bots_air},
      {"CORVALISK_COVER_TRACE", &S::cover_trace},       {"CORVALISK_AMBUSH_TRACE", &S::ambush_trace},
      {"CORVALISK_SPOT_TRACE", &S::spot_trace},         {"CORVALISK_FIRE_TRACE", &S::fire_trace},
      {"CORVALISK_VTOL_FINE", &S::vtol_fine},           {"NAVMESH_LINK_TIMES", &S::navmesh_link_times},
  };
  for (const Field& f : fields) {
    // Here even "0" and the empty text switch on, unlike the switches that are on unless zero.
    for (const std::string& value : {std::string("0"), std::string(""), std::string("1"), NOT_UTF8}) {
      S s = with(f.name, value);
      EXPECT_TRUE(s.*f.field) << f.name << "=" << value;
      // Clearing the tested field in a copy must give back the default record. This works because
      // these fields are false by default.
      S others = s;
      others.*f.field = false;
      EXPECT_EQ(others, S{}) << f.name << ": no other field changes";
    }
  }
  // Only the unprefixed name counts for the link timing line.
  EXPECT_FALSE(with("CORVALISK_NAVMESH_LINK_TIMES", "1").navmesh_link_times);
}

// The word must match byte for byte: other casing, a blank on either side or a stray trailing byte
// leaves the switch off.
TEST(EnvSwitches, NavTanksOnlyForTheExactWord) {
  struct Case {
    std::string value;
    bool on;
  } cases[] = {{"gridswim", true},  {"GRIDSWIM", false}, {"gridswim ", false}, {" gridswim", false},
               {"Gridswim", false}, {"1", false},        {"", false},          {"gridswim\xFF", false}};
  for (const Case& c : cases) EXPECT_EQ(with("CORVALISK_NAV_TANKS", c.value).nav_tanks, c.on) << c.value;
}

TEST(EnvSwitches, TextsAreKeptAsWrittenWhenValidUnicode) {
  using S = sim::EnvSwitches;
  // Both pairs must have the same type for this braced list to compile, so a field of another type
  // can't simply be added to it.
  for (auto field : {std::pair{"CORVALISK_BOTS_PROFILE", &S::bots_profile},
                     std::pair{"CORVALISK_BOTS_PARAMS", &S::bots_params}}) {
    EXPECT_EQ(with(field.first, "veteran").*field.second, "veteran");
    EXPECT_EQ(with(field.first, " /tmp/my params.toml ").*field.second, " /tmp/my params.toml ");
    // An empty text is a value of its own and differs from nullopt, which stands for unset or
    // invalid text.
    EXPECT_EQ(with(field.first, "").*field.second, "");
    EXPECT_EQ(with(field.first, "Schütze").*field.second, "Schütze");
    EXPECT_EQ(with(field.first, NOT_UTF8).*field.second, std::nullopt);
    EXPECT_EQ(read({}).*field.second, std::nullopt);
  }
}

TEST(EnvSwitches, UnsignedIntegersAndAll) {
  // Both variables follow the same number rules: one leading plus and leading zeros are fine,
  // while blanks, a minus sign, trailing characters and values above 64 bits give nullopt. They
  // part only at the lower-case word "all", which just the tps_trace field understands.
  struct Case {
    std::string value;
    std::optional<uint64_t> bots_me;
    std::optional<uint64_t> tps_trace;
  } cases[] = {
      {"7", 7, 7},
      {"+7", 7, 7},
      {"007", 7, 7},
      {"0", 0, 0},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"all", std::nullopt, sim::TRACE_ALL_BOTS},
      {"ALL", std::nullopt, std::nullopt},
      {"All", std::nullopt, std::nullopt},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"-7", std::nullopt, std::nullopt},
      {" 7", std::nullopt, std::nullopt},
      {"7 ", std::nullopt, std::nullopt},
      {"7a", std::nullopt, std::nullopt},
      {"7.0", std::nullopt, std::nullopt},
      {"0x7", std::nullopt, std::nullopt},
      {"++7", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"7\xFF", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with("CORVALISK_BOTS_ME", c.value).bots_me, c.bots_me) << c.value;
    EXPECT_EQ(with("CORVALISK_TPS_TRACE", c.value).tps_trace, c.tps_trace) << c.value;
  }
  // The marker for all bots is the largest 64-bit value, so writing that number out gives the same
  // result as "all".
  EXPECT_EQ(sim::TRACE_ALL_BOTS, 18446744073709551615u);
}

TEST(EnvSwitches, StreetwiseNeedsBothKeyAndValue) {
  // The key follows the rules for unsigned integers, the value those for floats, and a fault in
  // either rejects the pair. Overflow is treated differently on the two sides: 1e39 is beyond a
  // 32-bit float and becomes infinity, while a key of 18446744073709551616 gives nullopt.
  struct Case {
    std::string value;
    std::optional<sim::StreetwiseOverride> pair;
  } cases[] = {
      {"12:0.5", sim::StreetwiseOverride{12, 0.5f}},
      {"+12:0.5", sim::StreetwiseOverride{12, 0.5f}},
      {"12:-2e1", sim::StreetwiseOverride{12, -20.0f}},
      {"0:+.25", sim::StreetwiseOverride{0, 0.25f}},
      {"3:0.1", sim::StreetwiseOverride{3, 0.1f}},  // nearest 32-bit float
      {"3:1e39", sim::StreetwiseOverride{3, std::numeric_limits<float>::infinity()}},
      {"3:-INF", sim::StreetwiseOverride{3, -std::numeric_limits<float>::infinity()}},
      {"12:", std::nullopt},
      {":0.5", std::nullopt},
      {"12", std::nullopt},
      {"12:0.5:3", std::nullopt},
      {"-12:0.5", std::nullopt},
      {"12: 0.5", std::nullopt},
      {"12 :0.5", std::nullopt},
      {"12:0,5", std::nullopt},
      {"12:.", std::nullopt},
      {"12:1e", std::nullopt},
      {"18446744073709551616:1", std::nullopt},
      {"12:0.5\xFF", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with("CORVALISK_BOTS_STREETWISE", c.value).bots_streetwise, c.pair) << c.value;
  }
  // NaN is unequal to itself, so this case can't sit in the table, where pairs are compared with
  // ==.
  auto nan = with("CORVALISK_BOTS_STREETWISE", "5:nan").bots_streetwise;
  ASSERT_TRUE(nan);
  EXPECT_EQ(nan->key, 5u);
  EXPECT_TRUE(std::isnan(nan->value));
}

TEST(EnvSwitches, QualitySwitchesHaveNoEffect) {
  // Set, zero, empty and arbitrary values must all leave the record equal to the default one.
  EXPECT_EQ(read({{"CORVALISK_QUALITY_B13", "1"},
                  {"CORVALISK_QUALITY_B14", "0"},
                  {"CORVALISK_QUALITY_B16", ""},
                  {"CORVALISK_QUALITY_B21", "x"}}),
            sim::EnvSwitches{});
}

TEST(EnvSwitches, EveryVariableIsLookedUpOnceInOrder) {
  std::vector<std::string> asked;
  // The lookup notes each name and reports it as unset. Comparing the whole list then catches a
  // name that is left out, asked twice or moved, so a new switch has to be entered below at the
  // place where it is read.
  sim::read_env_switches([&](std::string_view name) -> std::optional<std::string> {
    asked.emplace_back(name);
    return std::nullopt;
  });
  std::vector<std::string> want = {
      "CORVALISK_CONTACT_ORDER", "CORVALISK_CONQUEST_SPAWN_MAP", "CORVALISK_NAVGEN",
      "CORVALISK_NAV_TANKS", "CORVALISK_AI_DEBUG_ENTRY", "CORVALISK_BOTS_PROFILE",
      "CORVALISK_BOTS_PARAMS", "CORVALISK_BOTS_MEMORY_TRACE", "CORVALISK_BOTS_RADIO",
      "CORVALISK_BOTS_MODS", "CORVALISK_BOTS_TRACE", "CORVALISK_BOTS_ME",
      "CORVALISK_BOTS_COARSE", "CORVALISK_BOTS_ACTIONS", "CORVALISK_BOTS_WOUNDED",
      "CORVALISK_BOTS_SHOT", "CORVALISK_BOTS_AIR", "CORVALISK_BOTS_STREETWISE",
      "CORVALISK_COVER_TRACE", "CORVALISK_AMBUSH_TRACE", "CORVALISK_TPS_TRACE",
      "CORVALISK_SPOT_TRACE", "CORVALISK_FIRE_TRACE", "CORVALISK_VTOL_FINE",
      "NAVMESH_LINK_TIMES",
  };
  EXPECT_EQ(asked, want);
}

}  // namespace
