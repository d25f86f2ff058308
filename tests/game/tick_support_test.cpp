// Kits and supply depots in the tick: the return of a kit and the reach of the pick-up, and the pulses of depots
// with their pools, sides and carriers. (Medics and engineers at work are the demo game's, in demo_support_test.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/kit/kit.h"
#include "game/tick/tick.h"
#include "sim/spawn.h"
#include "support/tick_fixture.h"
#include "weapons/damage.h"

namespace sim {
namespace {

using testing::TickTest;

// Checks how kits are found, carried, dropped and removed, and how depots hand out hit points.
// Some kit tests call the kit functions directly, the others run whole ticks on the fixture's
// sim_. A carried kit is linked from two sides, the object's carrier and the soldier's kit_object,
// and the tests set both before ticking. The depot tests put a depot into sim_ by hand, move
// sim_.time forward so that a pulse is due, and then read the hit points after the tick.
TEST(KitExpiry, ThirtySecondsInWholeTicks) {
  // 30 s at 1/30 s are 900 ticks, so 100 becomes 1000; at half a second they are 60.
  EXPECT_EQ(kit::expiry_tick(100, 1.0 / 30), 1000u);
  EXPECT_EQ(kit::expiry_tick(0, 0.5), 60u);
  // Plain addition would wrap round to 894, a tick long past.
  EXPECT_EQ(kit::expiry_tick(UINT64_MAX - 5, 1.0 / 30), UINT64_MAX) << "saturates";
}

TEST_F(TickTest, AKitInReachIsFreeAndStrictlyNearerThanItsRadiusPlusReach) {
  // The kit template has no geometry, so its radius is 0 and the reach is 1.1 m.
  struct Case {
    Vec3 at;
    bool carried;
    bool gone;
    const char* kind;
    bool expected;
  };
  // The third row moves the kit straight up, so height counts in the distance. The rows at 0.5 m
  // are well within reach and fail only for being carried, gone or of another kind.
  const Case cases[] = {
      {{1.09f, 0, 0}, false, false, "kit", true},  {{1.1f, 0, 0}, false, false, "kit", false},
      {{0, 1.09f, 0}, false, false, "kit", true},  {{0.5f, 0, 0}, true, false, "kit", false},
      {{0.5f, 0, 0}, false, true, "kit", false},   {{0.5f, 0, 0}, false, false, "bundle", false},
  };
  for (const Case& c : cases) {
    PlacedObject o{.name = "Medic", .kind = c.kind, .position = c.at, .gone = c.gone};
    if (c.carried) o.carrier = ObjectRow(0);
    const PlacedRow row = sim_.placed_objects.push_back(o);
    EXPECT_EQ(kit::in_reach(sim_, {0, 0, 0}, row), c.expected) << c.at.x << " " << c.at.y << " " << c.kind;
  }
}

TEST_F(TickTest, ThePickUpTakesTheNearestKitAndTheLowerRowOnATie) {
  sim_.placed_objects.push_back(PlacedObject{.name = "A", .kind = "kit", .position = {0.8f, 0, 0}});
  sim_.placed_objects.push_back(PlacedObject{.name = "B", .kind = "kit", .position = {0, 0, 0.5f}});
  sim_.placed_objects.push_back(PlacedObject{.name = "C", .kind = "kit", .position = {0.5f, 0, 0}});
  // A is 0.8 m away, B and C both 0.5 m. B is row 1 and C row 2, so B wins.
  EXPECT_EQ(kit::nearest_in_reach(sim_, {0, 0, 0}), PlacedRow(1));
}

TEST_F(TickTest, ADeadSoldiersKitGoesBackToTheGroundAndVanishesLater) {
  const PlayerRow p = playing(Side::One, {10, 0, 10});
  const ObjectRow s = *sim_.players[p].soldier;
  const PlacedRow kit = sim_.placed_objects.push_back(PlacedObject{.carrier = s, .name = "Medic", .kind = "kit"});
  sim_.control_objects[s].soldier_anim->kit_object = kit;
  tick(sim_);
  EXPECT_EQ(sim_.placed_objects[kit].position, (Vec3{10, 0, 10})) << "carried along";
  kill(p);
  tick(sim_);
  EXPECT_FALSE(sim_.placed_objects[kit].carrier);
  EXPECT_FALSE(sim_.control_objects[s].soldier_anim->kit_object);
  ASSERT_TRUE(sim_.placed_objects[kit].vanish_tick);
  // The 900 ticks are 30 s, counted from the tick number as the tick of the death leaves it.
  EXPECT_EQ(*sim_.placed_objects[kit].vanish_tick, sim_.tick + 900);
  // Both sides of the limit are checked: after 899 ticks the kit still lies there, and the next
  // one takes it away.
  run(899);
  EXPECT_FALSE(sim_.placed_objects[kit].gone);
  run(1);
  EXPECT_TRUE(sim_.placed_objects[kit].gone);
}

TEST_F(TickTest, AKitCarriedIntoAVehicleVanishesWithItsDeadCarrier) {
  const PlayerRow p = playing(Side::One);
  const ObjectRow s = *sim_.players[p].soldier;
  const ObjectRow jeep = sim_.control_objects.push_back(ControlObject{.team = Side::One});
  sim_.control_objects[s].in_vehicle = jeep;
  const PlacedRow kit = sim_.placed_objects.push_back(PlacedObject{.carrier = s, .name = "Medic", .kind = "kit"});
  sim_.control_objects[s].soldier_anim->kit_object = kit;
  kill(p);
  tick(sim_);
  // Unlike the kit of a soldier who dies on foot, this one is gone in the tick of the death, with
  // no 30 s on the ground.
  EXPECT_TRUE(sim_.placed_objects[kit].gone);
  EXPECT_FALSE(sim_.control_objects[s].in_vehicle);
  EXPECT_TRUE(sim_.control_objects[s].removed);
}

TEST_F(TickTest, KitStepChangesNothingForAVehicleOrAMissingKit) {
  // The jeep has no soldier_anim, so there is no kit link to follow.
  const ObjectRow jeep = sim_.control_objects.push_back(ControlObject{.mover = {.body = {.position = {1, 2, 3}}}});
  kit::step(sim_, jeep, true);
  EXPECT_EQ(sim_.control_objects[jeep].mover.body.position, (Vec3{1, 2, 3}));
  const ObjectRow s = soldier_at({}, Side::One);
  // The table of placed objects is empty here, so the row has to be checked against its size
  // before it is used as an index.
  sim_.control_objects[s].soldier_anim->kit_object = PlacedRow(5);  // past the table
  kit::step(sim_, s, true);
  EXPECT_FALSE(sim_.control_objects[s].soldier_anim->kit_object) << "forgotten";
}

class DepotTick : public TickTest {
 protected:
  // A depot of `team` at the origin healing 2 hit points a second from `pool`, which does not regrow, within 5 m
  // (as "sethealth" with the pool, 2 and 0 sets it): its first pulse, 10 s into the round, heals 20.
  size_t depot(Side team, int32_t pool, std::optional<Carrier> carrier = std::nullopt) {
    auto settings = std::make_shared<DepotSettings>(DepotSettings{.radius = 5,
                                                                  .heal_strength = 2,
                                                                  .heal_regen = 0,
                                                                  .heal_cap = static_cast<float>(pool),
                                                                  .works_on_soldiers = true,
                                                                  .works_on_vehicles = true});
    sim_.supply_depots.push_back(SupplyDepot{.carrier = carrier, .team = team, .heal_pool = pool,
                                             .settings = settings});
    // The depot is put in by hand and not built from the level, so the flag is set by hand too.
    sim_.depots_built = true;
    // The index holds only until supply_depots is cleared, as the pool test does before each case.
    return sim_.supply_depots.size() - 1;
  }
  // This and wound follow the player's soldier and his armour without a check, so the player needs
  // both, as one made by playing has.
  float hit_points(PlayerRow p) { return sim_.control_objects[*sim_.players[p].soldier].armour->hit_points; }
  void wound(PlayerRow p, float hp) { sim_.control_objects[*sim_.players[p].soldier].armour->hit_points = hp; }
};

TEST_F(DepotTick, APoolPaysWhatItHas) {
  struct Case {
    int32_t pool;
    float healed;
    int32_t left;
  };
  // A pulse of 20 leaves 30 of a pool of 50. A pool of 10 pays its 10 and is empty. A pool of -1
  // has no limit: it pays the full 20 and stays -1.
  for (const Case& c : {Case{50, 20, 30}, Case{10, 10, 0}, Case{-1, 20, -1}}) {
    sim_.supply_depots.clear();
    const size_t d = depot(Side::None, c.pool);
    const PlayerRow p = playing(Side::One, {1, 0, 0});
    wound(p, 70);
    sim_.time = 10;
    tick(sim_);
    EXPECT_FLOAT_EQ(hit_points(p), 70 + c.healed) << c.pool;
    EXPECT_EQ(sim_.supply_depots[d].heal_pool, c.left) << c.pool;
    ASSERT_FALSE(sim_.supply_log.empty());
    EXPECT_EQ(sim_.supply_log.back().kind, SupplyEventKind::Heal);
    // The log holds what was paid, not what was due: 10 for the pool of 10.
    EXPECT_FLOAT_EQ(sim_.supply_log.back().hit_points, c.healed);
    sim_.control_objects[*sim_.players[p].soldier].mover.body.position = {500, 0, 0};  // out of the next case's way
  }
}

TEST_F(DepotTick, ADepotServesItsSideOnFootAndPulsesTwiceASecondWhileTheRoundRuns) {
  depot(Side::One, -1);
  const PlayerRow mate = playing(Side::One, {1, 0, 0});
  const PlayerRow enemy = playing(Side::Two, {1, 0, 0});
  const PlayerRow seated = playing(Side::One, {0, 0, 1});
  const ObjectRow jeep = sim_.control_objects.push_back(ControlObject{.team = Side::One});
  sim_.control_objects[*sim_.players[seated].soldier].in_vehicle = jeep;
  for (PlayerRow p : {mate, enemy, seated}) wound(p, 10);
  // The clock moves on in this tick although the round does not run, which is why the first pulse
  // below counts 10 s and one tick.
  sim_.round_running = false;
  sim_.time = 10;
  tick(sim_);
  EXPECT_FLOAT_EQ(hit_points(mate), 10) << "no pulse before the round runs";
  sim_.round_running = true;
  tick(sim_);
  // The first pulse comes 10 s and a tick into the round, at 2 hit points a second.
  const float first = 10 + 2 * (10 + 1.0f / 30);
  // 2 hit points for each of the 10.033 s make 20.067, so the mate stands at about 30.067.
  EXPECT_NEAR(hit_points(mate), first, 1e-4);
  EXPECT_FLOAT_EQ(hit_points(enemy), 10) << "a depot of side 1 ignores side 2";
  EXPECT_FLOAT_EQ(hit_points(seated), 10) << "a fixed depot does not reach into a vehicle";
  run(14);
  EXPECT_NEAR(hit_points(mate), first, 1e-4) << "the next pulse comes after half a second";
  // These are ticks 15 to 17 after the first pulse. The second comes with tick 16 and pays for the
  // time passed, 2 * 16 / 30 or about 1.07; tick 17 adds nothing.
  run(3);
  EXPECT_NEAR(hit_points(mate), first + 2.0f * 16 / 30, 1e-4) << "and only one, for the 16 ticks since the first";
}

TEST_F(DepotTick, AVehiclesDepotServesItsPassengersAndStopsWhenItIsGone) {
  const ObjectRow truck =
      sim_.control_objects.push_back(ControlObject{.team = Side::One, .mover = {.body = {.position = {100, 0, 0}}}});
  // With a carrier the depot takes the truck's position, 100 m from the origin, and reaches the
  // rider inside it, whom a fixed depot would pass over.
  depot(Side::None, -1, Carrier{truck});
  const PlayerRow rider = playing(Side::One, {100, 0, 0});
  sim_.control_objects[*sim_.players[rider].soldier].in_vehicle = truck;
  wound(rider, 10);
  sim_.time = 10;
  tick(sim_);
  EXPECT_EQ(sim_.supply_depots[0].world_position, (Vec3{100, 0, 0}));
  EXPECT_FLOAT_EQ(hit_points(rider), 30);
  sim_.control_objects[truck].removed = true;
  // Another 10 s make a further pulse of 20 due. Without this step the hit points could stay at 30
  // merely because no pulse was due yet.
  sim_.time = 20;
  tick(sim_);
  EXPECT_FLOAT_EQ(hit_points(rider), 30) << "a removed carrier's depot skips the tick";
}

}  // namespace
}  // namespace sim
