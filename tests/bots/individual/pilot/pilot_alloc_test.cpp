// A flying bot's step allocates nothing once its lists have their room: the plane in its flight and its dogfight,
// and the helicopter.
#include <gtest/gtest.h>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"
#include "support/counting_new.h"

namespace pilot_test {
namespace {

// Bodies that the controller runs are measured through the hooks around them: `before` zeroes and
// starts the allocation counter, `after` stops it and adds to `counted`. Inside that window lie
// the player views and the pilot body, while the fixture's copying of inputs and the rest of the
// tick stay outside. The enemy's controller has its own record without hooks, so its work is not
// counted.
TEST(PilotAllocations, AFlyingBotsStepAllocatesNothing) {
  struct Case {
    Body body;
    std::string_view name;
    bool dogfight;
  };
  for (const Case c : {Case{Body::Fly, gamemaker::DEMO_PLANE, false}, Case{Body::Fly, gamemaker::DEMO_PLANE, true},
                       Case{Body::Helicopter, gamemaker::DEMO_TRANSPORT_HELICOPTER, false}}) {
    PilotSim ps;
    ps.flown.body = c.body;
    const Vec3 high{600, 600, 1200};
    const auto me = ps.add(c.name, high, 0, sim::Side::One);
    const auto them = ps.add(gamemaker::DEMO_PLANE, high + Vec3{0, 0, 300}, 0, sim::Side::Two);
    ASSERT_TRUE(me && them);
    uint64_t counted = 0;
    bool count = false;
    ps.flown.before = [&](Flown& f, const sim::BotView&) {
      f.state.flying = true;
      f.state.dogfight_allowed = c.dogfight;
      if (count) {
        counting_new::allocations = 0;
        counting_new::counting = true;
      }
    };
    ps.flown.after = [&](Flown&) {
      counting_new::counting = false;
      if (count) counted += counting_new::allocations;
    };
    for (int i = 0; i < 120; ++i) {
      // The first 60 ticks, 2 s at 30 ticks a second, let the lists grow; the last 60 must add
      // nothing.
      count = i >= 60;
      const float t = static_cast<float>(i) / 30.0f;
      ps.place(me->vehicle, high + Vec3{0, 0, 60 * t}, {0, 0, 60}, attitude(0));
      ps.place(them->vehicle, high + Vec3{0, 0, 300 + 60 * t}, {0, 0, 60}, attitude(0));
      ps.tick();
    }
    EXPECT_EQ(counted, 0u) << c.name << " " << c.dogfight;
  }
}

}  // namespace
}  // namespace pilot_test
