// The life's construction, its stream, its first-tick seeding and the lone controller operations. The seed of a
// life depends only on the seed base, the player index and the tick of its first step, so two games run alike.
#include "bots/individual/life.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "base/list_room.h"
#include "bots/api/hull_line.h"
#include "bots/body/walker_state.h"
#include "bots/body/world.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace life {

std::unique_ptr<Life> new_life(const LevelTuning& tuning, std::shared_ptr<body::BodyWorld> world, uint64_t player,
                               uint64_t seed_base) {
  auto life = std::make_unique<Life>();
  life->tuning = tuning;
  life->vehicle_tuning = vehicle_part(tuning);
  life->world = std::move(world);
  life->player = player;
  life->seed_base = seed_base;
  life->combat.armour_filter = true;  // the firing's own choice for bots on foot: no rifle fire at armour
  pilot::reset(life->pilot);
  const sim::EnvSwitches& env = sim::env_switches();
  if (env.spot_trace) life->spot_recorder = std::make_unique<spot_trace::SpotRecorder>(seed_base, player);
  if (env.fire_trace) life->fire_recorder = std::make_unique<fire_trace::FireRecorder>(seed_base, player);
  return life;
}

float draw(RandomStream& stream) { return stream.uniform(); }

uint64_t tick_count(double t) {
  const double k = std::round(30.0 * t);
  if (std::isnan(k) || k <= 0) return 0;
  if (k >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(k);
}

uint64_t seed_at(uint64_t seed_base, uint64_t player, double t) {
  return (seed_base * SEED_MULTIPLIER) ^ (player << 32) ^ tick_count(t);
}

// The working lists that follow the game's tables get their room at the life's first tick: those of the object
// table its room (or twice its rows, if more), those of the players the players table, the stage every input
// slot. A bot that first boards, stalks a vehicle or fights minutes into the round then allocates nothing for
// them.
namespace {

void give_room(Life& life, const sim::BotView& view) {
  if (!view.sim) return;
  const size_t room = bot_api::object_room(view);
  const size_t rows = std::max(2 * view.sim->control_objects.size(), room), players = view.sim->players.size();
  life.lists.object_room = room;
  // The stage swaps with the bot's answer, which has room for every input slot once.
  base::ensure_room(life.lists.stage, sim::INPUT_SLOTS);
  VehicleState& v = life.vehicle;
  sapper::SapperState& s = life.sapper;
  for (std::vector<bot_api::SoldierView>* list :
       {&v.objects, &s.objects, &life.lists.soldiers, &life.supply.objects, &life.pilot.objects}) {
    base::ensure_room(*list, rows);
  }
  base::ensure_room(v.ground_way, walker::WAY_ROOM);  // a drive way as the search answers it, bound for the walker's
  base::ensure_room(v.candidates, rows);
  base::ensure_room(v.leave_alone, rows);  // a life refuses each vehicle at most once
  for (std::vector<sim::Vec3>* list : {&v.mate_points, &v.enemy_points, &life.combat.lists.mates}) {
    base::ensure_room(*list, players);
  }
  base::ensure_room(life.combat.lists.enemies, players);
  base::ensure_room(life.combat.lists.candidates, players);
  base::ensure_room(life.combat.lists.visible, players);
  base::ensure_room(life.combat.lists.hull_hits, bot_api::HULL_HIT_ROOM);
  base::ensure_room(s.snapshot, rows);
  base::ensure_room(s.previous, rows);
  base::ensure_room(s.route, walker::WAY_ROOM);  // the sapper's route, as long as a walker's way
  base::ensure_room(v.mines, body::MINE_LIST_ROOM);  // the driver's copy of his side's mines
}

}  // namespace

void seed(Life& life, const sim::BotView& view) {
  const double t = view.time;
  const uint64_t s0 = seed_at(life.seed_base, life.player, t);
  life.started = 1;
  life.start_time = t;
  // The lists of the level's flags get their whole room now: a bot that first heads for a flag minutes into the
  // round (after riding, mining or flying) allocates nothing then.
  if (view.sim && view.sim->conquest) {
    const size_t flags = view.sim->conquest->control_points.size();
    for (std::vector<bot_api::FlagView>* list : {&life.lists.flags, &life.vehicle.flags, &life.sapper.flags,
                                                 &life.pilot.flags}) {
      base::ensure_room(*list, flags);
    }
    base::ensure_room(life.lists.flag_infos, flags);
    base::ensure_room(life.sapper.enemy, flags);
  }
  give_room(life, view);
  walker::start(life.walker, view);
  life.marks.ready_at = t + 0.2 * uniform_of(s0 + 1 * STREAM_STEP);
  life.combat.react_until = std::max(life.combat.react_until, life.marks.ready_at);
  life.clock.vehicle_coin = life.tuning.trait_chance > uniform_of(s0 + 2 * STREAM_STEP);
  life.clock.half_coin = uniform_of(s0 + 3 * STREAM_STEP) < 0.5f;
  const float u4 = uniform_of(s0 + 4 * STREAM_STEP);
  life.rng.state = s0 + 4 * STREAM_STEP;
  if (life.tuning.start_chance > u4) {
    const double v = std::max(static_cast<double>(uniform_of(s0 + 5 * STREAM_STEP)), NORMAL_FLOOR);
    const double w = uniform_of(s0 + 6 * STREAM_STEP);
    life.rng.state = s0 + 6 * STREAM_STEP;
    const double delay =
        std::exp(std::cos(2.0 * std::numbers::pi * w) * std::sqrt(-2.0 * std::log(v)) * 0.6) *
        life.tuning.start_delay_s;
    life.vehicle.retry_set = true;
    life.vehicle.retry_at = t + delay;
  }
  sapper::init(life.sapper, view, life.rng, life.vehicle_tuning);
}

void keep_room(Life& life, const sim::BotView& view) {
  if (bot_api::object_room(view) > life.lists.object_room) give_room(life, view);
}

sim::SpawnChoice spawn_choice(const Life&) { return sim::SpawnChoice{.tag = sim::SpawnChoiceTag::NoChoice}; }
std::optional<sim::RadioCall> radio(const Life&) { return std::nullopt; }
uint8_t flag_slot(const Life&) { return 255; }

// The controller's tick, which only a lone bot's life gets (a team member's step runs the life itself). With no
// move step to hand it air orders, a lone pilot flies a plane that lifts vertically off vertically and an airship as
// an airship: flown as a plane, the jet's throttle keeps its lift engine at full and it climbs without end, and the
// airship never leaves the ground. It gets no order, dogfight or gunship flags.
void Life::tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) {
  if (view.seat && view.seat->seat == 0) {
    pilot.vtol_allowed = true;
    pilot.airship_mode = true;
  }
  life::tick(*this, view, inputs);
}
std::optional<sim::RadioCall> Life::radio(sim::BotView&) { return life::radio(*this); }
sim::SpawnChoice Life::spawn_choice(sim::SpawnInput&) { return life::spawn_choice(*this); }
uint8_t Life::flag_slot() { return life::flag_slot(*this); }

}  // namespace life
