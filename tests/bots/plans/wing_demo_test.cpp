// The air wing's aircraft test on the demo game's own vehicles at the start of a conquest round: the dive bomber
// standing at base 1 is offered (with the airfields' planes), the three-seat transport helicopter is left for the squads' trips, and no ground
// vehicle or boat is ever offered. The level's view answers the ground from its terrain and water.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bots/plans/wing.h"
#include "game/round_start.h"
#include "gamemaker/level_transports.h"
#include "physics/craft_drive.h"
#include "sim/sim.h"
#include "support/demo_game_suite.h"
#include "support/level_world_view.h"

namespace {

using bots::VehicleKind;
using bots::VehicleRecord;

class WingDemo : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
    const testing_support::LevelView world(*level_);
    std::vector<craft::PartPose> poses;
    for (const sim::ControlObject& o : sim_->control_objects) {
      if (o.seats.empty() || o.soldier_anim || o.removed) continue;
      VehicleRecord v{.row = o.own_row.value, .seat_count = o.seats.size(), .position = o.mover.body.position,
                      .owner = static_cast<int32_t>(o.team), .health = 1, .size = o.mover.radius,
                      .kind = craft::vehicle_class(o, poses)};
      if (o.armour && o.armour->max_hit_points > 0) v.health = o.armour->hit_points / o.armour->max_hit_points;
      for (uint64_t s = 0; s < o.occupants.size(); ++s)
        if (!o.occupants[s]) v.open_seats.push_back(s);
      v.seats = v.open_seats.size();
      const float ground = world.ground(v.position.x, v.position.z);
      v.on_water = ground == -bots::MAX_FLOAT || ground <= world.water_level() ? 1 : 0;
      vehicles_.push_back(v);
      names_.push_back(o.template_name);
    }
  }
  std::optional<uint64_t> row_of(std::string_view name) const {
    for (size_t i = 0; i < vehicles_.size(); ++i)
      if (names_[i] == name) return vehicles_[i].row;
    return std::nullopt;
  }
  std::vector<uint64_t> offered(const std::set<uint64_t>& trips, const std::set<uint64_t>& rides,
                                const team::Claims& pilots) const {
    std::vector<const VehicleRecord*> out;
    think::wing_candidates(vehicles_, testing_support::LevelView(*level_), trips, rides, pilots, out);
    std::vector<uint64_t> rows;
    for (const VehicleRecord* v : out) rows.push_back(v->row);
    return rows;
  }

  std::unique_ptr<sim::Level> level_;
  std::optional<sim::Sim> sim_;
  std::vector<VehicleRecord> vehicles_;
  std::vector<std::string> names_;
};

TEST_F(WingDemo, TheDiveBomberIsOfferedAndTheTransportHelicopterIsNot) {
  const auto plane = row_of(gamemaker::DEMO_TRANSPORT_PLANE);
  const auto heli = row_of(gamemaker::DEMO_TRANSPORT_HELICOPTER);
  ASSERT_TRUE(plane && heli);
  const std::vector<uint64_t> rows = offered({}, {}, {});
  EXPECT_NE(std::ranges::find(rows, *plane), rows.end());
  for (const uint64_t row : rows) {  // the airfields' planes beside it, never a helicopter or a ground vehicle
    const auto v = std::ranges::find(vehicles_, row, &VehicleRecord::row);
    ASSERT_NE(v, vehicles_.end());
    EXPECT_EQ(v->kind, bots::VehicleKind::Plane) << row;
  }
}

bool holds(const std::vector<uint64_t>& rows, uint64_t row) { return std::ranges::find(rows, row) != rows.end(); }

TEST_F(WingDemo, ThePlaneIsNotOfferedWhileATripARideOrAPilotHoldsIt) {
  const uint64_t plane = row_of(gamemaker::DEMO_TRANSPORT_PLANE).value_or(0);
  EXPECT_FALSE(holds(offered({plane}, {}, {}), plane));
  EXPECT_FALSE(holds(offered({}, {plane}, {}), plane));
  EXPECT_FALSE(holds(offered({}, {}, {{plane, {.id = 3, .time = 40}}}), plane));
}

}  // namespace
