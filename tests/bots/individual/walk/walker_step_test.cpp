// The walker's steps with seeded streams on the bot phase's views at base 2, over a world whose mesh graph is the
// level's, watched: the idle pauses near the goal, the destination kept over a Pending answer, five NoWay answers
// ending in the straight walk, the follow loop's points, the escape hints, the crossing march's bound, pick_spot's
// rings and its eighth try, and goals that are not numbers or lie off the level.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "bots/body/ground_tests.h"
#include "bots/body/walk_helpers.h"
#include "bots/body/walker.h"
#include "walk_fixture.h"

namespace {

using body::GroundPoint;
using walker::WalkerState;

class WalkerStep : public walk_tests::WalkFixture {
 protected:
  sim::Vec3 at(float dx, float dz) const {
    const sim::Vec3 o = view().position;
    return {o.x + dx, o.y, o.z + dz};
  }
  std::optional<GroundPoint> step(WalkerState& w, uint64_t& rng, sim::Vec3 goal, float radius, double dt = 0,
                                  uint8_t mode = 1, uint8_t stay = 1) {
    const sim::BotView v = moved(view(), view().time + dt, view().position);
    return walker::step(w, v, rng, *world_, mode, goal, radius, stay, 0);
  }
};

float flat(GroundPoint a, sim::Vec3 b) { return std::hypot(a[0] - b.x, a[1] - b.z); }

// A swimmer never idles: off the island's west shore, where one reached his spot in the shallows and stood there
// through a long pause.
TEST_F(WalkerStep, AReachedSpotNearTheGoalIdlesOneTimeInFiveAndTwoPercentOfThePausesAreLongButASwimmersNever) {
  const sim::Vec3 shallows{1161.1f, 11.48f, 720.4f};
  ASSERT_LT(shallows.y, static_cast<float>(sim_->level.world.water_level) - 0.3f) << "a swimmer's depth";
  int idled = 0, long_pauses = 0, far_idled = 0, spotless_idled = 0, swimmer_idled = 0;
  constexpr int SEEDS = 3000;
  for (int seed = 0; seed < SEEDS; ++seed) {
    WalkerState w;
    w.spot = GroundPoint{at(1, 0).x, at(1, 0).z};  // reached: within 3 m
    uint64_t rng = 1000 + seed;
    step(w, rng, at(10, 0), 5);
    if (w.wake_at > view().time) {
      ++idled;
      const double pause = w.wake_at - view().time;
      EXPECT_FALSE(w.spot);
      if (pause >= 30) {
        ++long_pauses;
        EXPECT_LT(pause, 45.0);
      }
    }
    if (seed < 200) {
      WalkerState far;
      far.spot = GroundPoint{at(1, 0).x, at(1, 0).z};
      uint64_t r2 = 1000 + seed;
      step(far, r2, at(36, 0), 5);
      far_idled += far.wake_at > view().time && !far.spot ? 1 : 0;
      WalkerState spotless;
      uint64_t r3 = 1000 + seed;
      step(spotless, r3, at(10, 0), 5);
      spotless_idled += spotless.wake_at > view().time ? 1 : 0;
      WalkerState swimmer;
      swimmer.spot = GroundPoint{shallows.x + 1, shallows.z};
      uint64_t r4 = 1000 + seed;
      walker::step(swimmer, moved(view(), view().time, shallows), r4, *world_, 1,
                   sim::Vec3{shallows.x + 10, shallows.y, shallows.z}, 5, 1, 0);
      swimmer_idled += swimmer.wake_at > view().time ? 1 : 0;
    }
  }
  EXPECT_NEAR(idled, SEEDS / 5, SEEDS / 50) << "one in five";
  EXPECT_NEAR(long_pauses, idled / 50, 8) << "two percent of the pauses last 30 to 45 s";
  EXPECT_EQ(far_idled, 0) << "a goal 35 m away or more";
  EXPECT_EQ(spotless_idled, 0) << "a bot without a spot never idles";
  EXPECT_EQ(swimmer_idled, 0) << "a swimmer never idles";
}

TEST_F(WalkerStep, APendingAnswerKeepsTheDestinationAndAsksAgainWithoutADraw) {
  // The course's walled pit: no way leads in, and the search that finds so runs over more than one call's slice.
  const sim::Vec3 goal{932, 18, 702};
  WalkerState w;
  uint64_t rng = 5;
  step(w, rng, goal, 1);
  ASSERT_TRUE(w.retry_goal) << "the first answer is Pending";
  const GroundPoint dest = *w.retry_goal;
  EXPECT_EQ(graph_->goals.back(), dest);
  for (int t = 1; t <= 6; ++t) {
    const size_t asked = graph_->goals.size();
    const uint64_t before = rng;
    const GroundPoint retried = *w.retry_goal;
    step(w, rng, goal, 1, t / 30.0);
    ASSERT_GT(graph_->goals.size(), asked);
    EXPECT_EQ(graph_->goals[asked], retried) << "the kept destination is asked first, step " << t;
    // Every further search of the step asked a destination drawn anew, two draws each.
    uint64_t replay = before;
    for (size_t i = asked + 1; i < graph_->goals.size(); ++i) {
      EXPECT_EQ(graph_->goals[i], walker::pick_spot(replay, 1, 1, 0, goal, 1, view().position, walker::facing(view())));
    }
    EXPECT_EQ(rng, replay) << "no draw for the kept destination, step " << t;
    if (!w.retry_goal) break;
  }
}

TEST_F(WalkerStep, FiveNoWayAnswersEndInTheStraightWalkToTheFifthDestination) {
  // Off the level's square no goal can be placed on the mesh: every search answers NoWay at once.
  const sim::Vec3 goal{-300, 0, -300};
  for (const uint8_t team_walk : {uint8_t{0}, uint8_t{1}}) {
    WalkerState w;
    w.team_walk = team_walk;
    uint64_t rng = 11, replay = 11;
    GroundPoint fifth{};
    for (int i = 0; i < 5; ++i) {
      fifth = walker::pick_spot(replay, 1, 1, 0, goal, 10, view().position, walker::facing(view()));
    }
    const uint64_t searches = graph_->searches, points = graph_->point_questions;
    const std::optional<GroundPoint> p = step(w, rng, goal, 10);
    EXPECT_EQ(graph_->searches - searches, 5u) << "team walk " << int(team_walk);
    ASSERT_TRUE(w.spot);
    EXPECT_EQ(*w.spot, fifth);
    ASSERT_EQ(w.way.size(), 1u);
    EXPECT_TRUE(std::isnan(w.way.front()[1]));
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, fifth);
    EXPECT_EQ(rng, replay) << "the five destinations' draws and no more";
    // In team walk the crossing march looks along the way 1 m at a time: at most 401 points, the first its own.
    EXPECT_EQ(graph_->point_questions - points, team_walk ? 403u : 0u) << "escape, march and its 401 samples";
  }
}

TEST_F(WalkerStep, TheFollowLoopKeepsPointsAtAnotherHeightAndTheLastPoint) {
  const sim::Vec3 o = view().position;
  const float feet = o.y - 1;
  struct Case {
    const char* what;
    std::vector<body::WorldPoint> way;
    GroundPoint answer;
  } cases[] = {
      {"1.5 m above the feet, 1 m away: kept", {{o.x + 1, feet + 1.5f, o.z}, {o.x + 20, NAN, o.z}}, {o.x + 1, o.z}},
      {"1.4 m above, 0.5 m away: passed", {{o.x + 0.5f, feet + 1.4f, o.z}, {o.x + 20, NAN, o.z}}, {o.x + 20, o.z}},
      {"the last point, 0.5 m away: kept", {{o.x + 0.5f, feet, o.z}}, {o.x + 0.5f, o.z}},
      {"2 m away: kept", {{o.x + 2, NAN, o.z}, {o.x + 20, NAN, o.z}}, {o.x + 2, o.z}},
  };
  for (const Case& c : cases) {
    WalkerState w;
    w.spot = GroundPoint{o.x + 20, o.z};
    w.way = c.way;
    uint64_t rng = 3;
    const std::optional<GroundPoint> p = step(w, rng, at(20, 0), 5);
    ASSERT_TRUE(p) << c.what;
    EXPECT_EQ(*p, c.answer) << c.what;
    EXPECT_EQ(rng, 3u) << "following draws nothing: " << c.what;
  }
}

TEST_F(WalkerStep, AnEscapeHintIsRecordedOnlyBeyondSixMetresFromTheStuckPoint) {
  const sim::Vec3 o = view().position;
  for (const float d : {5.9f, 6.1f}) {
    WalkerState w;
    w.stuck_point = GroundPoint{o.x - d, o.z};
    uint64_t rng = 21;
    step(w, rng, at(15, 0), 5);
    ASSERT_FALSE(w.way.empty()) << d;
    EXPECT_FALSE(w.stuck_point) << d;
    const auto hint = body::nearest_escape_hint(*world_, {o.x - d, o.z}, 0.5f);
    EXPECT_EQ(hint.has_value(), d > 6) << d;
    if (hint) {
      EXPECT_EQ(hint->escape, (GroundPoint{o.x, o.z}));
    }
  }
}

TEST_F(WalkerStep, TheThirteenthRecentHeadingEmptiesTheList) {
  WalkerState w;
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 0.5f;
    walker::remember_heading(w, {std::cos(a), std::sin(a)});
  }
  EXPECT_EQ(w.recent_headings.size(), 12u);
  EXPECT_TRUE(walker::recent(w, {1, 0}));
  EXPECT_FALSE(walker::recent(w, {std::cos(0.25f), std::sin(0.25f)})) << "cos 0.25 = 0.969 is not recent";
  walker::remember_heading(w, {0, 1});
  EXPECT_TRUE(w.recent_headings.empty());
}

TEST_F(WalkerStep, PickSpotsFourRingsAndItsEighthTry) {
  const sim::Vec3 g{500, 20, 500}, o{400, 21, 500}, toward{1, 0, 0}, away{-1, 0, 0};
  const float r = 20;
  struct Case {
    const char* what;
    uint8_t mode, stay, defend;
    float inner, outer;
  } cases[] = {
      {"mode and stay", 1, 1, 0, 0, 12},
      {"mode, not stay", 1, 0, 0, 25, 30},
      {"mode, not stay, defend", 1, 0, 1, 25, 30},
      {"defend without mode", 0, 0, 1, 0, 12},
  };
  for (const Case& c : cases) {
    for (uint64_t seed = 0; seed < 50; ++seed) {
      uint64_t rng = seed;
      const GroundPoint p = walker::pick_spot(rng, c.mode, c.stay, c.defend, g, r, o, toward);
      EXPECT_GE(flat(p, g), c.inner - 1e-3f) << c.what;
      EXPECT_LE(flat(p, g), c.outer + 1e-3f) << c.what;
      EXPECT_EQ(rng, seed + 2 * walker::STREAM_INCREMENT) << "the first try serves: " << c.what;
    }
  }
  // Neither mode nor defend: one draw chooses the ring.
  for (uint64_t seed = 0; seed < 50; ++seed) {
    uint64_t rng = seed, first = seed;
    const bool wide = walker::draw(first) >= 0.4f;
    const GroundPoint p = walker::pick_spot(rng, 0, 0, 0, g, r, o, toward);
    EXPECT_GE(flat(p, g), (wide ? 10 : 0) - 1e-3f);
    EXPECT_LE(flat(p, g), (wide ? 35 : 20) + 1e-3f);
  }
  // Looking away from the goal no point lies ahead; tight, every point lies within 3 m of the bot: the eighth try
  // is returned after sixteen draws.
  for (uint64_t seed = 0; seed < 20; ++seed) {
    uint64_t rng = seed;
    walker::pick_spot(rng, 1, 0, 0, g, r, o, away);
    EXPECT_EQ(rng, seed + 16 * walker::STREAM_INCREMENT);
    uint64_t tight = seed;
    const GroundPoint p = walker::pick_spot(tight, 1, 1, 0, o, 2, o, toward);
    EXPECT_EQ(tight, seed + 16 * walker::STREAM_INCREMENT);
    EXPECT_LE(flat(p, o), 1.2f + 1e-3f);
  }
}

TEST_F(WalkerStep, GoalsThatAreNotNumbersOrLieOffTheLevelAndALevelWithoutGraphStopNothing) {
  const std::pair<sim::Vec3, float> goals[] = {{{NAN, NAN, NAN}, 10}, {at(20, 0), NAN}, {{INFINITY, 0, -INFINITY}, 10},
                                               {{-1e30f, 0, 1e30f}, 10}, {{5000, 0, -5000}, 10}};
  for (const uint8_t team_walk : {uint8_t{0}, uint8_t{1}}) {
    for (const auto& [goal, radius] : goals) {
      WalkerState w;
      w.team_walk = team_walk;
      uint64_t rng = 9;
      for (int t = 0; t < 120; ++t) {
        const uint64_t searches = graph_->searches, islands = graph_->island_questions;
        const std::optional<GroundPoint> p = step(w, rng, goal, radius, t / 30.0 * 5);
        EXPECT_LE(graph_->searches - searches, 6u) << "five destinations and the march's one";
        EXPECT_LE(graph_->island_questions - islands, 32u * 6 + 48 + 2) << "heading search, open cells, goal";
        EXPECT_TRUE(!p || (std::isfinite((*p)[0]) && std::isfinite((*p)[1]))) << "never a point that is no number";
      }
    }
  }
  // A world whose mesh graph is none: every search is NoWay and nothing is asked of a graph.
  body::BodyWorld empty;
  empty.graph.get([] { return std::unique_ptr<body::PathGraph>(); });
  WalkerState w;
  uint64_t rng = 4;
  const sim::BotView v = view();
  const std::optional<GroundPoint> p = walker::step(w, v, rng, empty, 1, at(30, 0), 5, 1, 0);
  ASSERT_TRUE(p) << "the straight walk";
  EXPECT_EQ(w.way.size(), 1u);
}

// A team bot swimming off the mesh, halfway between the mainland and the island, whose way searches from the
// water fail: each heading he commits to points straight at his destination by the island's flag, never fanned
// round it (headings once chosen are recent, so a fan would turn him further off with every commit).
TEST_F(WalkerStep, ASwimmerOffTheMeshHeadsStraightForHisDestination) {
  const float water = static_cast<float>(sim_->level.world.water_level);
  const sim::Vec3 goal{1355, 19, 650};  // the island's flag
  WalkerState w;
  w.team_walk = 1;
  uint64_t rng = 8;
  int commits = 0;
  sim::Vec3 own{1217, water - 0.4f, 566};
  double now = view().time;
  for (int i = 0; i < 12; ++i) {
    const sim::BotView v = moved(view(), now, own);
    walker::step(w, v, rng, *world_, 1, goal, 1, 1, 0);
    if (w.way.empty() && w.hold_until > now) {
      ++commits;
      const float d = std::hypot(goal.x - own.x, goal.z - own.z);
      const float along = (w.heading[0] * (goal.x - own.x) + w.heading[1] * (goal.z - own.z)) / d;
      EXPECT_GT(along, std::cos(5.0f / 57.29578f)) << "commit " << commits << " at " << own.x << ", " << own.z;
      own = {own.x + 2 * w.heading[0], own.y, own.z + 2 * w.heading[1]};
    }
    w.way.clear();
    w.spot.reset();
    now += 3.5;
  }
  EXPECT_GE(commits, 6) << "the searches from the water failed and the swimmer chose headings";
}

// The walker takes the feet to lie 1 m below the view's position: so they do for a soldier standing on the ground.
TEST_F(WalkerStep, AStandingSoldiersViewPositionLiesOneMetreAboveTheGround) {
  for (size_t which : {size_t{0}, size_t{1}}) {
    const sim::BotView v = view(which);
    const float ground = body::ground_of(sim_->level, v.position.x, v.position.z);
    EXPECT_NEAR(v.position.y - ground, 1.0f, 0.3f) << "bot " << which;
  }
}

}  // namespace
