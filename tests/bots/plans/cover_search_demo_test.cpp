// The position search on the demo level, as a fighting bot's life calls it: the body world's graph over the
// navigation mesh and the level's cover points, with the level's own sight and segment tests. South of the
// cottage, with the threat north of it, the search finds the cottage's floor under its north window: a crouching
// eye is hidden by the wall under the sill, a standing one sees through the pane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bots/api/probes.h"
#include "bots/body/world.h"
#include "bots/plans/cover_search.h"
#include "gamemaker/level_house.h"
#include "nav/cover/cover.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace tactics {
namespace {

struct Demo {
  const sim::Level& level = bot_demo::level();
  std::shared_ptr<body::BodyWorld> world = body::new_world(level);
  const body::PathGraph* graph = query::world_query(world->graph, level);
  std::shared_ptr<const cover::CoverPoints> cover = cover::world_cover(level);  // forced with the graph

  Vec3 at(float x, float z) const { return {x, bot_api::ground_height(level, x, z).value_or(0) + 1, z}; }
};

const Demo& demo() {
  static const Demo d;
  return d;
}

constexpr float HOUSE_X = gamemaker::DEMO_COTTAGE.x_m, HOUSE_Z = gamemaker::DEMO_COTTAGE.z_m;

TEST(CoverSearchDemo, AFiringSearchSouthOfTheCottageFindsItsFloorUnderTheWindowHiddenFromTheNorth) {
  const Demo& d = demo();
  ASSERT_TRUE(d.graph);
  ASSERT_TRUE(d.cover);
  const Vec3 bot = d.at(HOUSE_X, HOUSE_Z - 9), threat = d.at(HOUSE_X, HOUSE_Z + 40);
  const LevelSearch level(d.level);
  SearchScratch scratch;
  const TpsRequest request{.threat = threat, .use_cover = true};
  const auto choice = cover_positions(level, Seeker{.position = bot}, d.graph, d.cover.get(),
                                      std::vector{FIRING}, request, scratch);
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->source == Source::Cover || choice->source == Source::Mesh) << name(choice->source);
  const Vec3 s = choice->spot;
  EXPECT_LT(std::hypot(s.x - HOUSE_X, s.z - HOUSE_Z), 6.0f) << "in the cottage";
  EXPECT_TRUE(sim::sight_blocked(d.level, threat + Vec3{0, 0.6f, 0}, s + Vec3{0, -0.2f, 0})) << "hidden crouched";
  EXPECT_FALSE(sim::sight_blocked(d.level, s + Vec3{0, 0.6f, 0}, threat + Vec3{0, 0.3f, 0})) << "sees standing";
  EXPECT_LE(choice->rays, RAY_BUDGET);

  // The same again, and the same through the bot's view of a round on the level.
  SearchScratch again;
  EXPECT_EQ(cover_positions(level, Seeker{.position = bot}, d.graph, d.cover.get(), std::vector{FIRING},
                            request, again),
            choice);
  sim::Sim round = sim::Sim::create(d.level, 1.0 / 30);
  sim::start_round(round);
  const sim::PlayerRow player = players::join(round, sim::Side::One);
  const sim::BotView view{.player = player, .team = sim::Side::One, .soldier = sim::ObjectRow(0), .position = bot,
                          .sim = &round};
  EXPECT_EQ(cover_positions(view, d.graph, std::vector{FIRING}, request, again), choice);

  // Without the graph only ring points outside the cottage are left, and none of them is hidden crouched.
  const auto ring = cover_positions(view, nullptr, std::vector{FIRING}, request, again);
  EXPECT_TRUE(!ring || ring->source == Source::Ring);
}

TEST(CoverSearchDemo, TheGraphsFillFormsGiveWhatItsListFormsGive) {
  const Demo& d = demo();
  ASSERT_TRUE(d.graph);
  std::vector<body::WorldPoint> nodes{{1, 2, 3}};
  std::vector<cover::CoverPoint> covers(3);
  for (const auto& [x, z, radius] : {std::tuple{HOUSE_X, HOUSE_Z - 9, 16.0f}, {600.0f, 595.0f, 15.0f},
                                     {HOUSE_X, HOUSE_Z, 4.0f}, {-100.0f, -100.0f, 16.0f}}) {
    const Vec3 p = d.at(x, z);
    const body::WorldPoint around{p.x, p.y - 1, p.z};
    d.graph->nearby_on_island(around, radius, SOURCE_MOST, nodes);
    EXPECT_EQ(nodes, d.graph->nearby_on_island(around, radius, SOURCE_MOST)) << x << " " << z;
    d.graph->cover_near(*d.cover, around, radius, SOURCE_MOST, covers);
    EXPECT_EQ(covers, d.graph->cover_near(*d.cover, around, radius, SOURCE_MOST)) << x << " " << z;
    EXPECT_LE(nodes.size(), SOURCE_MOST);
  }
}

TEST(CoverSearchDemo, PositionsThatAreNotNumbersAndAGoneSoldierGiveNoChoice) {
  const Demo& d = demo();
  const float nan = std::nanf("");
  sim::Sim round = sim::Sim::create(d.level, 1.0 / 30);
  sim::start_round(round);
  const Vec3 bot = d.at(HOUSE_X, HOUSE_Z - 9), threat = d.at(HOUSE_X, HOUSE_Z + 40);
  SearchScratch scratch;
  const std::vector<Vec3> mates = {{nan, nan, nan}};
  const struct {
    Vec3 bot, threat;
    bool soldier;
  } cases[] = {{{nan, bot.y, bot.z}, threat, true}, {bot, {threat.x, nan, threat.z}, true}, {bot, threat, false}};
  for (const auto& c : cases) {
    sim::BotView view{.position = c.bot, .sim = &round};
    if (c.soldier) view.soldier = sim::ObjectRow(0);
    EXPECT_FALSE(cover_positions(view, d.graph, std::vector{FIRING, COVER_MATE},
                                 {.mates = mates, .threat = c.threat, .use_cover = true}, scratch));
  }
  sim::BotView view{.soldier = sim::ObjectRow(0), .position = bot, .sim = &round};
  EXPECT_FALSE(cover_positions(view, d.graph, std::vector{COVER_MATE}, {.mates = mates, .threat = threat}, scratch))
      << "a mate at no position is near no spot";
}

}  // namespace
}  // namespace tactics
