// The Sim: the whole game state of one server, made once for the run next to the Level it refers to. It owns the
// tables of players, control objects, placed objects, projectiles, spawner states and supply depots, the history
// logs, the round and mode states, the settings, the bots' factories and controllers, the clock and one random
// state. Everything refers to a player, object or projectile by its row in these tables, never by address.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ring_queue.h"
#include "sim/bot_controller.h"
#include "sim/capture_unit.h"
#include "sim/contact_scratch.h"
#include "sim/control_object.h"
#include "sim/entry/mounted_scratch.h"
#include "sim/logs.h"
#include "sim/modes.h"
#include "sim/obstacles.h"
#include "sim/placed_object.h"
#include "sim/players.h"
#include "sim/projectile.h"
#include "sim/projectile_body_scratch.h"
#include "sim/radio.h"
#include "sim/rows.h"
#include "sim/settings.h"
#include "sim/spawner_state.h"
#include "sim/supply_depot.h"

namespace sim {

struct Level;

inline constexpr uint64_t RNG_SEED = 0x9E3779B97F4A7C15;

// A damage noted during a tick and applied by the tick afterwards.
// A rider of a vehicle destroyed in this phase who leaves alive into the free seat of its carrier; the seat rules
// take him out once the phase's damage is done.
struct CarrierEscape {
  ObjectRow rider;
  ObjectRow vehicle;
};

// A contact of this tick that may hurt, as the collision phase put it to the damage rules: the row, the contact,
// the question and the answer (none: it does not hurt). `pending` is the place its damage takes among the tick's
// collision damages.
struct CollisionAsk {
  ObjectRow row;
  Contact contact;
  CollisionQuery query;
  size_t pending = 0;
  std::optional<float> answer;
};

struct QueuedDamage {
  ObjectRow target;
  float amount = 0;
  uint8_t cause = 0;                // cause code
  std::optional<ObjectRow> source;  // the row blamed
};

// Whether a finished round waits for its restart.
enum class RoundOver : int32_t { Running = 0, Over = 1 };
std::string_view name(RoundOver state);

// A projectile whose template carries collision shapes, with those shapes (shared with the template cache, in the
// projectile's own frame).
struct ProjectileShapes {
  ProjectileRow projectile;
  std::shared_ptr<const std::vector<Obstacle>> shapes;
};

// What spawning a projectile needs of its template, found once for each name the game asks for (the template
// none when the name is not a projectile's): the template all its projectiles share, whether it carries depots or
// spawners, and the shapes it carries.
struct ProjectileKind {
  std::string name;
  std::shared_ptr<const ProjectileTemplate> tmpl;
  bool carries_supplies = false;
  std::shared_ptr<const CarriedObstacles> carried;
};

// The spawn-wave clock, seconds. `open` counts down to the next wave; then `next` counts the pause after it
// (`gap`), and when that runs out the next countdown starts at `length`.
struct SpawnWaves {
  float open = 0;
  float next = 5;
  float gap = 5;
  float length = 20;
};

struct Sim {
  static Sim create(const Level& level, double dt);

  // Tables and per-tick lists.
  base::Table<ControlObject, ControlObjectTag> control_objects;
  base::Table<Player, PlayerTag> players;
  base::Table<PlacedObject, PlacedObjectTag> placed_objects;  // emptied by each round restart
  base::Table<Projectile, ProjectileTag> projectiles;         // live or ended
  base::RingQueue<ProjectileRow> ended_projectiles;           // in the order their flights ended
  // Hit lists with room, made when the level starts, one for each projectile row the table will add: a new row
  // takes one, so that a table climbing to its high-water mark allocates nothing.
  std::vector<std::vector<ProjectileHit>> spare_hit_lists;
  std::vector<SpawnerState> spawners;        // emptied by each round restart
  uint64_t spawners_cut = 0;  // spawners of created objects left out: the list held the level's cap already
  std::vector<SupplyDepot> supply_depots;
  std::vector<PlacedCharge> explosives;      // one record per soldier and firearm name
  std::vector<std::vector<ProjectileRow>> spare_charge_rings;  // dropped records' charge lists, kept for their room
  std::vector<QueuedDamage> queued_damage;   // taken whole by the tick
  std::vector<QueuedDamage> queued_damage_taken;  // the tick's taken list, kept for its storage
  // The shapes of live projectiles placed in the world, each tagged with its projectile, rebuilt from
  // projectile_pairs whenever projectiles spawn or step; lent read-only to the contact pass. The list is refilled
  // in place, so a steady number of shapes costs no allocation.
  std::vector<Obstacle> projectile_shapes;
  std::vector<ProjectileShapes> projectile_pairs;  // emptied at round end
  // The projectile step's own lists, kept between ticks so that they are refilled rather than made anew: the
  // shapes it took out of the Sim for its hit tests, its work list (read by the damage code and the tests until
  // the next step), and the copy of a projectile that the damage code is handed.
  std::vector<Obstacle> projectile_shapes_taken;
  std::vector<ProjectileWork> projectile_work;
  std::vector<ProjectileWork> projectile_body_hits;
  std::vector<ObjectRow> projectile_left_out;  // the rows a projectile body does not meet
  projectile::BodyScratch projectile_body_scratch;  // the lists of one body's contacts, refilled per body
  std::vector<uint32_t> projectile_grid_ids;   // the static obstacles the grid lists for one segment
  std::vector<HitRecord> projectile_object_hits;  // one object's bone or part hits of a segment
  std::vector<ProjectileKind> projectile_kinds;    // grows by one for each new name asked for
  // The tick's requests of the step, drained from the rows' queues (each with its row) and refilled each tick.
  // The shot list takes room as soldiers are made, for every soldier's list filled at once (spawn.cpp).
  std::vector<std::pair<ObjectRow, ProjectileRequest>> shot_requests;
  std::vector<std::pair<ObjectRow, ObjectRequest>> object_requests;
  Projectile projectile_copy;
  // The collision pass's lists, kept between ticks: one row's contacts and the damages the pass queues.
  std::vector<Contact> collision_contacts;
  std::vector<QueuedDamage> collision_damages;
  std::vector<CollisionAsk> collision_asks;  // this tick's questions to the damage rules, kept until the next
  std::vector<conquest::Unit> capture_units;  // the rows that can take control points, refilled each tick
  std::vector<PlayerRow> removal_list;       // bots waiting to be retired
  std::optional<ObjectRow> damage_source;    // the row blamed for the damage being applied now
  // The riders of vehicles being destroyed, a stack that each destruction pushes its seats on and pops; it takes
  // room for the most seats as vehicles are made (spawn.cpp).
  std::vector<std::optional<ObjectRow>> riders_scratch;
  entry::MountedScratch mounted_scratch;     // the vehicles' seat inputs and mounted weapons, refilled per vehicle
  int64_t object_counter = 0;                // the last serial given to a control object
  int64_t estimated_serial = 0;  // the last serial whose body the bots' damage estimates have met (damage_estimate.h)
  // The movement steps' working lists, refilled every tick (no game state: a copy may start them empty).
  contact::Scratch contact_scratch;

  // History logs, trimmed by trim_history in this order.
  BasedLog<DamageEntry> damage_log;
  BasedLog<BlastEntry> blast_log;
  BasedLog<HitEntry> hit_log;
  std::vector<HitDetailEntry> hit_log2;
  std::vector<BlastEffectEntry> blast_effect_log;
  std::vector<RespawnEntry> respawn_log;
  std::vector<KitPickupEntry> kit_pickups;
  BasedLog<SpawnLogEntry> spawn_log;
  BasedLog<PlayerEvent> player_events;
  BasedLog<RadioEntry> radio_log;
  std::vector<SupplyEvent> supply_log;

  // Round clock and mode states.
  RoundOver round_over = RoundOver::Running;
  float restart_in = 0;           // seconds until the restart after a round end
  double round_started_at = 0;    // simulation seconds
  SpawnWaves waves;
  int32_t spawn_pass_in = 0;      // ticks until the next spawn pass
  float start_countdown = 0;      // seconds of the start delay left; the round runs when it reaches 0
  uint32_t humans_needed = 0;     // humans still missing to reach min_humans
  bool round_running = false;
  std::optional<ConquestState> conquest;
  std::optional<CtfState> ctf;
  std::optional<ObjectiveState> objective;

  // Teams and settings.
  std::array<float, 2> team_weights{1.0f, 1.0f};  // target shares of teams 1 and 2
  uint64_t bot_target = 0;                        // players kept up with bots; 0: no bot management
  float tk_penalty_s = 1.0f;  // wave periods added to a respawn delay per punished team kill
  float tk_limit = 5.0f;      // punished team kills after which a human killer is removed
  // The one copy of the settings: friendly fire, kickback and the nose camera (the server's start-up sets them),
  // and the points per score event (each round start reads them from the mode's score script). The replica
  // copies both whole.
  ServerSettings server_settings;
  ScoreManagerSettings score_settings;
  float start_delay = 0;   // seconds each round waits before it runs
  uint32_t min_humans = 0;  // humans whose arrival restarts the round afresh; 0: none
  uint32_t rounds_played = 0;  // rounds ended so far

  // World, time and bots.
  const Level& level;  // fixed for the Sim's life; read-only
  double dt = 0;   // tick length, seconds
  double time = 0;     // simulation seconds
  uint64_t tick = 0;   // ticks done
  uint64_t rng = RNG_SEED;
  std::map<Side, std::unique_ptr<ControllerFactory>> factories;        // by side
  std::map<PlayerRow, std::unique_ptr<BotController>> controllers;     // by player row
  std::map<PlayerRow, BotSlot> bot_slots;  // by player row, beside each controller
  SpawnInput spawn_input;                  // the spawn pass's, refilled for each bot's spawn choice
  std::vector<CarrierEscape> carrier_escapes;  // filled by the destruction of vehicles, emptied by the seat rules
  bool depots_built = false;  // the level's fixed supply depots have been made
  // The players as the bots see them before their own side and sight (sim/player_probe.h): filled by the bot phase
  // while the Sim stands still for the bots, and current only while `player_table_tick` is the tick.
  std::vector<PlayerView> player_table;
  std::optional<uint64_t> player_table_tick;
  // The bot phase's running time in seconds, summed over the ticks while `time_bot_phase` is set (the benches set
  // it to give the bots' share of a step); no rule of the game reads either.
  bool time_bot_phase = false;
  double bot_phase_seconds = 0;

 private:
  Sim(const Level& level, double dt);
};

// The simulation's one random source (xorshift64*): advances the state and returns a 31-bit value. A draw modulo
// n is this value modulo n; every use draws afresh, in the order the tick and the player operations ask.
uint32_t random(Sim& sim);

// Shortens every history log longer than 2 x keep to its newest keep entries and reduces its reserved capacity to
// 2 x keep; a log with a base adds the number dropped to it. The server calls it every 300 ticks with 4096.
void trim_history(Sim& sim, uint64_t keep);

}  // namespace sim
