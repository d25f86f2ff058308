// The bot view record as the bot phase builds it on the demo level: a bot's soldier on foot with its kit's
// weapons, its health by its hit points, and seated in each seat of a tank of the level's spawners, where the seat's
// frame is its camera part's and the seat lists the weapons its parts carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "game/entry/entry.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "physics/craft_drive.h"
#include "physics/craft_step.h"
#include "sim/bot_view.h"
#include "sim/sim.h"

namespace sim {
namespace {

struct Recorder : BotController {
  std::optional<BotView>* last;
  explicit Recorder(std::optional<BotView>* l) : last(l) {}
  void tick(BotView& view, std::vector<ControlInput>&) override { *last = view; }
  std::optional<RadioCall> radio(BotView&) override { return std::nullopt; }
  SpawnChoice spawn_choice(SpawnView&) override { return {}; }
};
struct Factory : ControllerFactory {
  std::optional<BotView>* last;
  explicit Factory(std::optional<BotView>* l) : last(l) {}
  std::unique_ptr<BotController> make_controller(PlayerRow) override { return std::make_unique<Recorder>(last); }
};

struct OneBot {
  Sim sim = Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  std::optional<BotView> last;
  OneBot() {
    sim.round_running = true;
    sim.bot_target = 1;
    sim.factories.emplace(Side::One, std::make_unique<Factory>(&last));
    sim.factories.emplace(Side::Two, std::make_unique<Factory>(&last));
    start_round(sim);
    for (int t = 0; t < 400 && !last; ++t) tick(sim);
  }
  ControlObject& soldier() { return sim.control_objects[*last->soldier]; }
  const BotView& next() {
    last.reset();
    tick(sim);
    EXPECT_TRUE(last);
    return *last;
  }
};


// The demo's kit 0 carries no weapon: the view says so without a name, rounds or a fire point of its own.
TEST(BotViewRecord, ASoldierOnFootWithoutAWeapon) {
  OneBot g;
  ASSERT_TRUE(g.last);
  const BotView& v = g.next();
  const SoldierAnim& a = *g.soldier().soldier_anim;
  ASSERT_FALSE(a.active_weapon);
  EXPECT_FALSE(v.seat);
  EXPECT_FALSE(v.weapon_name);
  EXPECT_EQ(v.weapons.size(), a.carried_weapons.size());
  EXPECT_EQ(v.rounds, 0u);
  EXPECT_EQ(v.spare_rounds, 0u);
  EXPECT_EQ(v.fire_point, v.eye);
  EXPECT_FALSE(v.fire_once);
  EXPECT_TRUE(g.sim.bot_slots.contains(v.player)) << "the phase keeps the view in the bot's slot";
  EXPECT_EQ(v.team, g.sim.players[v.player].team);
  EXPECT_FLOAT_EQ(v.dt, 1.0f / 30);
  EXPECT_TRUE(v.view_cache.list.empty() && !v.view_cache.filled) << "the cache is empty at each build";
}

TEST(BotViewRecord, HealthIsTheShareOfHitPointsWithinZeroAndOne) {
  OneBot g;
  ASSERT_TRUE(g.last && g.soldier().armour);
  struct Case {
    float hit_points, max;
    float health;
  } cases[] = {{50, 0, 1}, {150, 100, 1}, {25, 100, 0.25f}, {-5, 100, 0}};
  for (const Case& c : cases) {
    g.soldier().armour->hit_points = c.hit_points;
    g.soldier().armour->max_hit_points = c.max;
    EXPECT_EQ(g.next().health, c.health) << c.hit_points << " of " << c.max;
  }
}

TEST(BotViewRecord, SeatedInTheLevelsTank) {
  OneBot g;
  ASSERT_TRUE(g.last);
  std::optional<ObjectRow> tank;
  for (int t = 0; t < 900 && !tank; ++t) {
    for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
      const ControlObject& o = g.sim.control_objects[ObjectRow(r)];
      if (!o.removed && !o.in_vehicle && std::string_view(o.template_name) == "Sherman") tank = ObjectRow(r);
    }
    if (!tank) g.next();
  }
  ASSERT_TRUE(tank) << "the level's spawners make a Sherman";
  const ObjectRow me = *g.last->soldier;
  for (uint64_t seat = 0; seat < g.sim.control_objects[*tank].seats.size(); ++seat) {
    if (g.soldier().in_vehicle) entry::exit_vehicle(g.sim, me, *g.soldier().in_vehicle);
    entry::enter_seat(g.sim, me, *tank, seat);
    const BotView& v = g.next();
    const ControlObject& t = g.sim.control_objects[*tank];
    if (!g.soldier().in_vehicle) continue;
    ASSERT_TRUE(v.seat) << seat;
    EXPECT_EQ(v.seat->vehicle, *tank);
    EXPECT_EQ(v.seat->seat, g.soldier().seat);
    EXPECT_EQ(v.seat->name, std::string_view(t.template_name));
    std::vector<craft::PartPose> poses;
    craft::part_poses(t.mover.craft.parts, t.mover.body.orientation, t.mover.body.position, false, true, poses);
    std::optional<size_t> camera;
    for (size_t i = 0; i < t.mover.craft.parts.size() && !camera; ++i) {
      if (t.mover.craft.parts[i].kind == CraftPartKind::Camera && t.mover.craft.parts[i].group == v.seat->seat) camera = i;
    }
    EXPECT_EQ(v.seat->seat_rotation, camera ? poses[*camera].surface : t.mover.body.orientation) << seat;
    size_t weapons = 0;
    uint8_t alt = 0;
    for (const MountedWeapon& m : t.mounted_weapons) {
      if (t.mover.craft.parts[m.part].group != v.seat->seat) continue;
      ++weapons;
      if (m.weapon.tmpl->fire_input == 23) alt = m.weapon.tmpl->velocity > 0 ? 2 : std::max<uint8_t>(alt, 1);
    }
    EXPECT_EQ(v.seat->parts.size(), weapons) << seat;
    EXPECT_EQ(v.seat->alt_fire, alt) << seat;
    EXPECT_EQ(v.seat->kind, craft::vehicle_class(t, poses));
    EXPECT_FALSE(v.seat->driving);
  }
}

}  // namespace
}  // namespace sim
