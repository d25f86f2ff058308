// A life's stream, its seed and first-tick seeding, the lone controller's answers and the level tuning table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bots/individual/life.h"
#include "bots/team/level_tuning.h"
#include "bots/team/lone_factory.h"

namespace {

// The state grows by this amount at each draw, modulo 2^64, so the k-th draw depends only on seed
// + k * GAMMA. The seeding tests below use that to recompute one draw without replaying those
// before it.
constexpr uint64_t GAMMA = 0x9E3779B97F4A7C15;

// SplitMix64 written out from its definition: one step, two mixes, the top 24 bits.
float reference_draw(uint64_t& state) {
  state += GAMMA;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  // The shift by 40 leaves 24 bits, which a float holds exactly, and 16777216 is 2^24. The largest
  // result is therefore 1 - 2^-24; with more bits kept, the conversion could round up to 1.0.
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

sim::BotView view_at(double t) {
  sim::BotView v;
  v.time = t;
  v.position = {100, 20, 200};
  return v;
}

TEST(LifeStream, DrawsFollowSplitMix64AndTheStepShortcut) {
  // The all-ones seed makes the very first addition wrap, which is well defined for unsigned
  // integers.
  for (const uint64_t seed : {uint64_t{0}, uint64_t{1}, uint64_t{0xdeadbeef}, ~uint64_t{0}}) {
    life::RandomStream s{.state = seed};
    uint64_t r = seed;
    for (uint64_t k = 1; k <= 6; ++k) {
      const float u = life::draw(s);
      EXPECT_EQ(u, reference_draw(r)) << seed << " draw " << k;
      // uniform_of takes the state after its step, so the first draw belongs to seed + GAMMA and
      // not to the seed itself; hence k starts at 1.
      EXPECT_EQ(u, life::uniform_of(seed + k * GAMMA)) << seed << " draw " << k;
      EXPECT_GE(u, 0.0f);
      EXPECT_LT(u, 1.0f);
    }
    EXPECT_EQ(s.state, seed + 6 * GAMMA);
  }
}

TEST(LifeSeed, TheSeedMixesBasePlayerAndTick) {
  struct Case {
    uint64_t base, player;
    double t;
    uint64_t seed;
  };
  // Time counts in ticks of 1/30 s: 10.0 s gives 300 in the low bits, below the player's 5 << 32.
  // Times without a valid tick count are clamped, NaN and -4.0 to 0 and 1e30 to the largest 64-bit
  // value.
  const Case cases[] = {
      {0, 0, 0, 0},
      {0, 1, 0, uint64_t{1} << 32},
      {0, 31, 0, uint64_t{31} << 32},
      {0, 5, 10.0, (uint64_t{5} << 32) ^ 300},
      {1, 0, 0, 0x1000000001B3},
      {2, 0, 0, 2 * uint64_t{0x1000000001B3}},
      {0, 0, std::numeric_limits<double>::quiet_NaN(), 0},
      {0, 0, -4.0, 0},
      {0, 0, 1e30, ~uint64_t{0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(life::seed_at(c.base, c.player, c.t), c.seed) << c.base << " " << c.player << " " << c.t;
  }
  // One zero digit less gives 2^40 + 0x1B3, the familiar 64-bit FNV prime, which is easy to put
  // here by mistake.
  EXPECT_NE(life::seed_at(1, 0, 0), uint64_t{0x100000001B3}) << "the multiplier is 2^44 + 0x1B3";
}

TEST(LifeSeed, TheFirstTickSetsTheReadyTimeTheCoinsAndTheStream) {
  for (const double t : {0.0, 12.5, 301.0}) {
    for (uint64_t player = 0; player < 40; ++player) {
      auto l = life::new_life(life::LevelTuning{}, nullptr, player, 0);
      life::seed(*l, view_at(t));
      const uint64_t s0 = life::seed_at(0, player, t);
      EXPECT_EQ(l->started, 1u);
      EXPECT_EQ(l->start_time, t);
      EXPECT_GE(l->marks.ready_at, t);
      EXPECT_LT(l->marks.ready_at, t + 0.2);
      // Each decision has a fixed place in the stream: the vehicle coin is draw 2, the half coin
      // draw 3 and the seek decision draw 4. Adding or reordering a draw in the seeding shifts all
      // that follow and fails here.
      EXPECT_EQ(l->clock.vehicle_coin, 0.8f > life::uniform_of(s0 + 2 * GAMMA));
      EXPECT_EQ(l->clock.half_coin, life::uniform_of(s0 + 3 * GAMMA) < 0.5f);
      const bool seeks = 0.9f > life::uniform_of(s0 + 4 * GAMMA);
      EXPECT_EQ(l->vehicle.retry_set, seeks);
      // A bot that seeks a vehicle takes two more draws for its delay, so its stream stands at 6
      // steps instead of 4.
      EXPECT_EQ(l->rng.state, s0 + (seeks ? 6 : 4) * GAMMA);
      EXPECT_EQ(l->walker.anchor, (body::GroundPoint{100, 200}));
      EXPECT_EQ(l->walker.anchor_at, t);
    }
  }
}

TEST(LifeSeed, OverManySeedsTheCoinsAndTheSeekDelayHaveTheirShares) {
  constexpr uint64_t N = 10000;
  uint64_t coins = 0, seeking = 0;
  std::vector<double> delays;
  for (uint64_t player = 0; player < N; ++player) {
    auto l = life::new_life(life::LevelTuning{}, nullptr, player, 0);
    life::seed(*l, view_at(0));
    coins += l->clock.vehicle_coin ? 1 : 0;
    if (l->vehicle.retry_set) {
      ++seeking;
      delays.push_back(l->vehicle.retry_at);
    }
  }
  // For 10000 coins of chance 0.8 the standard deviation of the share is 0.004, so 0.02 is five of
  // them. The seeds are fixed, so the result does not vary between runs.
  EXPECT_NEAR(static_cast<double>(coins) / N, 0.8, 0.02);
  EXPECT_NEAR(static_cast<double>(seeking) / N, 0.9, 0.02);
  // The views are at time 0, so retry_at is the delay itself. The median is tested because a
  // log-normal's long tail pulls its mean upward; nth_element puts just the middle value in its
  // sorted place, which is enough.
  std::nth_element(delays.begin(), delays.begin() + delays.size() / 2, delays.end());
  EXPECT_NEAR(delays[delays.size() / 2], 10.0, 0.5) << "a log-normal delay with median 10 s";
}

TEST(LoneBot, ItAnswersNoChoiceNoRadioAndNoFlagSlot) {
  auto factory = bots::new_lone_factory("Demo_Island", 0, nullptr);
  std::unique_ptr<sim::BotController> c = factory->make_controller(sim::PlayerRow(4));
  auto* l = dynamic_cast<life::Life*>(c.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->player, 4u);
  EXPECT_EQ(l->seed_base, 0u);
  // Making the controller does not seed it; that waits for the first tick, when the time and
  // position are known.
  EXPECT_EQ(l->started, 0u);
  EXPECT_FALSE(l->spot_recorder) << "no recorder without its switch";
  EXPECT_FALSE(l->fire_recorder) << "no recorder without its switch";
  sim::SpawnInput spawn;
  EXPECT_EQ(c->spawn_choice(spawn).tag, sim::SpawnChoiceTag::NoChoice);
  sim::BotView view;
  EXPECT_FALSE(c->radio(view).has_value());
  EXPECT_EQ(c->flag_slot(), 255);
  EXPECT_EQ(l->tuning, bots::level_tuning("Demo_Island"));
  EXPECT_EQ(l->goal_kind, life::GoalKind::None);
  EXPECT_EQ(l->lay_down_at, -10.0);
  EXPECT_EQ(l->marks.goal_chosen_at, -100.0);
  EXPECT_FALSE(l->combat_spots || l->use_cover || l->try_here || l->spot_mode || l->straight_way || l->prone_rule)
      << "a lone bot keeps every switch off";
  EXPECT_FALSE(l->marks.fire_gate_enable || l->marks.close_crouch || l->marks.keep_target || l->marks.aim_jam ||
               l->marks.reason_gate || l->marks.tank_cover);
}

TEST(LevelTuning, NamedLevelsHaveTheirRowsAndEveryOtherNameTheDefault) {
  const life::LevelTuning d{};
  EXPECT_EQ(bots::level_tuning(""), d);
  EXPECT_EQ(bots::level_tuning("Demo_Island"), d);
  EXPECT_EQ(bots::level_tuning("berlin_2"), d) << "only whole names match";
  EXPECT_EQ(bots::level_tuning("El_Alamein").start_chance, 0.95f);
  const life::LevelTuning s = bots::level_tuning("STALINGRAD");
  EXPECT_EQ(s.goal_radius_m, 70.0f);
  EXPECT_EQ(s.range_m, 120.0f);
  // The f suffix matters: 0.4 as a double differs from the float nearest to it, and the comparison
  // is exact.
  EXPECT_EQ(s.start_chance, 0.4f);
  EXPECT_EQ(s.start_delay_s, 15.0f);
  const life::LevelTuning b = bots::level_tuning("Berlin");
  EXPECT_EQ(b.time_s, 90.0);
  EXPECT_EQ(b.linger_s, 280.0f);
  EXPECT_EQ(b.share_a, 0.1f);
  EXPECT_EQ(b.share_b, 0.0f);
  EXPECT_EQ(b.trait_chance, 0.0f);
  EXPECT_FALSE(b.switch_a);
  EXPECT_FALSE(b.lay_mines);
  const life::LevelTuning r = bots::level_tuning("basrah");
  EXPECT_EQ(r.range_m, 150.0f);
  EXPECT_EQ(r.start_chance, 0.47f);
  EXPECT_EQ(r.start_delay_s, 14.0f);
}

}  // namespace
