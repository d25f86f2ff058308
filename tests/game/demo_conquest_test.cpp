// A conquest round of the demo game run through the tick: players join, the spawn pass makes their soldiers from
// the demo soldier templates, and soldiers and driven vehicles standing on control points take them; the side
// that holds less bleeds tickets until the round ends, and the restart builds the round again without piling up
// objects. Soldiers walk where they go with the keys a client sends (a jeep is still moved where its driver would
// have taken it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_contacts.h"
#include "gamemaker/demo_supplies.h"
#include "gamemaker/scripts_writer.h"
#include "physics/anim/soldier_motion.h"
#include "replica/capture.h"
#include "sim/frames.h"
#include "support/demo_game_suite.h"
#include "weapons/damage.h"

namespace sim::testing {
namespace {

constexpr Vec3 VILLAGE{1024, 35, 1024};  // the neutral point, radius 20, taken in 10 s
constexpr int HOLD_TICKS = 300;

class DemoConquest : public DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    sim_ = std::make_unique<Sim>(Sim::create(*level_, 1.0 / 30));
    sim_->round_running = true;  // as the server's new game does without a start delay
    start_round(*sim_);
  }

  // A human of `team` who joins and is given a soldier by the spawn pass.
  PlayerRow join(Side team) {
    const PlayerRow row = players::add_player(*sim_, team, false);
    for (int i = 0; i < 30 && !sim_->players[row].in_play; ++i) tick(*sim_);
    EXPECT_TRUE(sim_->players[row].in_play);
    return row;
  }

  ObjectRow soldier_of(PlayerRow p) const { return *sim_->players[p].soldier; }

  // Where the soldier step would have carried the row.
  void move(ObjectRow row, Vec3 to) { sim_->control_objects[row].mover.body.position = to; }

  // `ticks` ticks with the row standing at `at`: soldiers and vehicles have no ground contact yet, so the test
  // holds them up as the ground would.
  void hold(ObjectRow row, Vec3 at, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      move(row, at);
      sim_->control_objects[row].mover.body.velocity = {};
      tick(*sim_);
    }
  }

  // The client's inputs of one step: the use key pressed, or nothing.
  void press_use(PlayerRow p, bool pressed) {
    std::vector<ControlInput> inputs;
    if (pressed) inputs.push_back(ControlInput{.input = entry::INPUT_USE, .value = 1.0f});
    replica::apply_inputs(*sim_, p.value, inputs);
  }

  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) tick(*sim_);
  }

  // One tick with the player's keys as a client sends them: he turns with the mouse towards `goal` (x and z) and
  // walks forward once roughly facing it, and stands still within `within` metres of it. True when he is there.
  bool walk_tick(PlayerRow p, Vec3 goal, float within = 1.0f) {
    const BodyState& b = sim_->control_objects[soldier_of(p)].mover.body;
    const Vec3 facing{b.orientation[6], 0, b.orientation[8]};
    Vec3 d = goal - b.position;
    d.y = 0;
    const float dist = std::sqrt(base::dot(d, d));
    std::vector<ControlInput> keys;
    if (dist > within) {
      const float side = facing.z * d.x - facing.x * d.z;
      const float ahead = base::dot(facing, d) / dist;
      float turn = std::clamp(side / dist * 2.0f, -1.0f, 1.0f);
      if (ahead < 0) turn = side >= 0 ? 1.0f : -1.0f;
      keys = {{.input = anim::INPUT_LOOK_X, .value = turn}, {.input = anim::INPUT_THROTTLE, .value = ahead > 0.7f ? 1.0f : 0.0f}};
    }
    replica::apply_inputs(*sim_, p.value, keys);
    tick(*sim_);
    return dist <= within;
  }
  // Walks the player to `goal`; false when he is not there within `ticks` ticks.
  bool walk(PlayerRow p, Vec3 goal, int ticks = 40 * 60 * 30, float within = 1.0f) {
    for (int t = 0; t < ticks; ++t) {
      if (walk_tick(p, goal, within)) return true;
    }
    return false;
  }

  const ControlPointState& village() const { return sim_->conquest->control_points[2]; }

  std::optional<ObjectRow> row_named(std::string_view name) const {
    for (uint64_t r = 0; r < sim_->control_objects.size(); ++r) {
      const ControlObject& o = sim_->control_objects[ObjectRow(r)];
      if (o.template_name == name && !o.removed) return ObjectRow(r);
    }
    return std::nullopt;
  }

  std::unique_ptr<Level> level_;
  std::unique_ptr<Sim> sim_;
};

TEST_F(DemoConquest, ASoldierOnANeutralPointTakesItInItsHoldTime) {
  const PlayerRow p = join(Side::One);
  const ObjectRow s = soldier_of(p);
  EXPECT_EQ(sim_->control_objects[s].template_name, "GermanSoldier");
  ASSERT_EQ(village().name, "Demo_Island_Cpoint_Village");
  ASSERT_EQ(village().owner, Side::None);
  // He walks from his base to the village; the point is being taken from the tick he comes within its radius,
  // and changes hands once its hold time has run out while he stays on it.
  int walked = 0;
  while (village().state != PointState::BeingTaken && walked++ < 40 * 60 * 30) walk_tick(p, VILLAGE);
  ASSERT_EQ(village().state, PointState::BeingTaken) << "he reached the village";
  EXPECT_EQ(village().capturing_team, Side::One);
  int held = 0;
  while (village().owner == Side::None && held < 2 * HOLD_TICKS) {
    walk_tick(p, VILLAGE);
    held += 1;
    if (held == HOLD_TICKS - 5) {
      EXPECT_EQ(village().owner, Side::None);
      EXPECT_EQ(village().state, PointState::BeingTaken);
    }
  }
  EXPECT_EQ(village().owner, Side::One);
  EXPECT_NEAR(held, HOLD_TICKS, 3) << "in its hold time";
  EXPECT_EQ(sim_->players[p].captures, 1u);  // he stood on it when it changed hands
}

TEST_F(DemoConquest, ADrivenJeepTakesAPointThroughTheSoldierItCarries) {
  const PlayerRow p = join(Side::Two);
  const ObjectRow s = soldier_of(p);
  const std::optional<ObjectRow> jeep = row_named("Jeep");
  ASSERT_TRUE(jeep);
  ASSERT_FALSE(sim_->control_objects[*jeep].mover.parts.empty());
  EXPECT_TRUE(sim_->control_objects[*jeep].mover.parts[0].immersing);
  // Only soldiers' bodies take points: the jeep counts through its driver, who rides in its seat.
  for (const MoverPart& part : sim_->control_objects[*jeep].mover.parts) EXPECT_FALSE(part.soldier_body);

  // He walks to the jeep's door and presses use.
  const ControlObject& j = sim_->control_objects[*jeep];
  const Vec3 door = j.mover.body.position + multiply(j.mover.body.orientation, j.seats.at(0).entry_points.at(0).position);
  move(s, door);
  press_use(p, true);
  run(1);
  press_use(p, false);
  ASSERT_EQ(sim_->control_objects[s].in_vehicle, jeep);
  EXPECT_EQ(sim_->control_objects[*jeep].team, Side::Two);

  hold(*jeep, VILLAGE, HOLD_TICKS + 5);
  EXPECT_EQ(village().owner, Side::Two);

  // Out again: the jeep is no one's.
  press_use(p, true);
  run(1);
  EXPECT_FALSE(sim_->control_objects[s].in_vehicle);
  EXPECT_EQ(sim_->control_objects[*jeep].team, Side::None);
}

TEST_F(DemoConquest, TheSideHoldingLessBleedsUntilTheRoundEndsAndTheRestartPilesNothingUp) {
  std::vector<std::string> vehicles_at_start;
  for (const ControlObject& o : sim_->control_objects) vehicles_at_start.push_back(o.template_name);
  const size_t spawners_at_start = sim_->spawners.size();
  const size_t placed_at_start = sim_->placed_objects.size();
  const PlayerRow one = join(Side::One);
  const PlayerRow two = join(Side::Two);
  const size_t depots_at_start = sim_->supply_depots.size();  // the level's boxes are made by the first tick
  EXPECT_EQ(sim_->control_objects[soldier_of(two)].template_name, "USSoldier");
  // Side 1's soldier walks to the village and stays on it until it is his side's.
  ASSERT_TRUE(walk(one, VILLAGE));
  for (int t = 0; t < 2 * HOLD_TICKS && village().owner != Side::One; ++t) walk_tick(one, VILLAGE);
  ASSERT_EQ(village().owner, Side::One);

  // Side 1 holds its base (60) and the village (50); side 2 only its base (60), and bleeds 10 a minute.
  const std::array<int32_t, 2> before = sim_->conquest->tickets_left;
  run(60 * 30);
  EXPECT_EQ(sim_->conquest->tickets_left[0], before[0]);
  EXPECT_GT(before[1] - sim_->conquest->tickets_left[1], 0);

  // Down to the last ticket: the round ends with side 1 the winner and restarts 10 s later.
  int guard = 0;
  while (sim_->round_over == RoundOver::Running && guard++ < 60 * 60 * 30) tick(*sim_);
  ASSERT_EQ(sim_->round_over, RoundOver::Over);
  EXPECT_EQ(sim_->conquest->winner, Side::One);
  EXPECT_EQ(sim_->conquest->tickets_left[1], 0);
  const uint64_t rounds = sim_->rounds_played;
  run(10 * 30 + 2);
  EXPECT_EQ(sim_->round_over, RoundOver::Running);
  EXPECT_EQ(sim_->rounds_played, rounds);
  EXPECT_EQ(village().owner, Side::None);
  EXPECT_EQ(sim_->conquest->tickets_left, (std::array<int32_t, 2>{400, 400}));

  // The new round has what the first one started with: the old rows are reused or removed, nothing is doubled.
  std::vector<std::string> live;
  for (const ControlObject& o : sim_->control_objects) {
    if (!o.removed && !o.soldier_anim) live.push_back(o.template_name);
  }
  EXPECT_EQ(live, vehicles_at_start);
  EXPECT_EQ(sim_->spawners.size(), spawners_at_start);
  EXPECT_EQ(sim_->supply_depots.size(), depots_at_start);
  size_t placed = 0;
  for (const PlacedObject& o : sim_->placed_objects) {
    if (o.kind == "kit") {
      EXPECT_TRUE(o.carrier) << "only the kits of this round's soldiers";
    } else {
      placed += 1;
    }
  }
  EXPECT_EQ(placed, placed_at_start);
}

TEST_F(DemoConquest, TheVillageTentsDepotHealsAWoundedSoldierFromItsPool) {
  // The tent's spawner put it up at the round start; its depot stands 2 m in front of it. (The bases' boxes are
  // the level's fixed depots, made by the first tick.) The only other placed object is the kit he carries.
  const PlayerRow p = join(Side::Two);
  ASSERT_EQ(sim_->placed_objects.size(), 2u);
  EXPECT_EQ(sim_->placed_objects[PlacedRow(0)].name, gamemaker::DEMO_SUPPLY_TENT);
  EXPECT_EQ(sim_->placed_objects[PlacedRow(1)].kind, "kit");
  EXPECT_EQ(sim_->placed_objects[PlacedRow(1)].carrier, soldier_of(p));
  size_t tent = sim_->supply_depots.size();
  for (size_t i = 0; i < sim_->supply_depots.size(); ++i) {
    if (sim_->supply_depots[i].placed_by) tent = i;
  }
  ASSERT_LT(tent, sim_->supply_depots.size());
  const SupplyDepot& depot = sim_->supply_depots[tent];
  EXPECT_EQ(depot.heal_pool, 100);

  // He walks from his base through the barbed wire, which hurts him, and on to the tent's depot.
  const ObjectRow s = soldier_of(p);
  const Vec3 wire{static_cast<float>(gamemaker::DEMO_FENCE_AT.x_m), 0, static_cast<float>(gamemaker::DEMO_FENCE_AT.z_m)};
  ASSERT_TRUE(walk(p, wire + Vec3{0, 0, 7}, 40 * 60 * 30, 0.6f));
  ASSERT_TRUE(walk(p, wire + Vec3{0, 0, -7}, 600, 0.6f));
  ASSERT_EQ(sim_->control_objects[s].armour->hit_points, 100 - gamemaker::DEMO_FENCE_DAMAGE) << "the wire hurt him";
  const Vec3 by_depot = depot.world_position + Vec3{1, 0, 0};
  ASSERT_TRUE(walk(p, by_depot, 40 * 60 * 30, 0.5f));
  for (int t = 0; t < 30; ++t) walk_tick(p, by_depot, 0.5f);  // he stops
  const float before = sim_->control_objects[s].armour->hit_points;
  ASSERT_LT(before, 100.0f);
  for (int t = 0; t < 30; ++t) walk_tick(p, by_depot, 0.5f);  // two pulses
  const float after = sim_->control_objects[s].armour->hit_points;
  EXPECT_GT(after, before);
  ASSERT_FALSE(sim_->supply_log.empty());
  EXPECT_EQ(sim_->supply_log.back().kind, SupplyEventKind::Heal);
  EXPECT_EQ(sim_->supply_log.back().row, s);
  // Each pulse gives 2 hit points a second of the half second and more since the last, out of the pool.
  EXPECT_NEAR(sim_->supply_log.back().hit_points, 2 * 16.0f / 30, 0.2f);
  EXPECT_EQ(sim_->supply_log.back().depot, tent);
  EXPECT_LT(sim_->supply_depots[tent].heal_pool, 100);
}

TEST_F(DemoConquest, ASoldierPicksUpALyingKitDroppingHisOwnAndTakesItsParts) {
  const PlayerRow fallen = join(Side::One);
  const PlayerRow taker = join(Side::One);
  const ObjectRow dead = soldier_of(fallen);
  const ObjectRow s = soldier_of(taker);
  // Both spawned with the side's first kit, whose pack softens falls.
  const std::optional<PlacedRow> own = sim_->control_objects[s].soldier_anim->kit_object;
  ASSERT_TRUE(own);
  EXPECT_EQ(sim_->placed_objects[*own].name, gamemaker::DEMO_KIT);
  ASSERT_EQ(sim_->control_objects[s].soldier_anim->kit_items.size(), 1u);
  EXPECT_EQ(sim_->control_objects[s].soldier_anim->kit_items[0].part->name, gamemaker::DEMO_KIT_PART);
  EXPECT_EQ(sim_->control_objects[s].soldier_anim->kit_items[0].part->damping, gamemaker::DEMO_KIT_DAMPING);

  // The first walks away from the second and dies there; his kit falls where he lay.
  ASSERT_TRUE(walk(fallen, sim_->control_objects[s].mover.body.position + Vec3{20, 0, 0}, 3000, 0.5f));
  for (int t = 0; t < 30; ++t) walk_tick(fallen, sim_->control_objects[dead].mover.body.position, 100);
  const PlacedRow lying = *sim_->control_objects[dead].soldier_anim->kit_object;
  damage::damage_soldier(*sim_, dead, 1000.0f, 0);
  run(1);
  ASSERT_FALSE(sim_->placed_objects[lying].carrier);
  ASSERT_TRUE(sim_->placed_objects[lying].vanish_tick);

  // Out of reach the drop key does nothing; beside the kit it takes it.
  auto press_drop = [&] {
    replica::apply_inputs(*sim_, taker.value, {{ControlInput{.input = entry::INPUT_DROP, .value = 1.0f}}});
    run(1);
  };
  press_drop();
  EXPECT_EQ(sim_->control_objects[s].soldier_anim->kit_object, own);
  ASSERT_TRUE(walk(taker, sim_->placed_objects[lying].position + Vec3{0.5f, 0, 0}, 3000, 0.3f));
  press_drop();
  const SoldierAnim& a = *sim_->control_objects[s].soldier_anim;
  EXPECT_EQ(a.kit_object, lying);
  EXPECT_EQ(a.kit_taken_at, sim_->time);
  ASSERT_EQ(a.kit_items.size(), 1u);
  EXPECT_EQ(a.kit_items[0].part->name, gamemaker::DEMO_KIT_PART);
  EXPECT_EQ(sim_->placed_objects[lying].carrier, s);
  EXPECT_FALSE(sim_->placed_objects[lying].vanish_tick);
  EXPECT_FALSE(sim_->placed_objects[*own].carrier) << "his own kit is dropped";
  EXPECT_TRUE(sim_->placed_objects[*own].vanish_tick);
  ASSERT_FALSE(sim_->kit_pickups.empty());
  EXPECT_EQ(sim_->kit_pickups.back().soldier, s);
  EXPECT_EQ(sim_->kit_pickups.back().placed_object, lying);
  EXPECT_EQ(sim_->kit_pickups.back().tick, sim_->tick);

  // His old kit lies at his feet, but a second pick-up waits 2 s.
  const size_t pickups = sim_->kit_pickups.size();
  press_drop();
  EXPECT_EQ(sim_->kit_pickups.size(), pickups);
  run(60);
  press_drop();
  EXPECT_EQ(sim_->kit_pickups.size(), pickups + 1);
  EXPECT_EQ(sim_->control_objects[s].soldier_anim->kit_object, own);
}

TEST_F(DemoConquest, AKitsPackSoftensItsCarriersFall) {
  std::map<uint64_t, CollisionQuery> landed;  // each soldier's first ground contact
  const PlayerRow with_kit = join(Side::One);  // side 1's first kit has the pack
  const PlayerRow without = join(Side::Two);   // side 2's first kit has no pack
  const ObjectRow a = soldier_of(with_kit);
  const ObjectRow b = soldier_of(without);
  // Both appear above their spawn points and land on the ground.
  for (int i = 0; i < 90 && !(landed.contains(a.value) && landed.contains(b.value)); ++i) {
    run(1);
    for (const CollisionAsk& ask : sim_->collision_asks) {
      if (ask.contact.kind == ContactKind::Ground) landed.emplace(ask.row.value, ask.query);
    }
  }
  ASSERT_TRUE(landed.contains(a.value) && landed.contains(b.value));
  ASSERT_TRUE(landed[a.value].record && landed[b.value].record);
  EXPECT_FLOAT_EQ(landed[a.value].record->kit_factor, gamemaker::DEMO_KIT_DAMPING);
  EXPECT_FLOAT_EQ(landed[b.value].record->kit_factor, 1.0f);
}

}  // namespace
}  // namespace sim::testing
