// The bomb release of the demo's dive bomber on a pass: the predicted miss shrinks to 30 m and grows to 33 m, and
// the bombs go then (the best miss was under 50 m), unless a friendly player stands within 40 m of the impact.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace pilot_test
