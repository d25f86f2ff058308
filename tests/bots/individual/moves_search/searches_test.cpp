// The position searches on views of the demo game: the hide spot turns away from the threat and tests the water
// margin with h = w + 0.3 passing (the retreat's fallback refuses it), the shot source skips shots next to the bot
// or a mate and old ones, the visible enemy looks at the four nearest only, and the retreat point takes own flags
// 15 to 400 m away. Each case takes a copy of a bot's view and moves its position (and eye) where the case says.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bots/individual/moves/searches.h"
#include "search_game.h"
#include "sim/segment_queries.h"

namespace {

using sim::Vec3;

constexpr float SPOT_X = 700.0f, SPOT_Z = 700.0f;

// The view of bot `p` moved to stand at (x, z) on the terrain, its eye 0.6 m above its position.
sim::BotView standing_at(const moves_test::Game& g, uint64_t p, float x, float z) {
  sim::BotView v = g.view(p);
  v.position = Vec3{x, g.terrain(x, z) + 1.0f, z};
  v.eye = Vec3{x, v.position.y + 0.6f, z};
  return v;
}

// A threat 40 m from the bot against `dir`, 30 m under the terrain, so that it sees nothing.
Vec3 buried_threat(const moves_test::Game& g, const sim::BotView& v, Vec3 dir) {
  const float x = v.position.x - 40 * dir.x, z = v.position.z - 40 * dir.z;
  return Vec3{x, g.terrain(x, z) - 30.0f, z};
}

TEST(HideSpot, FirstCandidateLiesTenMetresAwayFromTheThreat) {
  moves_test::Game g(2);
  const sim::BotView v = standing_at(g, 0, SPOT_X, SPOT_Z);
  const Vec3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};  // the threat west, east, south, north
  for (const Vec3 dir : dirs) {
    const std::optional<Vec3> spot = moves::hide_spot(v, buried_threat(g, v, dir));
    ASSERT_TRUE(spot) << dir.x << "," << dir.z;
    EXPECT_NEAR(spot->x, SPOT_X + 10 * dir.x, 1e-3f);
    EXPECT_NEAR(spot->z, SPOT_Z + 10 * dir.z, 1e-3f);
    EXPECT_NEAR(spot->y, g.terrain(spot->x, spot->z) + 1.0f, 1e-4f);  // 1 m above the terrain
  }
  // A threat high above open ground sees every candidate: nothing is hidden.
  EXPECT_FALSE(moves::hide_spot(v, Vec3{SPOT_X - 40, v.position.y + 400, SPOT_Z}));
}

// h = w + 0.3 is dry enough to hide at but not to fall back to.
TEST(HideSpot, WaterMarginPassesAtExactlyThreeTenthsWhereTheRetreatRefusesIt) {
  moves_test::Game g(2);
  std::unique_ptr<sim::Level> level = bot_demo::load();
  ASSERT_TRUE(level);
  const sim::BotView on_demo = standing_at(g, 0, SPOT_X, SPOT_Z);
  const Vec3 dir{1, 0, 0};
  const float h = g.terrain(SPOT_X + 10, SPOT_Z);
  float w = h - moves::DRY_MARGIN_M;
  for (int i = 0; i < 8 && w + moves::DRY_MARGIN_M != h; ++i) {
    w = std::nextafter(w, w + moves::DRY_MARGIN_M < h ? h : -h);
  }
  ASSERT_EQ(w + moves::DRY_MARGIN_M, h);
  struct Case {
    float water;
    bool hide_first, retreat_first;
  } cases[] = {
      {w, true, false},
      {std::nextafter(w, h), false, false},
      {std::nextafter(w, -h), true, true},
  };
  for (const Case& c : cases) {
    level->world.water_level = c.water;
    sim::Sim wet = sim::Sim::create(*level, 1.0 / 30);  // no round: no flags to fall back to
    sim::BotView v = on_demo;
    v.sim = &wet;
    const Vec3 threat = buried_threat(g, v, dir);
    const std::optional<Vec3> spot = moves::hide_spot(v, threat);
    EXPECT_EQ(spot && std::abs(spot->x - (SPOT_X + 10)) < 1e-3f, c.hide_first) << c.water;
    const std::optional<Vec3> back = moves::retreat_point(v, threat, 10.0f, *std::make_unique<moves::SearchLists>());
    EXPECT_EQ(back && std::abs(back->x - (SPOT_X + 10)) < 1e-3f && back->y == h, c.retreat_first) << c.water;
  }
}

TEST(ShotSource, SkipsShotsNearTheBotOrAMateAndOldOnes) {
  moves_test::Game g(6);
  const uint64_t bot = 1, mate = 3, enemy = 0;
  ASSERT_EQ(g.team(bot), g.team(mate));
  ASSERT_NE(g.team(bot), g.team(enemy));
  const sim::BotView v = standing_at(g, bot, SPOT_X, SPOT_Z);
  const Vec3 mate_at{SPOT_X + 20, v.position.y, SPOT_Z};
  g.place(mate, mate_at);
  const sim::ObjectRow shooter = *g.sim->players[sim::PlayerRow{enemy}].soldier;
  struct Shot {
    Vec3 at;
    uint64_t ticks_ago;
  };
  struct Case {
    const char* what;
    std::vector<Shot> shots;  // oldest first, as the log holds them
    float max_age;
    std::optional<Vec3> expected;
  } cases[] = {
      {"3 m from the bot", {{{SPOT_X + 3, v.position.y, SPOT_Z}, 1}}, 0, std::nullopt},
      {"3.5 m from the bot", {{{SPOT_X, v.position.y, SPOT_Z + 3.5f}, 1}}, 0, Vec3{SPOT_X, v.position.y, SPOT_Z + 3.5f}},
      {"2.9 m from the mate", {{{mate_at.x, mate_at.y + 2.9f, mate_at.z}, 1}}, 0, std::nullopt},
      {"3.1 m from the mate", {{{mate_at.x, mate_at.y + 3.1f, mate_at.z}, 1}}, 0, Vec3{mate_at.x, mate_at.y + 3.1f, mate_at.z}},
      {"the nearer of two", {{{SPOT_X - 30, v.position.y, SPOT_Z}, 5}, {{SPOT_X - 50, v.position.y, SPOT_Z}, 1}}, 0,
       Vec3{SPOT_X - 30, v.position.y, SPOT_Z}},
      {"equally near: the newest", {{{SPOT_X - 30, v.position.y, SPOT_Z}, 5}, {{SPOT_X, v.position.y, SPOT_Z - 30}, 1}},
       0, Vec3{SPOT_X, v.position.y, SPOT_Z - 30}},
      {"0.6 s old with max age 0.5", {{{SPOT_X - 30, v.position.y, SPOT_Z}, 18}}, 0.5f, std::nullopt},
      {"0.4 s old with max age 0.5", {{{SPOT_X - 30, v.position.y, SPOT_Z}, 12}}, 0.5f, Vec3{SPOT_X - 30, v.position.y, SPOT_Z}},
      {"2.9 s old without max age", {{{SPOT_X - 30, v.position.y, SPOT_Z}, 87}}, 0, Vec3{SPOT_X - 30, v.position.y, SPOT_Z}},
      {"beyond the radius", {{{SPOT_X - 70, v.position.y, SPOT_Z}, 1}}, 0, std::nullopt},
  };
  moves::SearchLists lists;
  for (const Case& c : cases) {
    std::vector<sim::SpawnLogEntry>& log = g.sim->spawn_log.entries;
    log.clear();
    for (const Shot& s : c.shots) {
      sim::SpawnLogEntry e{.tick = g.sim->tick - s.ticks_ago, .source = shooter};
      e.shot.position = s.at;
      log.push_back(e);
    }
    sim::BotView fresh = v;
    EXPECT_EQ(moves::shot_source(fresh, 60.0f, c.max_age, lists), c.expected) << c.what;
  }
}

TEST(VisibleEnemy, LooksAtTheFourNearestOnly) {
  moves_test::Game g(10);
  const uint64_t bot = 1;
  std::vector<uint64_t> enemies;
  for (uint64_t p = 0; p < 10; ++p) {
    if (g.team(p) != g.team(bot)) enemies.push_back(p);
  }
  ASSERT_EQ(enemies.size(), 5u);
  const sim::BotView v = standing_at(g, bot, SPOT_X, SPOT_Z);
  const auto on_ground = [&](float dx) { return Vec3{SPOT_X + dx, g.terrain(SPOT_X + dx, SPOT_Z) + 1.0f, SPOT_Z}; };
  const auto buried = [&](float dx) { return Vec3{SPOT_X + dx, g.terrain(SPOT_X + dx, SPOT_Z) - 30.0f, SPOT_Z}; };
  ASSERT_FALSE(sim::sight_blocked(g.sim->level, v.eye, on_ground(30) + Vec3{0, 0.3f, 0}));
  struct Case {
    const char* what;
    std::vector<Vec3> at;  // of the five enemies
    float radius;
    std::optional<size_t> seen;  // the index into `at` answered
  } cases[] = {
      {"only the fifth in sight", {buried(10), buried(12), buried(14), buried(16), on_ground(30)}, 120, std::nullopt},
      {"the fourth in sight", {buried(10), buried(12), buried(14), on_ground(30), buried(40)}, 120, 3},
      {"the nearest in sight of two", {on_ground(25), buried(12), on_ground(20), buried(16), buried(40)}, 120, 2},
      {"in sight beyond the radius", {on_ground(30), buried(200), buried(200), buried(200), buried(200)}, 29, std::nullopt},
      {"all hidden", {buried(10), buried(12), buried(14), buried(16), buried(18)}, 120, std::nullopt},
  };
  moves::SearchLists lists;
  for (const Case& c : cases) {
    for (size_t i = 0; i < enemies.size(); ++i) g.place(enemies[i], c.at[i]);
    sim::BotView fresh = v;
    const std::optional<Vec3> seen = moves::visible_enemy(fresh, c.radius, lists);
    EXPECT_EQ(seen, c.seen ? std::optional<Vec3>(c.at[*c.seen]) : std::nullopt) << c.what;
  }
}

TEST(EnemiesNear, KeepsTheEnemiesWithinTheRadiusInPlayerOrder) {
  sim::BotView v;
  v.team = sim::Side::One;
  const std::vector<sim::PlayerView> players{
      {.player = sim::PlayerRow{0}, .team = sim::Side::Two, .position = {50, 0, 0}},
      {.player = sim::PlayerRow{1}, .team = sim::Side::One, .position = {5, 0, 0}},
      {.player = sim::PlayerRow{2}, .team = sim::Side::Two, .position = {0, 90, 10}},
      {.player = sim::PlayerRow{3}, .team = sim::Side::Two, .position = {60, 0, 0}},
  };
  std::vector<moves::NearEnemy> out;
  moves::enemies_near(players, v, 60.0f, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].distance, 50.0f);
  EXPECT_EQ(out[1].distance, 10.0f);  // horizontal
  EXPECT_EQ(out[1].position, (Vec3{0, 90, 10}));
}

TEST(RetreatPoint, TakesOwnFlagsFifteenToFourHundredMetresAway) {
  moves_test::Game g(2);
  const uint64_t bot = 1;
  sim::BotView probe = g.view(bot);
  std::vector<bot_api::FlagView> flags;
  bot_api::flag_views(probe, flags);
  std::optional<Vec3> own;
  for (const bot_api::FlagView& f : flags) {
    if (f.owner == probe.team) own = f.position;
  }
  ASSERT_TRUE(own);
  const Vec3 f = *own;
  struct Case {
    const char* what;
    float bot_dx;                 // the bot stands this far from the flag along +x
    std::optional<float> threat_dx;  // the threat, from the flag along +x
    bool flag_answered;
  } cases[] = {
      {"14 m, no threat", 14, std::nullopt, false},
      {"16 m, no threat", 16, std::nullopt, true},
      {"40 m, threat 20 m beyond the bot", 40, 60, true},
      {"40 m, threat at the flag's side", 40, 20, false},
      {"16 m, any threat", 16, 40, false},
  };
  moves::SearchLists lists;
  for (const Case& c : cases) {
    sim::BotView v = standing_at(g, bot, f.x + c.bot_dx, f.z);
    const std::optional<Vec3> threat =
        c.threat_dx ? std::optional<Vec3>(Vec3{f.x + *c.threat_dx, f.y, f.z}) : std::nullopt;
    const std::optional<Vec3> back = moves::retreat_point(v, threat, 30.0f, lists);
    if (c.flag_answered) {
      EXPECT_EQ(back, f) << c.what;
      continue;
    }
    if (!threat) {
      EXPECT_FALSE(back) << c.what;
      continue;
    }
    // Without a flag: 30 m on from the bot, straight away from the threat, on dry terrain.
    ASSERT_TRUE(back) << c.what;
    const float away = *c.threat_dx > c.bot_dx ? -1.0f : 1.0f;
    EXPECT_NEAR(back->x, v.position.x + 30 * away, 1e-3f) << c.what;
    EXPECT_NEAR(back->z, v.position.z, 1e-3f) << c.what;
    EXPECT_EQ(back->y, g.terrain(back->x, back->z)) << c.what;
  }
}

}  // namespace

namespace {

TEST(Searches, NotANumberPositionFindsNothing) {
  moves_test::Game g(2);
  sim::BotView v = g.view(0);
  v.position = Vec3{NAN, NAN, NAN};
  v.eye = v.position;
  moves::SearchLists lists;
  EXPECT_FALSE(moves::hide_spot(v, Vec3{700, 20, 700}));
  EXPECT_FALSE(moves::hide_spot(g.view(0), Vec3{NAN, 0, NAN}));
  EXPECT_FALSE(moves::shot_source(v, 150, 0, lists));
  EXPECT_FALSE(moves::visible_enemy(v, 150, lists));
  EXPECT_FALSE(moves::retreat_point(v, Vec3{700, 20, 700}, 30, lists));
  EXPECT_FALSE(moves::retreat_point(v, std::nullopt, 30, lists));
}

}  // namespace
