// The bomb release of the demo's dive bomber on a pass: the predicted miss shrinks to 30 m and grows to 33 m, and
// the bombs go then (the best miss was under 50 m), unless a friendly player stands within 40 m of the impact. The
// Stuka's pilot, level or diving at a tank, lets his bomb go where it then falls onto the tank.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>

#include "gamemaker/demo_vehicles.h"

#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

using pilot::IN_ALT_FIRE;

TEST(PilotBombs, TheBombsGoWhenTheMissGrowsPastItsBestUnlessAFriendIsNear) {
  for (bool friendly : {false, true}) {
    PilotSim ps;
    const Vec3 t{700, 0, 1000};
    const float ty = ps.ground(t.x, t.z);
    const Vec3 target{t.x, ty, t.z};
    const float y = ty + 200;
    ASSERT_TRUE(ps.board(gamemaker::DEMO_BOMBER, {t.x, y, t.z - 700}));
    std::optional<Craft> mate;
    if (friendly) {
      mate = ps.add(gamemaker::DEMO_TRANSPORT_PLANE, {t.x + 33, ty + 300, t.z}, 0, sim::Side::One);
      ASSERT_TRUE(mate);
    }
    ps.flown.before = [target](Flown& f, const sim::BotView&) {
      f.state.flying = true;
      if (!f.state.order) f.state.order = pilot::FlightOrder{.plan = pilot::PlanPass{.target = target}, .goal = target};
    };
    // The fall from 200 m at 60 m/s level: the impact lies 60 × F ahead.
    const float fall = std::sqrt(29.46f * 200) / 14.73f;
    const Vec3 v{0, 0, 60};
    ps.place({t.x, y, t.z - 700}, v, attitude(0));
    ps.tick();
    ASSERT_EQ(ps.flown.seat->alt_fire, 1) << "bombs: an alternate weapon without speed";
    ASSERT_EQ(ps.flown.state.pass.leg, pilot::PassTag::In);
    std::vector<size_t> released;
    for (float miss : {40.0f, 35.0f, 30.0f, 33.0f}) {
      if (mate) ps.place(mate->vehicle, {t.x + 33, ty + 1, t.z}, {}, attitude(0));
      ps.place({t.x + miss, y, t.z - 60 * fall}, v, attitude(0));
      ps.tick();
      ASSERT_EQ(ps.flown.state.pass.leg, pilot::PassTag::In) << miss;
      released.push_back(ps.count(IN_ALT_FIRE));
    }
    const std::vector<size_t> expected{0, 0, 0, friendly ? 0u : 1u};
    EXPECT_EQ(released, expected) << friendly;
    EXPECT_NEAR(ps.flown.state.pass.best_miss, 30.0f, 0.05f);
  }
}

// The first bomb of that name to fly: its row, and its last place in flight.
struct FirstBomb {
  std::optional<sim::ProjectileRow> row;
  std::optional<Vec3> last;
};

void note_bomb(const sim::Sim& s, std::string_view bomb, FirstBomb& b) {
  for (uint64_t r = 0; r < s.projectiles.size() && !b.row; ++r) {
    const sim::ProjectileRow row(r);
    if (!s.projectiles.contains(row)) continue;
    const sim::Projectile& p = s.projectiles[row];
    if (!p.ended_at && p.projectile_template && p.projectile_template->name == bomb) b.row = row;
  }
  if (!b.row || !s.projectiles.contains(*b.row)) return;
  const sim::Projectile& p = s.projectiles[*b.row];
  if (!p.ended_at) b.last = p.position;
}

// The Stuka flies a straight line at 70 m/s, level or diving, that passes 200 m over the point from which a bomb
// falls onto the enemy's tank; its pilot has no pass order, so he lets a bomb go once it would land within 25 m of
// the tank. Its fall is counted from the dive's own sink: the bomb bursts within 25 m of the tank. Counted with the
// sink the wrong way round, a diving plane let its bombs go hundreds of metres early and they fell short.
TEST(PilotBombs, TheStukaLetsItsBombGoWhereItFallsOntoTheTankLevelOrDiving) {
  for (float dive_deg : {0.0f, 20.0f, 40.0f}) {
    SCOPED_TRACE(dive_deg);
    PilotSim ps;
    const Vec3 t{900, 0, 1000};
    const Vec3 tank{t.x, ps.ground(t.x, t.z) + 1, t.z};
    ASSERT_TRUE(ps.board(gamemaker::DEMO_TANK, tank, 0, sim::Side::Two));
    ps.rest[ps.enemy.value].body = Body::Held;  // the tank stands
    const float k = 3.14159265f / 180.0f;
    const Vec3 v{0, -70 * std::sin(dive_deg * k), 70 * std::cos(dive_deg * k)};
    const float over = 200;  // the height of the release over the tank
    const float fall = (v.y + std::sqrt(v.y * v.y + 2 * 14.73f * over)) / 14.73f;
    const Vec3 release{t.x, tank.y + over, t.z - v.z * fall};
    const Vec3 start = release - v * 4.0f;
    ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, start));
    ps.flown.before = [](Flown& f, const sim::BotView&) { f.state.flying = true; };
    std::optional<float> released_at;  // seconds from the start
    for (int i = 0; i < 8 * 30 && !released_at; ++i) {
      const float s = static_cast<float>(i) / 30.0f;
      ps.place(ps.enemy_vehicle, tank, {}, attitude(0));
      ps.place(start + v * s, v, attitude(0, -dive_deg));
      ps.tick();
      ASSERT_EQ(ps.flown.seat->alt_fire, 1) << "the Stuka's pilot drops bombs";
      if (ps.count(IN_ALT_FIRE) > 0) released_at = s;
    }
    ASSERT_TRUE(released_at) << "the bomb went";
    FirstBomb bomb;
    note_bomb(ps.sim, "Stuka_BombShell", bomb);
    for (int i = 0; i < 20 * 30; ++i) {
      ps.place(ps.enemy_vehicle, tank, {}, attitude(0));
      ps.tick();
      note_bomb(ps.sim, "Stuka_BombShell", bomb);
    }
    ASSERT_TRUE(bomb.last) << "a bomb flew";
    EXPECT_LT(std::hypot(bomb.last->x - tank.x, bomb.last->z - tank.z), 25.0f) << "it burst by the tank";
    EXPECT_LT(bomb.last->y - tank.y, 10.0f) << "on the ground";
  }
}

}  // namespace
}  // namespace pilot_test
