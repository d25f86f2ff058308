// Capture the flag: the flags the set-up reads from flag bases (the table of what makes or breaks a flag), and
// the flag rules of the tick: taking from home, carrying, capturing only while one's own flag is home, dropping
// at death, returning by touch or by time, and nobody in a vehicle touching a flag.
#include "game/modes/ctf_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/sim.h"
#include "support/object_level.h"

namespace {

using sim::Side;
using sim::testing::registry_from;

constexpr const char* TEMPLATES =
    "ObjectTemplate.create FlagBase AxisBase\nObjectTemplate.flagTemplate \" AxisFlag\"\n"
    "ObjectTemplate.team 1\nObjectTemplate.radius 5\nObjectTemplate.setFlagLocation 0/1/0\n"
    "ObjectTemplate.create Flag AxisFlag\nObjectTemplate.timeToRespawn 3\nObjectTemplate.radius 2\n"
    "ObjectTemplate.create FLAGBASE AlliedBase\nObjectTemplate.flagTemplate AlliedFlag\nObjectTemplate.team 2\n"
    "ObjectTemplate.radius 5\n"
    "ObjectTemplate.create flag AlliedFlag\nObjectTemplate.team -1\nObjectTemplate.radius 2\n"
    "ObjectTemplate.create FlagBase NoFlagBase\nObjectTemplate.flagTemplate Missing\n"
    "ObjectTemplate.create FlagBase WrongKind\nObjectTemplate.flagTemplate AxisBase\n"
    "ObjectTemplate.create FlagBase TwoPartLocation\nObjectTemplate.flagTemplate AxisFlag\n"
    "ObjectTemplate.setFlagLocation 1/2\n";

TEST(CtfSetup, FlagsComeFromBasesWhoseFlagTemplatesRead) {
  struct Case {
    const char* object;
    bool flag;
  };
  const Case cases[] = {
      {"Object.create AxisBase\nObject.absolutePosition 10/0/10\n", true},
      {"Object.create NoFlagBase\nObject.absolutePosition 10/0/10\n", false},
      {"Object.create WrongKind\nObject.absolutePosition 10/0/10\n", false},
      {"Object.create AxisBase\nObject.absolutePosition 10/0\n", false},
      {"Object.create AxisBase\nObject.absolutePosition 10/0/10/4\n", false},
      {"Object.create AxisBase\nObject.absolutePosition 10/x/10\n", false},
      {"Object.create AxisBase\nObject.absolutePosition 1/1/1\nObject.absolutePosition\n", false},
      {"Object.create TwoPartLocation\nObject.absolutePosition 10/0/10\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const auto state = ctf::setup(registry_from(std::string(TEMPLATES) + c.object));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->flags.size(), c.flag ? 1u : 0u);
  }
}

TEST(CtfSetup, FlagValuesAndDefaults) {
  const auto state = ctf::setup(registry_from(std::string(TEMPLATES) +
                                              "Object.create AxisBase\nObject.absolutePosition 10/0/10\n"
                                              "Object.create AlliedBase\nObject.absolutePosition 90/0/90\n"
                                              "Object.create TwoPartLocation\nObject.absolutePosition 50/0/50\n"
                                              "Object.create AxisBase\nObject.absolutePosition 20/0/20\n"));
  ASSERT_TRUE(state);
  ASSERT_EQ(state->flags.size(), 4u);  // two objects of one base make two flags
  const sim::CtfFlag& axis = state->flags[0];
  EXPECT_EQ(axis.flag_template, "AxisFlag");  // quotes and white space stripped
  EXPECT_EQ(axis.base_template, "AxisBase");
  EXPECT_EQ(axis.team, Side::One);  // no "team" on the flag: the base's
  EXPECT_EQ(axis.base_team, Side::One);
  EXPECT_EQ(axis.position, (sim::Vec3{10, 1, 10}));
  EXPECT_EQ(axis.flag_offset, (sim::Vec3{0, 1, 0}));
  EXPECT_EQ(axis.time_to_respawn, 3.0f);
  EXPECT_EQ(axis.return_timer, 3.0f);
  EXPECT_EQ(axis.radius, 2.0f);
  EXPECT_EQ(axis.base_radius, 5.0f);
  EXPECT_TRUE(axis.at_home);
  EXPECT_FALSE(axis.carrier);
  const sim::CtfFlag& allied = state->flags[1];
  EXPECT_EQ(allied.team, Side::None);  // a team of -1 saturates to 0
  EXPECT_EQ(allied.time_to_respawn, -1.0f);
  EXPECT_EQ(state->flags[2].flag_offset, (sim::Vec3{}));  // a two-part location gives no offset
  EXPECT_EQ(state->flags[2].base_radius, 0.0f);
  EXPECT_EQ(state->captures, (std::array<uint32_t, 2>{0, 0}));
}

TEST(CtfSetup, FlagNumbersAreReadInTheScriptsNotationOnly) {
  const auto state = ctf::setup(registry_from(
      "ObjectTemplate.create FlagBase HexBase\nObjectTemplate.flagTemplate HexFlag\nObjectTemplate.radius 0x10\n"
      "ObjectTemplate.create Flag HexFlag\nObjectTemplate.timeToRespawn nan(7)\nObjectTemplate.radius 2e0\n"
      "Object.create HexBase\nObject.absolutePosition 10/0/10\n"));
  ASSERT_TRUE(state);
  ASSERT_EQ(state->flags.size(), 1u);
  EXPECT_EQ(state->flags[0].base_radius, 0.0f);       // "0x10" is no number: the default, not 16
  EXPECT_EQ(state->flags[0].time_to_respawn, -1.0f);  // "nan(7)" is no number either
  EXPECT_EQ(state->flags[0].radius, 2.0f);
}

class CtfRules : public ::testing::Test {
 protected:
  CtfRules()
      : level_(std::string(TEMPLATES) + "Object.create AxisBase\nObject.absolutePosition 0/0/0\n"
                                         "Object.create AlliedBase\nObject.absolutePosition 100/0/0\n"),
        sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {
    sim_.ctf = ctf::setup(level_.level().registry);
  }

  sim::PlayerRow player(Side team, sim::Vec3 at) {
    const sim::ObjectRow soldier =
        sim_.control_objects.push_back(sim::ControlObject{.mover = {.body = {.position = at}}});
    return sim_.players.push_back(sim::Player{.soldier = soldier, .team = team, .in_play = true});
  }
  sim::Vec3& where(sim::PlayerRow p) { return sim_.control_objects[*sim_.players[p].soldier].mover.body.position; }
  void step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) ctf::step(sim_, 1.0f / 30);
  }
  sim::CtfFlag& flag(size_t i) { return sim_.ctf->flags[i]; }

  sim::testing::ObjectLevel level_;
  sim::Sim sim_;
};

TEST_F(CtfRules, TakeCarryAndCaptureOnlyWhileTheOwnFlagIsHome) {
  const sim::PlayerRow ally = player(Side::Two, {3, 0, 0});  // inside the axis base
  const sim::PlayerRow axis_raider = player(Side::One, {98, 0, 0});
  step();
  EXPECT_EQ(flag(0).carrier, ally);
  EXPECT_EQ(flag(1).carrier, axis_raider);
  EXPECT_EQ(sim_.players[ally].score, sim_.score_settings.attack);
  EXPECT_EQ(sim_.players[ally].captures, 1u);

  // The ally carries the axis flag home, but his own flag is away: no capture.
  where(ally) = {100, 0, 2};
  step();
  EXPECT_EQ(flag(0).position, (sim::Vec3{100, 0, 2}));
  EXPECT_EQ(sim_.ctf->captures[1], 0u);

  // The axis raider dies; the allied flag's template gives no respawn time (-1), so it goes home at the next
  // tick by its timer.
  where(axis_raider) = {50, 0, 50};
  ctf::drop_flags(sim_, axis_raider, {50, 0, 50});
  sim_.players[axis_raider].in_play = false;
  EXPECT_FALSE(flag(1).carrier);
  EXPECT_EQ(sim_.ctf->events.back().kind, sim::CtfEventKind::Dropped);
  step();
  EXPECT_TRUE(flag(1).at_home);
  EXPECT_EQ(sim_.ctf->events.back().kind, sim::CtfEventKind::ReturnedByTimer);

  // Now the carrier at his base captures: the axis flag goes home and side 2 counts one capture.
  step();
  EXPECT_TRUE(flag(0).at_home);
  EXPECT_EQ(flag(0).position, (sim::Vec3{0, 1, 0}));
  EXPECT_EQ(sim_.ctf->captures[1], 1u);
  EXPECT_EQ(sim_.ctf->events.back().kind, sim::CtfEventKind::Captured);
  EXPECT_EQ(sim_.players[ally].score, sim_.score_settings.attack + sim_.score_settings.capture);
}

TEST_F(CtfRules, AFlagIsReachedOnlyStrictlyWithinItsRadius) {
  // The axis base's capture radius is 5 m: a raider exactly 5 m from it does not take the flag; 1 cm nearer he
  // does.
  const sim::PlayerRow raider = player(Side::Two, {5, 0, 0});
  step();
  EXPECT_FALSE(flag(0).carrier);
  EXPECT_TRUE(flag(0).at_home);
  where(raider) = {0, 0, 4.99f};
  step();
  EXPECT_EQ(flag(0).carrier, raider);
  // Likewise his own base (at 100 m, 5 m radius) takes the capture only from within.
  where(raider) = {100, 0, 5};
  step();
  EXPECT_EQ(flag(0).carrier, raider);
  EXPECT_EQ(sim_.ctf->captures[1], 0u);
  where(raider) = {100, 4.99f, 0};
  step();
  EXPECT_FALSE(flag(0).carrier);
  EXPECT_EQ(sim_.ctf->captures[1], 1u);
}

TEST_F(CtfRules, ADroppedFlagGoesHomeByItsTimerOrIsTakenAgain) {
  const sim::PlayerRow ally = player(Side::Two, {3, 0, 0});
  step();
  ctf::drop_flags(sim_, ally, {30, 7, 30});
  sim_.players[ally].in_play = false;
  EXPECT_EQ(flag(0).position.y, 7.0f);  // no ground here: the soldier's height
  step(90);                              // 3 s of the timer
  EXPECT_FALSE(flag(0).at_home);
  step();
  EXPECT_TRUE(flag(0).at_home);
  EXPECT_EQ(sim_.ctf->events.back().kind, sim::CtfEventKind::ReturnedByTimer);

  // Lying within reach of both sides, its own side returns it whatever the distances.
  const sim::PlayerRow second = player(Side::Two, {3, 0, 0});
  step();
  ctf::drop_flags(sim_, second, {30, 0, 30});
  player(Side::One, {30, 0, 30.5f});
  const sim::PlayerRow keeper = player(Side::One, {30, 0, 31.9f});
  const sim::PlayerRow enemy = player(Side::Two, {30, 0, 30.1f});
  step();
  EXPECT_TRUE(flag(0).at_home);
  EXPECT_EQ(sim_.ctf->events.back().kind, sim::CtfEventKind::Returned);
  EXPECT_EQ(sim_.ctf->events.back().player, sim::PlayerRow(keeper.value - 1));  // the nearest of its side
  EXPECT_EQ(sim_.players[sim::PlayerRow(keeper.value - 1)].score, sim_.score_settings.defence);
  EXPECT_EQ(sim_.players[enemy].score, 0);
}

TEST_F(CtfRules, NobodyInAVehicleTouchesAFlag) {
  const sim::PlayerRow ally = player(Side::Two, {3, 0, 0});
  const sim::ObjectRow jeep =
      sim_.control_objects.push_back(sim::ControlObject{.mover = {.body = {.position = {3, 0, 0}}}});
  sim_.control_objects[*sim_.players[ally].soldier].in_vehicle = jeep;
  step(5);
  EXPECT_TRUE(flag(0).at_home);
  // A carrier who gets into a vehicle keeps the flag and takes it along.
  sim_.control_objects[*sim_.players[ally].soldier].in_vehicle.reset();
  step();
  ASSERT_EQ(flag(0).carrier, ally);
  sim_.control_objects[*sim_.players[ally].soldier].in_vehicle = jeep;
  where(ally) = {40, 0, 0};
  step();
  EXPECT_EQ(flag(0).carrier, ally);
  EXPECT_EQ(flag(0).position, (sim::Vec3{40, 0, 0}));
}

TEST_F(CtfRules, ADecidedRoundScoresNothing) {
  sim_.conquest.emplace();
  sim_.conquest->round_over = true;
  const sim::PlayerRow ally = player(Side::Two, {3, 0, 0});
  step();
  EXPECT_EQ(flag(0).carrier, ally);
  EXPECT_EQ(sim_.players[ally].score, 0);
}

}  // namespace
