// Gears through the whole tick: a soldier gets into a demo vehicle by the use key and holds the throttle, and its
// engine shifts up to its last gear and never past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <variant>
#include <vector>

#include "game/entry/entry.h"
#include "gamemaker/demo_vehicles.h"
#include "physics/anim/soldier_motion.h"
#include "physics/craft_step.h"
#include "sim/create/object_factory.h"
#include "support/soldier_demo.h"

namespace sim {
namespace {

// Each case calls start() again, creates the vehicle 2.5 m from the soldier, presses use until he
// is seated, then holds full throttle for 300 ticks and reads the state of the first engine among
// the vehicle's parts after each one.
class VehicleGears : public testing::SoldierOnDemoGround {};

TEST_F(VehicleGears, AHeldThrottleShiftsUpToTheLastGearAndNeverPastIt) {
  struct Case {
    std::string_view vehicle;
    int gears;  // its engine's "numberOfGears"
  };
  const Case cases[] = {{gamemaker::DEMO_JEEP, 4}, {gamemaker::DEMO_TANK, 3}};
  for (const Case& c : cases) {
    start();
    const auto made = create::create_object(*sim_, c.vehicle, body().position + Vec3{2.5f, 0, 0}, IDENTITY3);
    ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made)) << c.vehicle;
    const ObjectRow vehicle = std::get<ObjectRow>(*made);
    // The input alternates between 1 and 0, which makes up to 30 separate presses in 60 ticks; the
    // loop ends as soon as he is seated.
    for (int t = 0; t < 60 && !object().in_vehicle; ++t) tick({{entry::INPUT_USE, t % 2 == 0 ? 1.0f : 0.0f}});
    ASSERT_TRUE(object().in_vehicle) << c.vehicle << ": he got in";
    const std::vector<CraftPart>& parts = sim_->control_objects[vehicle].mover.craft.parts;
    const auto first_engine = std::find_if(parts.begin(), parts.end(), [](const CraftPart& p) { return engine_of(p); });
    ASSERT_NE(first_engine, parts.end()) << c.vehicle;
    const size_t index = static_cast<size_t>(first_engine - parts.begin());
    // Looks the part up again by row and index at each call, so no reference into the tables is
    // held across a tick.
    const auto engine = [&]() -> const EnginePart& {
      return *engine_of(sim_->control_objects[vehicle].mover.craft.parts[index]);
    };
    ASSERT_EQ(engine().number_of_gears, c.gears) << c.vehicle;
    int highest = 0, ticks_in_last = 0;
    for (int t = 0; t < 300; ++t) {
      tick({{anim::INPUT_THROTTLE, 1}});
      highest = std::max(highest, engine().state.gear);
      if (engine().state.gear == c.gears) ++ticks_in_last;
    }
    EXPECT_EQ(highest, c.gears) << c.vehicle;
    // More than 200 of 300 ticks leaves at most 99 for the lower gears.
    EXPECT_GT(ticks_in_last, 200) << c.vehicle << ": it stays in its last gear";
    // Output above gear_up shows that the gear count holds the engine back, not a lack of demand.
    EXPECT_GT(engine().state.output, engine().gear_up) << c.vehicle << ": still asking for a higher gear";
  }
}

}  // namespace
}  // namespace sim
