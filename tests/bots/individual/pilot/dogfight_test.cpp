// The dogfight on the demo's aircraft, flown along straight lines high over the level: the threat marks from
// behind, the lock's candidates and scores, its 1500 m and 25 m limits, the throttle below 55 m/s, a friend in
// the line of fire, the weave of a run home, the climb limit, and a threatened bomber by the combat area's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

using pilot::IN_FIRE;
using pilot::IN_THROTTLE;

const std::string_view PLANE = gamemaker::DEMO_PLANE;  // the Spitfire, with its guns
const std::string_view BOMBER = gamemaker::DEMO_TRANSPORT_PLANE;
const std::string_view HELI = gamemaker::DEMO_TRANSPORT_HELICOPTER;

struct Line {
  Craft craft;
  Vec3 end;       // where it is at the last tick
  Vec3 velocity;
};

float yaw_of(Vec3 v, float fallback = 0) {
  return std::hypot(v.x, v.z) > 0 ? std::atan2(v.x, v.z) * 180.0f / 3.14159265f : fallback;
}

// Flies everyone along straight lines for `ticks` ticks, so that each ends at its `end`; the bot dogfights.
void fly(PilotSim& ps, const Line& me, const std::vector<Line>& others, int ticks) {
  ps.flown.before = [](Flown& f, const sim::BotView&) {
    f.state.flying = true;  // as the take-off left it
    f.state.dogfight_allowed = true;
  };
  for (int i = 0; i < ticks; ++i) {
    const float back = static_cast<float>(ticks - 1 - i) / 30.0f;
    for (const Line& l : others) {
      ps.place(l.craft.vehicle, l.end - l.velocity * back, l.velocity, attitude(yaw_of(l.velocity)));
    }
    ps.place(me.craft.vehicle, me.end, me.velocity, attitude(yaw_of(me.velocity)));
    ps.tick();
  }
}

constexpr Vec3 HIGH{600, 600, 1200};  // far above the demo's ground

TEST(PilotDogfight, AnEnemyFlyingAtTheBotFromBehindIsMarked) {
  struct Case {
    float behind;  // [m]
    float speed;   // [m/s]
    float off;     // its heading off the line to the bot [deg]
    bool threat;
  };
  const std::vector<Case> cases{
      {650, 40, 0, true}, {700, 40, 0, false}, {650, 30, 0, false}, {650, 40, 36, false}, {650, 40, 34, true}};
  for (const Case& c : cases) {
    PilotSim ps;
    const auto me = ps.add(PLANE, HIGH, 0, sim::Side::One);
    const auto them = ps.add(PLANE, HIGH - Vec3{0, 0, c.behind}, 0, sim::Side::Two);
    ASSERT_TRUE(me && them);
    const float k = 3.14159265f / 180.0f;
    const Vec3 v{c.speed * std::sin(c.off * k), 0, c.speed * std::cos(c.off * k)};
    fly(ps, Line{*me, HIGH, {0, 0, 60}}, {Line{*them, HIGH - Vec3{0, 0, c.behind}, v}}, 8);
    const std::vector<pilot::AirTrack>& tracks = ps.flown.state.dogfight.tracks;
    ASSERT_EQ(tracks.size(), 1u) << c.behind;
    EXPECT_EQ(tracks[0].threat, c.threat) << c.behind << " " << c.speed << " " << c.off;
    const Vec3 e = tracks[0].velocity - v;
    EXPECT_NEAR(std::sqrt(base::dot(e, e)), 0.0f, 1e-2f);
  }
}

// A lock on an aircraft 300 m away and 30 degrees off the nose, out of the sights: once a mark behind has lasted
// more than half a second it is the threat, and the lock passes to it.
TEST(PilotDogfight, AMarkBecomesTheThreatAfterHalfASecondAndTakesTheLock) {
  PilotSim ps;
  const Vec3 aside = HIGH + Vec3{150, 0, 259.8f};
  const auto me = ps.add(PLANE, HIGH, 0, sim::Side::One);
  const auto behind = ps.add(PLANE, HIGH - Vec3{0, 0, 400}, 0, sim::Side::Two);
  const auto off = ps.add(PLANE, aside, 0, sim::Side::Two);
  ASSERT_TRUE(me && behind && off);
  const Line mine{*me, HIGH, {0, 0, 60}};
  Line chaser{*behind, HIGH - Vec3{0, 0, 400}, {0, 0, 50}};
  const Line other{*off, aside, {}};
  fly(ps, mine, {chaser, other}, 8);
  ASSERT_TRUE(ps.flown.state.dogfight.tracks.at(0).threat);
  const double marked = ps.flown.state.dogfight.tracks[0].threat_since;
  ASSERT_TRUE(ps.flown.state.lock.present);
  EXPECT_EQ(ps.flown.state.lock.player, off->player) << "the best score while there is no threat";
  while (ps.flown.time - marked <= 0.5) {
    EXPECT_EQ(ps.flown.state.lock.player, off->player);
    chaser.end = chaser.end + chaser.velocity * (1.0f / 30);
    fly(ps, mine, {chaser, other}, 1);
  }
  ASSERT_TRUE(ps.flown.state.lock.present);
  EXPECT_EQ(ps.flown.state.lock.player, behind->player) << "the threat takes the lock";
}

TEST(PilotDogfight, ASlowAircraftScoresFourHundredWorseAndAnAvoidedPlayerSixHundred) {
  for (bool avoid : {false, true}) {
    PilotSim ps;
    const auto me = ps.add(PLANE, HIGH, 0, sim::Side::One);
    const auto heli = ps.add(HELI, HIGH + Vec3{0, 0, 300}, 0, sim::Side::Two);   // 300 + 400
    const auto fast = ps.add(PLANE, HIGH + Vec3{0, 0, 650}, 0, sim::Side::Two);  // 650
    ASSERT_TRUE(me && heli && fast);
    if (avoid) ps.flown.state.dogfight_block[2] = fast->player.value;  // as the moves step copies it
    fly(ps, Line{*me, HIGH, {0, 0, 60}},
        {Line{*heli, HIGH + Vec3{0, 0, 300}, {}}, Line{*fast, HIGH + Vec3{0, 0, 650}, {}}}, 2);
    ASSERT_TRUE(ps.flown.state.lock.present);
    EXPECT_EQ(ps.flown.state.lock.player, avoid ? heli->player : fast->player);
  }
}

TEST(PilotDogfight, TheLockHoldsTo1499mAndDropsAt1500m) {
  PilotSim ps;
  const auto me = ps.add(PLANE, HIGH - Vec3{0, 0, 800}, 0, sim::Side::One);
  const auto them = ps.add(PLANE, HIGH, 0, sim::Side::Two);
  ASSERT_TRUE(me && them);
  const Vec3 p = HIGH - Vec3{0, 0, 800};
  const Line mine{*me, p, {0, 0, 60}};
  fly(ps, mine, {Line{*them, p + Vec3{0, 0, 880}, {0, 0, 45}}}, 2);
  ASSERT_TRUE(ps.flown.state.lock.present);
  bool at_1499 = false;
  for (int i = 1; i < 30 * 20; ++i) {
    const float d = 880 + 1.5f * static_cast<float>(i);
    fly(ps, mine, {Line{*them, p + Vec3{0, 0, d}, {0, 0, 45}}}, 1);
    if (d < 1500) {
      ASSERT_TRUE(ps.flown.state.lock.present) << d;
      at_1499 = at_1499 || d >= 1499;
    } else {
      EXPECT_TRUE(at_1499);
      EXPECT_FALSE(ps.flown.state.lock.present) << d;
      break;
    }
  }
}

// The demo's combat area is the level's square, 2048 m on a side. A target flying out of it east at 45 m/s, the bot
// 600 m behind it (beyond the guns' range, so that they do not empty the magazine): the lock holds while the
// target is over the area and drops once it has left, and the dogfight then flies nothing; none is taken on an
// aircraft already outside.
TEST(PilotDogfight, AChaseEndsWhereItsTargetLeavesTheCombatArea) {
  const float edge = 2048;
  const Vec3 start{edge - 300, 600, 1200};
  const Vec3 behind{600, 0, 0};
  PilotSim ps;
  const auto me = ps.add(PLANE, start - behind, 90, sim::Side::One);
  const auto them = ps.add(PLANE, start, 90, sim::Side::Two);
  ASSERT_TRUE(me && them);
  const Line mine{*me, start - behind, {60, 0, 0}};
  fly(ps, mine, {Line{*them, start, {45, 0, 0}}}, 2);
  ASSERT_TRUE(ps.flown.state.lock.present) << "over the area";
  bool held_to_edge = false;
  for (int i = 1; i < 30 * 15; ++i) {
    const Vec3 at = start + Vec3{1.5f * static_cast<float>(i), 0, 0};
    fly(ps, mine, {Line{*them, at, {45, 0, 0}}}, 1);
    // The lock reads the track's position predicted from its last sighting, a tick's flight ahead at most.
    if (at.x + 1.5f < edge) {
      ASSERT_TRUE(ps.flown.state.lock.present) << at.x;
      held_to_edge = held_to_edge || at.x + 3 >= edge;
    } else if (at.x > edge) {
      EXPECT_TRUE(held_to_edge);
      EXPECT_FALSE(ps.flown.state.lock.present) << at.x;
      EXPECT_EQ(ps.count(IN_THROTTLE), 1u) << "the body flies on by its own plan, with its own throttle";
      EXPECT_EQ(ps.input(IN_THROTTLE), 1.0f);
      break;
    }
  }
  for (const float x : {edge - 100, edge + 100}) {
    PilotSim fresh;
    const Vec3 at{x, 600, 1200};
    const auto mine2 = fresh.add(PLANE, at - behind, 90, sim::Side::One);
    const auto theirs = fresh.add(PLANE, at, 90, sim::Side::Two);
    ASSERT_TRUE(mine2 && theirs);
    fly(fresh, Line{*mine2, at - behind, {60, 0, 0}}, {Line{*theirs, at, {45, 0, 0}}}, 2);
    EXPECT_EQ(fresh.flown.state.lock.present, x < edge) << x;
  }
}

TEST(PilotDogfight, NoLockOnATargetAtOrBelow25mOverTheGround) {
  for (float over : {25.0f, 26.0f}) {
    PilotSim ps;
    const Vec3 at{600, 0, 1200};
    const float g = ps.ground(at.x, at.z + 500);
    const auto me = ps.add(PLANE, at + Vec3{0, g + 100, 0}, 0, sim::Side::One);
    const auto them = ps.add(HELI, at + Vec3{0, g + over, 500}, 0, sim::Side::Two);
    ASSERT_TRUE(me && them);
    fly(ps, Line{*me, at + Vec3{0, g + 100, 0}, {0, 0, 60}}, {Line{*them, at + Vec3{0, g + over, 500}, {}}}, 2);
    EXPECT_EQ(ps.flown.state.lock.present, over > 25) << over;
  }
}

TEST(PilotDogfight, BelowFiftyFiveTheThrottleIsFull) {
  for (float speed : {60.0f, 50.0f}) {
    PilotSim ps;
    const auto me = ps.add(PLANE, HIGH, 0, sim::Side::One);
    const auto them = ps.add(PLANE, HIGH + Vec3{0, 0, 100}, 0, sim::Side::Two);
    ASSERT_TRUE(me && them);
    fly(ps, Line{*me, HIGH, {0, 0, speed}}, {Line{*them, HIGH + Vec3{0, 0, 100}, {0, 0, speed}}}, 6);
    ASSERT_TRUE(ps.flown.state.lock.present);
    EXPECT_EQ(ps.count(IN_THROTTLE), 1u) << "the dogfight's throttle replaces the body's";
    EXPECT_EQ(ps.input(IN_THROTTLE), speed < 55 ? 1.0f : 0.0f) << "100 m behind at the same speed: 0.5 - 0.5";
  }
}

TEST(PilotDogfight, AFriendInTheLineOfFireSilencesTheGun) {
  for (bool friend_between : {false, true}) {
    PilotSim ps;
    const auto me = ps.add(PLANE, HIGH, 0, sim::Side::One);
    const auto them = ps.add(PLANE, HIGH + Vec3{0, 0, 300}, 0, sim::Side::Two);
    const auto mate = ps.add(BOMBER, HIGH + Vec3{0, 0, 150}, 0, sim::Side::One);
    ASSERT_TRUE(me && them && mate);
    ps.flown.combat.aim_spread = 0;  // a perfect aim
    std::vector<Line> others{Line{*them, HIGH + Vec3{0, 0, 300}, {0, 0, 60}}};
    others.push_back(Line{*mate, friend_between ? HIGH + Vec3{0, 0, 150} : HIGH + Vec3{300, 0, 150}, {0, 0, 60}});
    size_t shots = 0;
    for (int i = 0; i < 30; ++i) {
      fly(ps, Line{*me, HIGH, {0, 0, 60}}, others, 1);
      shots += ps.count(IN_FIRE);
    }
    ASSERT_TRUE(ps.flown.state.lock.present);
    EXPECT_EQ(shots > 0, !friend_between);
  }
}

TEST(PilotDogfight, TheRunHomeWeavesEveryTwoAndAHalfSeconds) {
  EXPECT_EQ(pilot::weave(4.9), -0.45f);
  EXPECT_EQ(pilot::weave(5.0), 0.45f);
  EXPECT_EQ(pilot::weave(0.0), 0.45f);
  EXPECT_EQ(pilot::weave(2.5), -0.45f);
}

TEST(PilotDogfight, NoClimbAtOrBelow65ms) {
  struct Case {
    float speed;
    float y_in;
    float y_out;
  };
  const float tan10 = std::tan(10.0f * 3.14159265f / 180.0f);
  for (const Case c : {Case{65, 0.5f, 0}, Case{40, 0.5f, 0}, Case{75, 0.5f, tan10}, Case{75, 0.1f, 0.1f},
                       Case{60, -0.2f, -0.2f}}) {
    Vec3 d{0, c.y_in, 1};
    const bool changed = pilot::climb_limit(d, c.speed);
    EXPECT_NEAR(d.y, c.y_out, 1e-6f) << c.speed;
    EXPECT_EQ(changed, c.y_out != c.y_in) << c.speed;
  }
}

}  // namespace
}  // namespace pilot_test

namespace pilot_test {
namespace {

// The bomber (its gun does not count while it carries bombs) flies west along the combat area's south edge, 250 m
// inside it, over its side's base, with an enemy plane closing on its tail from the edge's side. With its home that
// near, it would break toward the threat's side, out over the edge; instead it runs from the threat back toward
// the area's middle, and the 12 s that follow keep it inside.
TEST(PilotDogfight, AThreatenedPlaneByTheEdgeRunsBackIntoTheCombatArea) {
  for (const float side : {-20.0f, 20.0f}) {  // the threat on the edge's side, and on the other
    SCOPED_TRACE(side);
    PilotSim ps;
    const Vec3 at{450, 600, 250};
    const Vec3 v{-80, 0, 0};
    ASSERT_TRUE(ps.board(BOMBER, at));
    const Craft me{ps.bot, ps.vehicle};
    ASSERT_TRUE(ps.board(PLANE, at + Vec3{400, 0, side}, 0, sim::Side::Two));
    const Line threat{Craft{ps.enemy, ps.enemy_vehicle}, at + Vec3{300, 0, side}, {-95, 0, 0}};
    fly(ps, Line{me, at, v}, {threat}, 30);
    ASSERT_FALSE(ps.flown.state.dogfight.tracks.empty());
    ASSERT_TRUE(ps.flown.state.dogfight.tracks[0].threat) << "marked";
    float out = 0;  // the farthest past the west or the south edge
    for (int i = 0; i < 12 * 30; ++i) {
      const float s = static_cast<float>(i + 1) / 30.0f;
      ps.place(threat.craft.vehicle, threat.end + threat.velocity * s, threat.velocity,
               attitude(yaw_of(threat.velocity)));
      ps.tick();
      const Vec3 p = ps.mover(me.vehicle).body.position;
      out = std::max({out, -p.x, -p.z});
    }
    EXPECT_EQ(out, 0.0f) << "it kept inside the area";
  }
}

}  // namespace
}  // namespace pilot_test
