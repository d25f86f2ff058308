// The contact pass's rules as tables (the merge of pushes, the soldiers' separation, the grip's empty
// accumulator), the obstacle grid's broad phase against the linear scan on the demo level, the bots' vehicle
// classes of the demo vehicles, and through sim::tick a dropped vehicle that comes to rest on the ground and
// 10,000 ticks of random bodies that stay finite.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <span>
#include <string>
#include <random>
#include <vector>
#include <variant>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_contacts.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_house.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/scripts_writer.h"
#include "physics/contact_pass.h"
#include "physics/craft_drive.h"
#include "replica/capture.h"
#include "sim/create/object_factory.h"
#include "sim/level_slots.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacles.h"
#include "support/demo_game_suite.h"

namespace {

using sim::ObjectRow;
using sim::Vec3;

TEST(ContactRules, PushesAlongOneAxisMergeByTheirSigns) {
  struct Case {
    float stored, candidate, merged;
  };
  const Case cases[] = {
      {0, 0.3f, 0.3f},     {0, -0.3f, -0.3f},  // an empty component takes the candidate
      {0.2f, 0.5f, 0.5f},  {0.5f, 0.2f, 0.5f}, {-0.2f, -0.5f, -0.5f},  // the same way: the larger stays
      {0.5f, -0.2f, 0.3f}, {-0.5f, 0.2f, -0.3f},  // opposite ways add
      {0.5f, 0, 0.5f},  // a zero candidate counts as opposite: it adds nothing
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(contact::merge(c.stored, c.candidate), c.merged) << c.stored << " " << c.candidate;
}

TEST(ContactRules, SoldiersAreSeparatedOnlyWhenCloseInBothHeightAndDistance) {
  struct Case {
    const char* what;
    Vec3 a, b;
    bool moved;
  };
  // The limits are strict, so a distance of exactly 1 m is left alone. Bodies on one vertical line
  // are parted only when their heights are equal too; with half a metre between them in height
  // they stay where they are.
  const Case cases[] = {
      {"the same point: apart along z", {5, 0, 5}, {5, 0, 5}, true},
      {"one vertical line, different heights", {5, 0, 5}, {5, 0.5f, 5}, false},
      {"1.9 m apart in height", {5, 0, 5}, {5.1f, 1.9f, 5}, false},
      {"exactly 1 m apart", {5, 0, 5}, {6, 0, 5}, false},
      {"half a metre apart", {5, 0, 5}, {5.5f, 0, 5}, true},
  };
  for (const Case& c : cases) {
    sim::BodyState a{.position = c.a}, b{.position = c.b};
    contact::separate_soldiers(a, b);
    // Movement of either body counts as separation. The height must stay untouched in every case,
    // because the push is horizontal only.
    EXPECT_EQ(a.position != c.a || b.position != c.b, c.moved) << c.what;
    EXPECT_EQ(a.position.y, c.a.y) << c.what;
    EXPECT_EQ(b.position.y, c.b.y) << c.what;
  }
  // Two bodies at one point have no direction between them, so a fixed one is used: a goes towards
  // smaller z and b towards larger z, while x is kept.
  sim::BodyState a{.position = {5, 0, 5}}, b{.position = {5, 0, 5}};
  contact::separate_soldiers(a, b);
  EXPECT_EQ(a.position.x, 5.0f);
  EXPECT_LT(a.position.z, 5.0f);
  EXPECT_GT(b.position.z, 5.0f);
}

TEST(ContactRules, AnEmptyAccumulatorClearsTheGripStateAndAddsNothing) {
  sim::MoverPart part;
  // Two bits are set beforehand so that the test can tell a full clear from one that drops only
  // the sticking bit 0x80. Nothing was accumulated, so even with gravity passed in, the body must
  // get no acceleration and no count.
  part.grip_state = 0x81;
  sim::BodyState body;
  const contact::GripResult g = contact::grip(part, body, contact::GRAVITY, std::nullopt);
  EXPECT_FALSE(g.hit);
  EXPECT_EQ(part.grip_state, 0);
  EXPECT_EQ(body.contact_accel, Vec3{});
  EXPECT_EQ(body.grip_count, 0.0f);
}

TEST(ContactRules, GripLimitsShrinkWithTheFifthPowerOfTheSoldiersSlope) {
  // A soldier part sliding sideways on a 45° slope: the sliding limit is n.y⁵ of the level ground's.
  const auto slide = [](Vec3 n) {
    sim::MoverPart part;
    part.soldier_body = true;
    // A slide of 10 is far beyond what a grip can cancel in one tick, so the result is the sliding
    // limit itself. With a small slide the part would stick, and the slope would not show.
    contact::accumulate(part.contact, part.grip_state, {}, {10, 0, 0}, n, 0, {}, {}, 1, {});
    part.contact.best_normal = n;
    sim::BodyState body;
    contact::grip(part, body, 0, std::nullopt);
    return std::sqrt(dot(body.contact_accel, body.contact_accel));
  };
  const float level = slide({0, 1, 0});
  const float slope = slide({0, 0.70710677f, 0.70710677f});
  // On level ground n.y is 1. On the 45° slope it is about 0.7071, whose fifth power is about
  // 0.177, so the soldier keeps less than a fifth of the grip. Taking the ratio keeps the friction
  // and gravity constants out of the test.
  EXPECT_NEAR(slope / level, std::pow(0.70710677f, 5.0f), 1e-4);
}

// Loads the demo level and starts a round for each test. Members are destroyed in reverse order,
// so the simulation goes before the level it was created from; keep level_ declared first.
class ContactDemo : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use the
    // level and the simulation without checking them again.
    ASSERT_TRUE(level_);
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
  }
  sim::Sim& sim() { return *sim_; }
  // Creates an unrotated object and returns its row. The check is an EXPECT because the ASSERT
  // macros return without a value and cannot be used in a function that returns one.
  ObjectRow make(std::string_view name, Vec3 at) {
    const auto made = create::create_object(sim(), name, at, sim::IDENTITY3);
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made)) << name;
    return std::get<ObjectRow>(*made);
  }
  std::unique_ptr<sim::Level> level_;
  std::optional<sim::Sim> sim_;
};

TEST_F(ContactDemo, TheGridBroadPhaseGivesTheLinearScansCandidatesInOrder) {
  const auto statics = sim::static_obstacles(*level_);
  const auto grid = sim::obstacle_grid(*level_);
  ASSERT_FALSE(statics->empty());
  const contact::Context context{.ground = &level_->world, .statics = *statics, .grid = grid.get(), .dynamics = {},
                                 .materials = nullptr};
  // The fixed seed repeats the same bodies in each run with the same standard library, so the
  // index i in a failure message leads back to the same body.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> near(-40, 40), speed(-120, 120), radius(0.3f, 12);
  std::uniform_int_distribution<size_t> pick(0, statics->size() - 1);
  size_t found = 0;
  for (int i = 0; i < 2000; ++i) {
    const Vec3 c = (*statics)[pick(random)].centre;
    // The bodies are scattered round a real obstacle, up to 40 m away to the side and 8 m in
    // height, so that many have something near them. Speeds up to 120 along each axis mean up to 4
    // m of travel in a tick, which makes the velocity matter to the search as well.
    sim::BodyState body{.position = {c.x + near(random), c.y + near(random) * 0.2f, c.z + near(random)},
                        .velocity = {speed(random), speed(random), speed(random)}};
    const float r = radius(random);
    // The last argument chooses the way of searching: true goes through the grid and false through
    // the linear scan. Both calls get the same body, radius and time step.
    const auto by_grid = contact::obstacle_candidates(context, body, r, 1.0f / 30, true);
    const auto by_scan = contact::obstacle_candidates(context, body, r, 1.0f / 30, false);
    // The sizes must agree before the loop indexes both lists. Comparing entry by entry then
    // checks the order as well as the set.
    ASSERT_EQ(by_grid.size(), by_scan.size()) << i;
    for (size_t k = 0; k < by_grid.size(); ++k) EXPECT_EQ(by_grid[k].reference, by_scan[k].reference);
    found += by_scan.size();
  }
  // Two searches that both find nothing would agree 2000 times over, so this makes sure that real
  // candidates were compared.
  EXPECT_GT(found, 0u) << "some bodies must be near an obstacle";
}

TEST_F(ContactDemo, TheDemoVehiclesFallIntoTheirClasses) {
  struct Case {
    std::string_view name;
    craft::VehicleKind kind;
  };
  const Case cases[] = {{gamemaker::DEMO_JEEP, craft::VehicleKind::Car},
                        {gamemaker::DEMO_TANK, craft::VehicleKind::Tank},
                        {gamemaker::DEMO_TRUCK, craft::VehicleKind::Car},
                        {gamemaker::DEMO_BOAT, craft::VehicleKind::Ship},
                        {gamemaker::DEMO_PLANE, craft::VehicleKind::Plane},
                        {gamemaker::DEMO_HELICOPTER, craft::VehicleKind::Helicopter},
                        {gamemaker::DEMO_FIXED_GUN, craft::VehicleKind::Fixed}};
  std::vector<craft::PartPose> poses;
  for (const Case& c : cases) {
    // The vehicles are all made at one place. No tick runs in this test, so they cannot push each
    // other, and without any input the lift throttle must read 0 for each class.
    const ObjectRow row = make(c.name, {256, 300, 256});
    const craft::VehicleKind kind = craft::vehicle_class(sim().control_objects[row], poses);
    EXPECT_EQ(kind, c.kind) << c.name << " is " << craft::name(kind);
    EXPECT_EQ(craft::lift_throttle_sign(sim().control_objects[row], kind, poses), 0.0f) << c.name;
  }
  // The helicopter's rotor points up: all its thrust is vertical.
  const ObjectRow heli = make(gamemaker::DEMO_HELICOPTER, {300, 300, 300});
  const craft::ThrustSplit split = craft::thrust_split(sim().control_objects[heli], poses);
  // The comparison is exact: the whole rotor torque must come out as vertical thrust, with nothing
  // left over for the horizontal part.
  EXPECT_EQ(split.vertical, gamemaker::DEMO_HELICOPTER_ROTOR_TORQUE);
  EXPECT_EQ(split.horizontal, 0.0f);
}

TEST_F(ContactDemo, ADroppedJeepComesToRestOnTheGround) {
  const ObjectRow jeep = make(gamemaker::DEMO_JEEP, {256, 0, 256});
  const float ground = level_->world.height_normal(256, 256).height_m;
  // The ground height is known only from the level, so the jeep is made at height 0 and then set 2
  // m above the ground before the first tick.
  sim().control_objects[jeep].mover.body.position.y = ground + 2;
  size_t points = 0;
  for (const sim::MoverPart& p : sim().control_objects[jeep].mover.parts) points += p.contact_points.size();
  ASSERT_GT(points, 0u) << "the jeep touches the ground by its contact points";
  bool touched = false;
  for (int i = 0; i < 300; ++i) {
    sim::tick(sim());
    // The logs are read after every tick and the result is kept. Slow contacts are not logged, so
    // a jeep that has come to rest may have empty logs by the end of the 300 ticks, which are 10
    // seconds.
    for (const sim::MoverPart& p : sim().control_objects[jeep].mover.parts) touched = touched || !p.contact_log.empty();
  }
  EXPECT_TRUE(touched) << "its fall ends in logged ground contacts";
  const sim::Mover& m = sim().control_objects[jeep].mover;
  EXPECT_GT(m.body.position.y, ground - 1.0f) << "it must not sink through the ground";
  EXPECT_LT(m.body.position.y, ground + 2.0f);
  EXPECT_LT(std::sqrt(dot(m.body.velocity, m.body.velocity)), 1.0f);
}

TEST_F(ContactDemo, TenThousandTicksOfRandomBodiesAmongTheDemoObstaclesStayFinite) {
  // Every kind of demo body, dropped and thrown about the level's static obstacles and kicked again every
  // thousand ticks so that they keep meeting walls, houses, the course, the ladder and each other.
  const std::string_view kinds[] = {gamemaker::DEMO_JEEP,  gamemaker::DEMO_TANK,       gamemaker::DEMO_BOAT,
                                    gamemaker::DEMO_PLANE, gamemaker::DEMO_TRUCK,      gamemaker::DEMO_CRATE,
                                    gamemaker::DEMO_HELICOPTER, gamemaker::DEMO_FIXED_GUN};
  const auto statics = sim::static_obstacles(*level_);
  ASSERT_FALSE(statics->empty());
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> pick(0, statics->size() - 1);
  std::uniform_real_distribution<float> near(-12, 12), speed(-60, 60), lift(2, 8);
  std::vector<ObjectRow> rows;
  for (int i = 0; i < 16; ++i) {
    const Vec3 c = (*statics)[pick(random)].centre;
    const float x = c.x + near(random), z = c.z + near(random);
    // Sixteen bodies over eight kinds give two of each. Each starts 2 to 8 m above the ground at
    // its own x and z, so none begins below the terrain.
    rows.push_back(make(kinds[i % std::size(kinds)], {x, level_->world.height_normal(x, z).height_m + lift(random), z}));
  }
  uint64_t awake = 0;
  for (int t = 0; t < 10000; ++t) {
    if (t % 1000 == 0) {
      for (ObjectRow row : rows) {
        sim::BodyState& b = sim().control_objects[row].mover.body;
        b.velocity = {speed(random), speed(random) * 0.3f, speed(random)};
        // The counter is set along with the velocity because a resting body is only a partner for
        // active ones and would not test contacts for itself. The first kick falls on tick 0.
        b.rest_counter = sim::REST_COUNTER_AWAKE;
      }
    }
    sim::tick(sim());
    for (ObjectRow row : rows) {
      const sim::BodyState& b = sim().control_objects[row].mover.body;
      awake += b.rest_counter > 0 ? 1 : 0;
      // Position, velocity and spin are all checked after every tick, so the first value that is
      // not finite is reported with its body and tick, before it can spread to others through
      // contacts.
      for (float v : {b.position.x, b.position.y, b.position.z, b.velocity.x, b.velocity.y, b.velocity.z, b.spin.x,
                      b.spin.y, b.spin.z}) {
        ASSERT_TRUE(std::isfinite(v)) << sim().control_objects[row].template_name << " tick " << t;
      }
    }
  }
  // Sixteen bodies over 10,000 ticks give 160,000 body ticks. More than one in sixteen must be
  // active, or the run would mostly have watched bodies at rest.
  EXPECT_GT(awake, 10000u);
}

}  // namespace

namespace {

// The steepest point of the demo hills on a 7 m grid: above 30 m, over the plain and the basin's island.
Vec3 sloped_point(const sim::Level& level) {
  Vec3 best{};
  // The smaller the y of a unit normal, the steeper the ground. Starting at 1 with a strict
  // comparison means that flat ground is not picked.
  float least_y = 1;
  const float size = static_cast<float>(level.world.world_size);
  for (float x = 10; x < size - 10; x += 7) {
    for (float z = 10; z < size - 10; z += 7) {
      const world::HeightNormal g = level.world.height_normal(x, z);
      if (g.normal.y < least_y && g.height_m > 30) {
        least_y = g.normal.y;
        best = {x, g.height_m, z};
      }
    }
  }
  // A normal with y = 0.995 leans about 5.7 degrees. If nothing steeper is found the zero vector
  // is returned, and the caller must check for it before using the point.
  return least_y < 0.995f ? best : Vec3{};  // the demo hills rise some 7 degrees at their steepest
}

TEST_F(ContactDemo, ACrateDroppedOnASlopeRestsThereAndStays) {
  const Vec3 at = sloped_point(*level_);
  ASSERT_NE(at, Vec3{}) << "the demo ground has slopes";
  const ObjectRow crate = make(gamemaker::DEMO_CRATE, {at.x, at.y + 1.5f, at.z});
  for (int i = 0; i < 300; ++i) sim::tick(sim());
  // The crate gets 10 seconds to settle, and this position is the reference for the next 10. The
  // ground is sampled below where it now lies, not where it was dropped, since it may have slid on
  // the way.
  const Vec3 settled = sim().control_objects[crate].mover.body.position;
  const float ground = level_->world.height_normal(settled.x, settled.z).height_m;
  EXPECT_GT(settled.y, ground - 0.6f) << "it must not sink into the slope";
  EXPECT_LT(settled.y, ground + 1.0f);
  for (int i = 0; i < 300; ++i) sim::tick(sim());
  const Vec3 later = sim().control_objects[crate].mover.body.position;
  EXPECT_LT(std::sqrt(dot(later - settled, later - settled)), 0.5f) << "it stays where it came to rest";
}

TEST_F(ContactDemo, ACrateThrownAtTheCottageWallNeverEndsBeyondIt) {
  // The cottage stands turned half round at (840, 600) on piers: its east wall, 5 m from its centre, rises from its
  // floor. The crate flies at the wall's middle; once it has dropped below the floor it may roll under the house.
  const float base = level_->world.height_normal(840, 600).height_m;
  // The crate starts 11 m from the wall at x = 845 and flies at 100 m/s, about 3.3 m in a tick, so
  // it arrives within about four ticks.
  const ObjectRow crate = make(gamemaker::DEMO_CRATE, {856, base + 2.4f, 600});
  sim().control_objects[crate].mover.body.velocity = {-100, 0, 0};
  int above_floor = 0;
  for (int i = 0; i < 90; ++i) {
    sim::tick(sim());
    const Vec3 at = sim().control_objects[crate].mover.body.position;
    // Below the floor there is no wall to stop the crate, so the check ends there for good and
    // does not resume if the crate rises again.
    if (at.y < base + gamemaker::COTTAGE_FLOOR_TOP_M) break;
    ++above_floor;
    EXPECT_GT(at.x, 840.0f + 5.0f) << "tick " << i << ": the wall stops it";
  }
  // More than five ticks above the floor take the crate past its arrival at the wall. Without this
  // the loop could break early and the test would pass with the wall never reached.
  EXPECT_GT(above_floor, 5);
}

TEST_F(ContactDemo, ACrateThrownAtTheDemoWallFromEitherSideNeverEndsBeyondIt) {
  // The first of the level's walls stands at (600, 600) along x, half a metre thick and 3 m high.
  const gamemaker::DemoMeshPlacement& wall = gamemaker::DEMO_MESH_PLACEMENTS[0];
  const auto wx = static_cast<float>(wall.x_m), wz = static_cast<float>(wall.z_m);
  // The side mirrors the starting point and the velocity, so one body of code covers both faces of
  // the wall.
  for (const float side : {1.0f, -1.0f}) {
    const float base = level_->world.height_normal(wx, wz + 8 * side).height_m;
    const ObjectRow crate = make(gamemaker::DEMO_CRATE, {wx + 2.5f * side, base + 1.2f, wz + 8 * side});
    sim().control_objects[crate].mover.body.velocity = {0, 0, -100 * side};
    for (int i = 0; i < 90; ++i) {
      sim::tick(sim());
      const Vec3 at = sim().control_objects[crate].mover.body.position;
      // Multiplying by the side makes the distance positive on the side the crate came from, and
      // 0.25 is half the wall's thickness. The crate covers about 3.3 m in a tick, several times
      // that thickness, so it could jump across if only its position at the end of a tick were
      // tested.
      ASSERT_GT((at.z - wz) * side, 0.25f) << "tick " << i << ": the wall stops it";
    }
  }
}

TEST_F(ContactDemo, AnObstacleOfKindObstacleIsLoggedButStopsNothing) {
  const gamemaker::DemoMeshPlacement& at = gamemaker::DEMO_FENCE_AT;
  const auto x = static_cast<float>(at.x_m), z = static_cast<float>(at.z_m);
  const float base = level_->world.height_normal(x, z).height_m;
  const ObjectRow crate = make(gamemaker::DEMO_CRATE, {x, base + 0.3f, z + 6});
  // At 30 m/s the crate moves about 1 m in a tick, so 30 ticks are ample for the 6 m to the fence
  // and the further metre that the last check asks for.
  sim().control_objects[crate].mover.body.velocity = {0, 0, -30};
  bool logged = false;
  for (int i = 0; i < 30; ++i) {
    sim::tick(sim());
    for (const sim::MoverPart& p : sim().control_objects[crate].mover.parts) {
      for (const sim::Contact& c : p.contact_log) logged = logged || c.kind == sim::ContactKind::Obstacle;
    }
  }
  EXPECT_TRUE(logged) << "the crate's passage through the wire is logged";
  EXPECT_LT(sim().control_objects[crate].mover.body.position.z, z - 1) << "and nothing held it back";
}

TEST_F(ContactDemo, WithADriverHoldingTheThrottleTheTrucksTwoEnginesCarryTheirAxlesLoads) {
  const sim::PlayerRow p = players::add_player(sim(), sim::Side::One, false);
  // A new player is not in play at once, so the simulation runs until he is, for at most 200
  // ticks. Only after that is his soldier used to take the seat.
  for (int i = 0; i < 200 && !sim().players[p].in_play; ++i) sim::tick(sim());
  ASSERT_TRUE(sim().players[p].in_play);
  const float ground = level_->world.height_normal(1000, 1000).height_m;
  const ObjectRow truck = make(gamemaker::DEMO_TRUCK, {1000, ground + 0.05f, 1000});
  entry::enter_seat(sim(), *sim().players[p].soldier, truck, 0);
  const sim::ControlInput throttle{.input = 3, .value = 1};
  std::map<std::string, int> loaded;
  for (int i = 0; i < 90; ++i) {
    // The throttle is applied again before every tick, as a driver who holds it down would do.
    replica::apply_inputs(sim(), p.value, std::span(&throttle, 1));
    sim::tick(sim());
    for (const sim::CraftPart& part : sim().control_objects[truck].mover.craft.parts) {
      // The load samples are read after each tick, and an engine is counted for every tick in
      // which it had some. The two engines are told apart by their part names.
      if (const sim::EnginePart* e = sim::engine_of(part); e && e->state.load_samples > 0) loaded[part.name] += 1;
    }
  }
  // Looking up a name that was never counted yields 0, so an engine without load fails the check
  // here. Both are needed: if one engine took the demands of both axles, the other would stay at
  // 0.
  EXPECT_GT(loaded[std::string(gamemaker::DEMO_TRUCK_FRONT_ENGINE)], 0);
  EXPECT_GT(loaded[std::string(gamemaker::DEMO_TRUCK_REAR_ENGINE)], 0);
  const sim::BodyState& b = sim().control_objects[truck].mover.body;
  // The truck started at z = 1000 and must gain more than half a metre in 90 ticks, which are 3
  // seconds. This shows that the loads also turn into motion.
  EXPECT_GT(b.position.z, 1000.5f) << "the driven axles move it forward";
  EXPECT_GT(b.position.y, ground - 0.5f);
}

}  // namespace
