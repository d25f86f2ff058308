// Team-mate care on views of the demo game: a medic's heal request beyond 150 m falls back to the nearest badly
// wounded mate, ties go to the lower player index, a bot at exactly health_medic looks for no medic, an index of
// 128 is never a medic, an engineer repairs a driven vehicle below 0.6 and a vehicle it noted below 0.9, and the
// medic wait gives up on a medic after 20 s. Wounds are hit points as damage leaves them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bots/individual/moves/care.h"
#include "game/entry/entry.h"
#include "search_game.h"

namespace {

using sim::Vec3;

constexpr float SPOT_X = 700.0f, SPOT_Z = 700.0f;

struct CareGame : moves_test::Game {
  CareGame() : Game(10) {}
  // Leaves the player's soldier with this share of its hit points.
  void hurt(uint64_t p, float share) { wound(*sim->players[sim::PlayerRow{p}].soldier, share); }
  void wound(sim::ObjectRow row, float share) {
    sim::Armour& a = *sim->control_objects[row].armour;
    a.hit_points = share * a.max_hit_points;
  }
  Vec3 ground(float dx, float dz) const {
    return Vec3{SPOT_X + dx, terrain(SPOT_X + dx, SPOT_Z + dz) + 1.0f, SPOT_Z + dz};
  }
  // Every other player far off, so that only the players a case places count.
  void clear_field() {
    for (uint64_t p = 0; p < 10; ++p) place(p, Vec3{100.0f + 10 * p, terrain(100.0f + 10 * p, 1900) + 1, 1900});
  }
  std::vector<uint64_t> mates_of(uint64_t bot) const {
    std::vector<uint64_t> out;
    for (uint64_t p = 0; p < 10; ++p) {
      if (p != bot && team(p) == team(bot)) out.push_back(p);
    }
    return out;
  }
  sim::BotView bot_view(uint64_t p) const {
    sim::BotView v = view(p);
    v.position = ground(0, 0);
    v.eye = v.position + Vec3{0, 0.6f, 0};
    return v;
  }
};

TEST(CareStep, MedicTakesTheRequestedMateWithinOneHundredAndFiftyMetresElseTheNearestBadlyWounded) {
  CareGame g;
  const uint64_t medic = 1;
  const std::vector<uint64_t> mates = g.mates_of(medic);
  ASSERT_GE(mates.size(), 3u);
  const uint64_t asked = mates[0], near = mates[1], other = mates[2];
  struct Case {
    const char* what;
    float asked_m, asked_health;
    float near_health;
    std::optional<uint64_t> tracked;
    uint8_t requested;
  } cases[] = {
      {"asked at 160 m: the nearest below 0.5", 160, 0.4f, 0.45f, near, 0},
      {"asked at 140 m", 140, 0.7f, 0.45f, asked, 1},
      {"asked but healed to 0.85", 20, 0.85f, 0.45f, near, 0},
      {"asked at 160 m, nobody below 0.5 near", 160, 0.4f, 0.55f, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    g.clear_field();
    g.place(asked, g.ground(c.asked_m, 0));
    g.place(near, g.ground(0, 30));
    g.hurt(asked, c.asked_health);
    g.hurt(near, c.near_health);
    g.hurt(other, 1.0f);
    const sim::BotView v = g.bot_view(medic);
    moves::CareState care;
    moves::care_step(care, v, moves::CareOrders{.heal_player = asked, .heal_requested = 1}, moves::KIT_MEDIC, 0.5f);
    EXPECT_EQ(care.wounded ? std::optional<uint64_t>(care.wounded->player.value) : std::nullopt, c.tracked)
        << c.what;
    EXPECT_EQ(care.heal_requested, c.requested) << c.what;
    EXPECT_FALSE(care.medic) << c.what;  // a medic never looks for a medic
  }
}

TEST(CareStep, EquallyNearWoundedMatesGoToTheLowerPlayerIndex) {
  CareGame g;
  const uint64_t medic = 1;
  const std::vector<uint64_t> mates = g.mates_of(medic);
  g.clear_field();
  g.place(mates[2], g.ground(20, 0));
  g.place(mates[1], g.ground(-20, 0));
  g.hurt(mates[2], 0.3f);
  g.hurt(mates[1], 0.3f);
  moves::CareState care;
  moves::care_step(care, g.bot_view(medic), {}, moves::KIT_MEDIC, 0.5f);
  ASSERT_TRUE(care.wounded);
  EXPECT_EQ(care.wounded->player.value, std::min(mates[1], mates[2]));
  // Tracking goes on every tick; a mate healed to 0.8 is let go.
  g.hurt(std::min(mates[1], mates[2]), 0.8f);
  moves::care_step(care, g.bot_view(medic), {}, moves::KIT_MEDIC, 0.5f);
  EXPECT_FALSE(care.wounded);
}

TEST(CareStep, WoundedBotLooksForAMedicOnlyBelowHealthMedic) {
  CareGame g;
  const uint64_t bot = 1;
  const std::vector<uint64_t> mates = g.mates_of(bot);
  g.clear_field();
  g.place(mates[0], g.ground(50, 0));
  g.place(mates[1], g.ground(30, 0));  // nearer, but not a medic
  moves::PlayerSet medics;
  moves::add_player(medics, mates[0]);
  struct Case {
    const char* what;
    float health;
    std::optional<moves::IgnoredMedic> ignored;
    bool tracked;
  } cases[] = {
      {"at health_medic", 0.4f, std::nullopt, false},
      {"below it", 0.39f, std::nullopt, true},
      {"below it, the medic ignored", 0.39f, moves::IgnoredMedic{.player = sim::PlayerRow{mates[0]}, .until = 1e9},
       false},
      {"below it, the medic's ignoring over", 0.39f, moves::IgnoredMedic{.player = sim::PlayerRow{mates[0]}, .until = 0},
       true},
  };
  for (const Case& c : cases) {
    sim::BotView v = g.bot_view(bot);
    v.health = c.health;  // the view of a bot hurt so far
    moves::CareState care{.ignored_medic = c.ignored};
    moves::care_step(care, v, moves::CareOrders{.medics = medics}, 1, 0.4f);
    EXPECT_EQ(care.medic.has_value(), c.tracked) << c.what;
    if (care.medic) {
      EXPECT_EQ(care.medic->player.value, mates[0]) << c.what;
    }
  }
}

// Player 128 cannot be in the medic set: a small list of player views stands for a game that big.
TEST(CareStep, PlayerIndexAbove127IsNeverAMedic) {
  for (const uint64_t medic : {127u, 128u}) {
    sim::BotView v;
    v.player = sim::PlayerRow{0};
    v.team = sim::Side::One;
    v.health = 0.1f;
    v.time = 10;
    sim::Sim empty = sim::Sim::create(bot_demo::level(), 1.0 / 30);
    v.sim = &empty;
    v.view_cache.filled = true;
    v.view_cache.player = v.player;
    v.view_cache.team = v.team;
    v.view_cache.list = {sim::PlayerView{.friendly = true, .health = 1.0f, .player = sim::PlayerRow{medic},
                                         .team = sim::Side::One, .position = {10, 0, 0}}};
    moves::PlayerSet medics;
    moves::add_player(medics, medic);
    moves::CareState care;
    moves::care_step(care, v, moves::CareOrders{.medics = medics}, 1, 0.4f);
    EXPECT_EQ(care.medic.has_value(), medic == 127) << medic;
  }
}

TEST(CareStep, EngineerRepairsDrivenVehiclesBelowSixTenthsAndItsNotedOneBelowNineTenths) {
  CareGame g;
  // The demo's two worn trucks: the first driven by a side-2 bot is side 2's; the second stays neutral.
  const sim::ObjectRow own = g.object("Opel_Blitz_Worn"), neutral = g.object("Opel_Blitz_Worn", 1);
  ASSERT_EQ(g.sim->control_objects[own].template_name, "Opel_Blitz_Worn");
  ASSERT_EQ(g.sim->control_objects[neutral].template_name, "Opel_Blitz_Worn");
  uint64_t engineer = 99, driver = 99;
  for (uint64_t p = 0; p < 10; ++p) {
    if (g.team(p) != sim::Side::Two) continue;
    (engineer == 99 ? engineer : driver) = p;
    if (driver != 99) break;
  }
  const Vec3 car = g.sim->control_objects[own].mover.body.position;
  const auto view_at = [&](Vec3 at, float dx) {
    sim::BotView v = g.view(engineer);
    v.position = Vec3{at.x + dx, g.terrain(at.x + dx, at.z) + 1, at.z};
    v.eye = v.position + Vec3{0, 0.6f, 0};
    return v;
  };
  struct Case {
    const char* what;
    float health;
    bool driven;
    std::optional<moves::NotedVehicle> noted;
    std::optional<uint64_t> request;
    float distance;
    bool repaired;
  } cases[] = {
      {"driven, 0.5", 0.5f, true, std::nullopt, std::nullopt, 20, true},
      {"driven, 0.7", 0.7f, true, std::nullopt, std::nullopt, 20, false},
      {"driven, 0.7, noted", 0.7f, true, moves::NotedVehicle{.row = own, .time = 0}, std::nullopt, 20, true},
      {"nobody at the wheel, 0.5", 0.5f, false, std::nullopt, std::nullopt, 20, false},
      {"driven, 0.5, 60 m away", 0.5f, true, std::nullopt, std::nullopt, 60, false},
      {"asked for, 0.85, 65 m away", 0.85f, true, std::nullopt, own.value, 65, true},
      {"asked for, 0.85, 75 m away", 0.85f, true, std::nullopt, own.value, 75, false},
      {"asked for, 0.95", 0.95f, true, std::nullopt, own.value, 20, false},
  };
  for (const Case& c : cases) {
    g.wound(own, c.health);
    const sim::ObjectRow driver_soldier = *g.sim->players[sim::PlayerRow{driver}].soldier;
    const bool seated = g.sim->control_objects[driver_soldier].in_vehicle.has_value();
    if (c.driven && !seated) entry::enter_seat(*g.sim, driver_soldier, own, 0);
    if (!c.driven && seated) entry::exit_vehicle(*g.sim, driver_soldier, own);
    const sim::BotView v = view_at(car, c.distance);
    moves::CareState care{.noted_vehicle = c.noted};
    moves::care_step(care, v, moves::CareOrders{.repair_row = c.request}, moves::KIT_ENGINEER, 0.5f);
    EXPECT_EQ(care.repair && care.repair->row == own, c.repaired) << c.what;
  }
  // A neutral vehicle counts only as the vehicle noted in the last 40 s.
  const Vec3 jeep = g.sim->control_objects[neutral].mover.body.position;
  g.wound(neutral, 0.7f);
  for (const double noted_at : {-30.0, -50.0}) {
    sim::BotView v = view_at(jeep, 10);
    moves::CareState care{.noted_vehicle = moves::NotedVehicle{.row = neutral, .time = v.time + noted_at}};
    moves::care_step(care, v, {}, moves::KIT_ENGINEER, 0.5f);
    EXPECT_EQ(care.repair && care.repair->row == neutral, noted_at == -30.0) << noted_at;
  }
}

TEST(MedicTarget, GivesUpOnAMedicThatLeavesTheBotWaitingTwentySeconds) {
  moves::CareState care;
  const auto medic_at = [&](float distance) {
    care.medic = moves::TrackedMedic{.player = sim::PlayerRow{4}, .position = {distance, 0, 0}, .distance = distance};
  };
  medic_at(5);
  ASSERT_TRUE(moves::medic_target(care, 100.0));
  EXPECT_EQ(care.medic_wait, 100.0);
  medic_at(9);  // farther than 8 m: the wait starts again
  EXPECT_EQ(moves::medic_target(care, 105.0)->radius, moves::CARE_TARGET_RADIUS_M);
  EXPECT_FALSE(care.medic_wait);
  medic_at(5);
  EXPECT_TRUE(moves::medic_target(care, 110.0));
  EXPECT_TRUE(moves::medic_target(care, 130.0));  // exactly 20 s: still waiting
  EXPECT_FALSE(moves::medic_target(care, 130.1));
  EXPECT_FALSE(care.medic);
  EXPECT_FALSE(care.medic_wait);
  ASSERT_TRUE(care.ignored_medic);
  EXPECT_EQ(care.ignored_medic->player.value, 4u);
  EXPECT_DOUBLE_EQ(care.ignored_medic->until, 170.1);
}

TEST(CareTargets, HealAndRepairWriteTheLifesOrders) {
  std::unique_ptr<life::Life> life = life::new_life({}, nullptr, 0, 0);
  moves::CareState care;
  EXPECT_FALSE(moves::heal_target(care, *life));
  care.wounded = moves::TrackedMate{.player = sim::PlayerRow{6}, .position = {1, 2, 3}};
  care.repair = moves::RepairTarget{.row = sim::ObjectRow{11}, .position = {4, 5, 6}, .radius = 4.2f};
  const std::optional<life::MoveTarget> heal = moves::heal_target(care, *life);
  ASSERT_TRUE(heal);
  EXPECT_EQ(heal->radius, 3.0f);
  EXPECT_EQ(life->supply.heal_order, 1u);
  EXPECT_EQ(life->supply.heal_player, 6u);
  const std::optional<life::MoveTarget> repair = moves::repair_target(care, *life);
  ASSERT_TRUE(repair);
  EXPECT_FLOAT_EQ(repair->radius, 6.2f);
  EXPECT_EQ(life->supply.repair_order, 1u);
  EXPECT_EQ(life->supply.repair_object, 11u);
}

}  // namespace
