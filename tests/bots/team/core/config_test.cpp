// The team bots' configuration: which kind of bots plays by the command line, the level tuning, the skill of the
// profile, the squad shape's overrides, the fixed switches, and what a new member copies from its factory.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bots/plans/presence.h"
#include "bots/team/lone_factory.h"
#include "bots/team/member.h"
#include "server/options.h"

namespace {

using bots::SquadShape;

// Leaving out the flag and giving it no value both mean team play, while an empty value does not:
// "--bot-ai" as the last argument gives true, "--bot-ai" followed by "" gives false. The value is
// compared with its case, so "Bots" is not "bots".
TEST(TeamPlay, TheBotAiArgumentChoosesTheKind) {
  const struct {
    std::vector<std::string> args;
    bool team;
  } cases[] = {
      {{"game", "bf1942", "El_Alamein"}, true},
      {{"game", "bf1942", "El_Alamein", "--bot-ai"}, true},
      {{"game", "bf1942", "El_Alamein", "--bot-ai", "bots3:x"}, true},
      {{"game", "bf1942", "El_Alamein", "--bot-ai", "bots"}, true},
      {{"game", "bf1942", "El_Alamein", "--bot-ai", "bots:"}, true},
      {{"game", "bf1942", "El_Alamein", "--bot-ai", "bots2"}, false},
      {{"game", "bf1942", "El_Alamein", "--bot-ai", ""}, false},
      {{"game", "bf1942", "El_Alamein", "--bot-ai", "Bots"}, false},
      {{"game", "bf1942", "El_Alamein", "--bot-ai", "lone", "--bots", "4"}, false},
  };
  for (const auto& c : cases) {
    std::string line;
    // Brackets around each argument keep an empty one visible in a failure: the case with an empty
    // value ends in [--bot-ai][].
    for (const std::string& a : c.args) line += "[" + a + "]";
    EXPECT_EQ(server::team_play(c.args), c.team) << line;
  }
}

// A name has to match from its first to its last character, apart from case. "BERLIN" gets its own
// radius of 55, but "berlin_2" falls back to the row that the empty name gets: 0.9, 100 and true.
// The trailing space in "El_Alamein " is enough to lose 0.95 for 0.9.
TEST(LevelTuning, NamedRowsMatchTheWholeNameInAnyCase) {
  const struct {
    const char* level;
    float start_chance;
    float goal_radius_m;
    // One expected value serves both switch_a and lay_mines, so a level on which the two differ
    // needs a second column here.
    bool switches;
  } cases[] = {
      {"El_Alamein", 0.95f, 100, true},  {"El_Alamein ", 0.9f, 100, true}, {"BERLIN", 0.9f, 55, false},
      {"berlin_2", 0.9f, 100, true},     {"Stalingrad", 0.4f, 70, true},   {"", 0.9f, 100, true},
  };
  for (const auto& c : cases) {
    const bots::LevelTuning t = bots::level_tuning(c.level);
    EXPECT_EQ(t.start_chance, c.start_chance) << '"' << c.level << '"';
    EXPECT_EQ(t.goal_radius_m, c.goal_radius_m) << '"' << c.level << '"';
    EXPECT_EQ(t.switch_a, c.switches) << '"' << c.level << '"';
    EXPECT_EQ(t.lay_mines, c.switches) << '"' << c.level << '"';
  }
}

// An unset profile, an empty one and "expert" all end at the middle skill 1, so a profile word
// that should mean something else needs its own case. "ROOKIE" in capitals still gives 0.
TEST(BotsConfig, TheProfileNamesTheSkill) {
  const struct {
    std::optional<std::string> profile;
    uint8_t skill;
  } cases[] = {{"Veteran", 2}, {"expert", 1}, {std::nullopt, 1}, {"ROOKIE", 0}, {"normal", 1}, {"", 1}};
  for (const auto& c : cases) EXPECT_EQ(bots::profile_skill(c.profile), c.skill) << c.profile.value_or("(unset)");
}

TEST(BotsConfig, TheSwitchesAreFixed) {
  const bots::Features f = bots::fixed_features();
  // Both ends of a pair are included. The pairs leave 12 to 17, 28 and everything from 34 up
  // switched off.
  const std::vector<std::pair<size_t, size_t>> on = {{0, 11}, {18, 18}, {19, 27}, {29, 33}};
  // The loop runs to FEATURES and not to the last pair, so a feature added at the end is expected
  // to be off until a pair here covers it.
  for (size_t i = 0; i < bots::FEATURES; ++i) {
    bool expected = false;
    for (const auto& [first, last] : on) expected = expected || (i >= first && i <= last);
    EXPECT_EQ(f[i], expected) << "feature " << i;
  }
  const bots::TeamSwitches s = bots::fixed_team_switches();
  for (size_t i = 0; i < bots::TEAM_SWITCHES; ++i) EXPECT_EQ(s[i], i < 8) << "switch " << i;
}

// Each expected shape names just the changed field, so the comparison also proves that an override
// leaves the other fields at their defaults. A size is cut to a whole number and held to at least
// 1: 6.7 gives 6, while 0, -3 and NaN give 1, and 1e30 stops at UINT64_MAX. Targets may go down to
// 0. A guard value of zero means false and NaN means true. "Guard" with a capital changes nothing,
// and of two entries for vehicle_near the later one, 90, stays.
TEST(SquadShape, OverridesApplyInOrder) {
  const SquadShape base{};
  const struct {
    std::vector<std::pair<std::string, float>> overrides;
    SquadShape shape;
  } cases[] = {
      {{{"size", 0}}, SquadShape{.size = 1}},
      {{{"size", -3}}, SquadShape{.size = 1}},
      {{{"size", 6.7f}}, SquadShape{.size = 6}},
      {{{"size", 1e30f}}, SquadShape{.size = UINT64_MAX}},
      {{{"size", std::nanf("")}}, SquadShape{.size = 1}},
      {{{"targets", -3}}, SquadShape{.targets = 0}},
      {{{"targets", 2}}, SquadShape{.targets = 2}},
      {{{"guard", 0.0f}}, SquadShape{.guard = false}},
      {{{"guard", 0.0f}, {"Guard", 1.0f}}, SquadShape{.guard = false}},
      {{{"guard", std::nanf("")}}, SquadShape{.guard = true}},
      {{{"vehicle_near", 70}, {"vehicle_near", 90}}, SquadShape{.vehicle_near = 90}},
      {{{"vehicle_if_far", -1}}, SquadShape{.vehicle_if_far = -1}},
  };
  for (const auto& c : cases) {
    bots::Team team = team::new_team(bots::fixed_team_switches());
    // The overrides must be in the team before set_shape runs, because it takes only the base
    // shape as an argument and finds them there.
    team.shape_overrides = c.overrides;
    team::set_shape(team, base);
    EXPECT_EQ(team.shape, c.shape) << c.overrides[0].first << " " << c.overrides[0].second;
  }
}

// Builds the configuration that the factory tests share. The split period of 6 s is a marker: the
// tests look for it in the side's parameters and in a member's copy. Skill and seed are arguments
// so that each test can follow its own values through the factory.
bots::ConfigProvider provider(uint8_t skill, uint64_t seed) {
  return std::make_shared<const bots::BotsConfig>(bots::BotsConfig{.name = "bots",
                                                                   .params = params::BotParams{.split_period_s = 6},
                                                                   .skill = skill,
                                                                   .features = bots::fixed_features(),
                                                                   .seed = seed});
}

// The underscore belongs to the prefix and the prefix must open the name: "Gc_x" tunes, "dc" and
// "xgc_a" do not. The member's flag has to agree with mod_family for every name.
TEST(TeamFactory, MembersTuneThemselvesOnlyOnDcAndGcLevels) {
  const struct {
    const char* level;
    bool tune;
  } cases[] = {{"DC_Tatooine", true}, {"gc_Omaha", true}, {"Gc_x", true}, {"el_alamein", false},
               {"dc", false},         {"xgc_a", false},   {"", false}};
  for (const auto& c : cases) {
    const auto made = bots::team_factory(c.level, nullptr, bots::fixed_team_switches(), provider(1, 0), {});
    const auto& factory = dynamic_cast<const bots::TeamFactory&>(*made);
    // The factory's own flag is true even for "el_alamein"; the level's name is applied only when
    // a member is made, so the two flags may differ.
    EXPECT_TRUE(factory.auto_tune());
    EXPECT_EQ(team::new_member(factory, 3)->auto_tune, c.tune) << c.level;
    EXPECT_EQ(bots::mod_family(c.level), c.tune) << c.level;
  }
  bots::TeamSwitches off = bots::fixed_team_switches();
  // "gc_Omaha" tunes in the table above, so a false flag here can come only from the switch.
  off[4] = false;
  const auto made = bots::team_factory("gc_Omaha", nullptr, off, provider(1, 0), {});
  EXPECT_FALSE(team::new_member(dynamic_cast<const bots::TeamFactory&>(*made), 3)->auto_tune)
      << "switch 4 is the factory's auto_tune";
}

// The skill, the seed and the overrides all differ from the values in the next test. The shape is
// compared as a whole, so size 2 and guard off must arrive without disturbing any other field.
TEST(TeamFactory, TheSideTakesTheParametersAndTheShape) {
  const auto made = bots::team_factory("berlin", nullptr, bots::fixed_team_switches(), provider(2, 9),
                                       {{"size", 2}, {"guard", 0}});
  const auto& factory = dynamic_cast<const bots::TeamFactory&>(*made);
  // The side's Team is reached only through the lock, which is held here until the test ends.
  bots::SharedTeam::Lock lock(*factory.team());
  EXPECT_EQ(lock.team().params.split_period_s, 6);
  EXPECT_EQ(lock.team().shape, (SquadShape{.size = 2, .guard = false}));
  EXPECT_EQ(lock.team().team_switches, bots::fixed_team_switches());
  EXPECT_EQ(factory.tuning(), bots::level_tuning("berlin"));
  EXPECT_EQ(factory.level_name(), "berlin");
}

TEST(TeamFactory, ANewMemberCopiesTheSideConfigurationIntoItsLife) {
  const auto made = bots::team_factory("el_alamein", nullptr, bots::fixed_team_switches(), provider(2, 77), {});
  const auto& factory = dynamic_cast<const bots::TeamFactory&>(*made);
  const auto member = team::new_member(factory, 5);
  // 255 is the slot a member shows until its individual step has written one.
  EXPECT_EQ(member->flag_slot(), 255);
  EXPECT_EQ(member->skill, 2);
  EXPECT_EQ(member->config.skill, 2);
  EXPECT_EQ(member->config.params.split_period_s, 6);
  EXPECT_EQ(member->team, factory.team());
  EXPECT_EQ(member->radio_facts, bots::RadioFacts{});
  // The comparison with a default RadioFacts would still pass if the defaults themselves changed,
  // so the two marker values are pinned as numbers.
  EXPECT_EQ(member->radio_facts.flag_state, 2);
  EXPECT_EQ(member->radio_facts.attacker_kind, 255);
  EXPECT_EQ(member->slot_state.slot, 255);
  EXPECT_EQ(member->slot_state.code, 9);
  const life::Life& l = *member->life;
  EXPECT_EQ(l.player, 5u);
  EXPECT_EQ(l.seed_base, 77u) << "the run seed goes to the life";
  // 0.95 is the start chance of the "El_Alamein" row, so the life got the tuning of the factory's
  // level and not the 0.9 of an unknown name.
  EXPECT_EQ(l.tuning.start_chance, 0.95f);
  EXPECT_EQ(l.trace_name, "bots");
  // These groups pin how the fixed features arrive in the life, both those that must be on and
  // those that must stay off. A failing group does not say which member of it was wrong.
  EXPECT_TRUE(l.marks.fire_gate_enable && l.marks.close_crouch && l.marks.keep_target);
  EXPECT_FALSE(l.marks.tank_cover || l.marks.aim_jam || l.marks.reason_gate);
  EXPECT_FALSE(l.try_here || l.spot_mode || l.straight_way);
  EXPECT_TRUE(l.prone_rule);
  EXPECT_FALSE(l.combat_spots || l.use_cover);
  EXPECT_TRUE(l.approach_around);
}

// Without a side there is no Team to share, so shared_world gives null for this factory, and its
// controller is a plain Life. The level is given in capitals and compared with the lower-case
// name's tuning, since case must not matter.
TEST(TeamFactory, TheLoneFactoryStillMakesLives) {
  const auto made = bots::new_lone_factory("BERLIN", 4, nullptr);
  const auto bot = made->make_controller(sim::PlayerRow(2));
  auto* l = dynamic_cast<life::Life*>(bot.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->tuning, bots::level_tuning("berlin"));
  EXPECT_EQ(l->flag_slot(), 255);
  EXPECT_EQ(bots::shared_world(*made), nullptr);
}

}  // namespace
