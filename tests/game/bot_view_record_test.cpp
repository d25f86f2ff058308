// The bot view record as the bot phase builds it on the demo level: a bot's soldier on foot with its kit's
// weapons, its health by its hit points, and seated in each seat of a tank of the level's spawners, where the seat's
// frame is its camera part's and the seat lists the weapons its parts carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "game/entry/entry.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/demo_range.h"
#include "gamemaker/level_world.h"
#include "physics/craft_drive.h"
#include "physics/craft_step.h"
#include "sim/bot_view.h"
#include "sim/sim.h"

namespace sim {
namespace {

// What the test's bot does: the kit it asks for when it spawns and the inputs it presses every tick.
struct Orders {
  std::optional<uint64_t> kit;  // none: no choice, the game's kit
  std::vector<ControlInput> press;
};

struct Recorder : BotController {
  std::optional<BotView>* last;
  const Orders* orders;
  Recorder(std::optional<BotView>* l, const Orders* o) : last(l), orders(o) {}
  void tick(BotView& view, std::vector<ControlInput>& inputs) override {
    *last = view;
    inputs.assign(orders->press.begin(), orders->press.end());
  }
  std::optional<RadioCall> radio(BotView&) override { return std::nullopt; }
  SpawnChoice spawn_choice(SpawnInput&) override {
    if (!orders->kit) return {};
    return {.tag = SpawnChoiceTag::NoPoint, .kit = *orders->kit};
  }
};
struct Factory : ControllerFactory {
  std::optional<BotView>* last;
  const Orders* orders;
  Factory(std::optional<BotView>* l, const Orders* o) : last(l), orders(o) {}
  std::unique_ptr<BotController> make_controller(PlayerRow) override {
    return std::make_unique<Recorder>(last, orders);
  }
};

// One bot, the first the game adds (it joins side 2); or, for side 1, the side 1 bot of two, the other one idle.
struct OneBot {
  Sim sim = Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  std::optional<BotView> last;
  Orders orders;
  std::optional<BotView> idle_last;
  Orders idle;
  explicit OneBot(std::optional<uint64_t> kit = std::nullopt, Side side = Side::Two) {
    orders.kit = kit;
    sim.round_running = true;
    sim.bot_target = side == Side::One ? 2 : 1;
    const bool one = side == Side::One;
    sim.factories.emplace(Side::One, std::make_unique<Factory>(one ? &last : &idle_last, one ? &orders : &idle));
    sim.factories.emplace(Side::Two, std::make_unique<Factory>(one ? &idle_last : &last, one ? &idle : &orders));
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
  // Ticks until `done` holds of the bot's view, at most `most` times.
  template <class Done>
  void next_until(Done done, int most) {
    for (int t = 0; t < most && !done(next()); ++t) {
    }
  }
};


// Side 2's first kit (the game's kit for a bot that asks for none): the view lists the gun in his hands, then the
// kit's other weapons in carrying order, with the held gun's name and rounds.
TEST(BotViewRecord, ASoldierOnFootWithTheGamesKit) {
  OneBot g;
  ASSERT_TRUE(g.last);
  const BotView& v = g.next();
  const SoldierAnim& a = *g.soldier().soldier_anim;
  ASSERT_TRUE(a.active_weapon && a.active_weapon->tmpl);
  EXPECT_FALSE(v.seat);
  ASSERT_TRUE(v.weapon_name);
  EXPECT_EQ(*v.weapon_name, a.active_weapon->tmpl->name);
  ASSERT_EQ(v.weapons.size(), 1 + a.carried_weapons.size());
  EXPECT_EQ(v.weapons[0].name, a.active_weapon->tmpl->name);
  for (size_t i = 0; i < a.carried_weapons.size(); ++i) {
    EXPECT_EQ(v.weapons[i + 1].name, a.carried_weapons[i].tmpl->name) << i;
  }
  EXPECT_EQ(v.ammo.size(), v.weapons.size());
  EXPECT_GT(v.rounds, 0u);
  EXPECT_EQ(v.fire_once, a.active_weapon->tmpl->fire_once);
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

// The trial kit's carbine, fired empty (it reloads by itself and throws the empty magazine away) and then topped up
// by the range's crate with its twelve rounds: magazines [30, 30, 12] are 30 rounds and 42 spare; its "itemindex"
// of -3 is listed as 0.
TEST(BotViewRecord, TheTrialCarbineFiredEmptyAndToppedUp) {
  OneBot g(gamemaker::DEMO_TRIAL_KIT_INDEX, Side::One);
  ASSERT_TRUE(g.last);
  ASSERT_EQ(g.last->team, Side::One) << "the trial kit is side 1's";
  ASSERT_TRUE(g.last->weapon_name);
  EXPECT_EQ(*g.last->weapon_name, gamemaker::DEMO_TRIAL_CARBINE);
  const uint32_t full = gamemaker::DEMO_TRIAL_MAG_ROUNDS;
  EXPECT_EQ(g.last->rounds, full);
  EXPECT_EQ(g.last->spare_rounds, 2 * full);
  g.orders.press = {ControlInput{.input = 8, .value = 1}};
  g.next_until([&](const BotView&) { return g.soldier().soldier_anim->active_weapon->magazines.size() < 3; }, 600);
  g.orders.press.clear();
  g.next_until([&](const BotView& v) { return v.rounds == full; }, 90);
  ASSERT_EQ(g.soldier().soldier_anim->active_weapon->magazines, (std::vector<int32_t>{30, 30}));
  // To the crate behind the hill, which has rounds of no other weapon's type.
  const double x = gamemaker::DEMO_RANGE_CRATE_X_M + 1, z = gamemaker::DEMO_RANGE_Z_M;
  g.soldier().mover.body.position =
      Vec3{static_cast<float>(x), static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, z)) + 1,
           static_cast<float>(z)};
  g.next_until([&](const BotView& v) { return v.spare_rounds > full; }, 300);
  for (int t = 0; t < 60; ++t) g.next();
  ASSERT_EQ(g.soldier().soldier_anim->active_weapon->magazines, (std::vector<int32_t>{30, 30, 12}));
  const BotView& v = g.next();
  EXPECT_EQ(v.rounds, 30u);
  EXPECT_EQ(v.spare_rounds, 42u);
  ASSERT_FALSE(v.weapons.empty());
  EXPECT_EQ(v.weapons[0].name, gamemaker::DEMO_TRIAL_CARBINE);
  EXPECT_EQ(v.weapons[0].item_index, 0u) << "itemindex -3";
  ASSERT_FALSE(v.ammo.empty());
  EXPECT_EQ(v.ammo[0].in_magazine, 30u);
  EXPECT_EQ(v.ammo[0].spare, 42u);
}

// The range's armoured car, seat by seat: the driver's seat has no sight and no weapon (the car's own frame, no
// alternate fire); the gunner's has the sight on the turret's ring, whose frame follows the ring as his mouse turns
// it, and a launcher with speed among its "c_PIAltFire" weapons (2); the rear seat only a flare pot without (1).
TEST(BotViewRecord, SeatedInTheRangesArmouredCar) {
  OneBot g;
  ASSERT_TRUE(g.last);
  std::optional<ObjectRow> car;
  for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
    const ControlObject& o = g.sim.control_objects[ObjectRow(r)];
    if (!o.removed && std::string_view(o.template_name) == gamemaker::DEMO_ARMOURED_CAR) car = ObjectRow(r);
  }
  ASSERT_TRUE(car) << "the range's spawner makes the car at the round start";
  const ObjectRow me = *g.last->soldier;
  struct Case {
    uint64_t seat;
    uint8_t alt_fire;
    size_t weapons;
    bool sight;
  } cases[] = {{0, 0, 0, false}, {1, 2, 3, true}, {2, 1, 1, false}};
  // The frame the bot phase gives the seat at the start of the next tick: the sight's pose now, or the car's.
  auto frame_now = [&](std::optional<size_t> sight) {
    const ControlObject& t = g.sim.control_objects[*car];
    std::vector<craft::PartPose> poses;
    craft::part_poses(t.mover.craft.parts, t.mover.body.orientation, t.mover.body.position, false, true, poses);
    if (!sight) return std::pair(t.mover.body.orientation, t.mover.body.position);
    return std::pair(poses[*sight].surface, poses[*sight].position);
  };
  std::optional<size_t> sight;
  const ControlObject& t = g.sim.control_objects[*car];
  for (size_t i = 0; i < t.mover.craft.parts.size(); ++i) {
    if (t.mover.craft.parts[i].name == gamemaker::DEMO_ARMOURED_CAR_SIGHT) sight = i;
  }
  ASSERT_TRUE(sight);
  for (const Case& c : cases) {
    if (g.soldier().in_vehicle) entry::exit_vehicle(g.sim, me, *g.soldier().in_vehicle);
    entry::enter_seat(g.sim, me, *car, c.seat);
    g.orders.press.clear();
    const auto before = frame_now(c.sight ? sight : std::nullopt);
    const BotView& v = g.next();
    ASSERT_TRUE(v.seat) << c.seat;
    ASSERT_EQ(v.seat->seat, c.seat);
    EXPECT_EQ(v.seat->alt_fire, c.alt_fire) << c.seat;
    EXPECT_EQ(v.seat->parts.size(), c.weapons) << c.seat;
    EXPECT_EQ(v.seat->seat_rotation, before.first) << c.seat;
    EXPECT_EQ(v.seat->seat_position, before.second) << c.seat;
    if (!c.sight) continue;
    // The gunner turns the ring for a second: the seat's frame turns with the sight, away from the car's.
    g.orders.press = {ControlInput{.input = 4, .value = 5}};
    for (int i = 0; i < 30; ++i) g.next();
    g.orders.press.clear();
    const auto turned_frame = frame_now(sight);
    const Mat3 car_axes = g.sim.control_objects[*car].mover.body.orientation;
    const BotView& turned = g.next();
    EXPECT_EQ(turned.seat->seat_rotation, turned_frame.first);
    EXPECT_EQ(turned.seat->seat_position, turned_frame.second);
    // The forward axes (third columns) of the car and of the seat now differ by the ring's turn.
    const Mat3& seat_axes = turned.seat->seat_rotation;
    const float along = car_axes[6] * seat_axes[6] + car_axes[7] * seat_axes[7] + car_axes[8] * seat_axes[8];
    EXPECT_LT(along, std::cos(20 / 57.29578f)) << "the turret turned more than 20 degrees";
  }
}

}  // namespace
}  // namespace sim
