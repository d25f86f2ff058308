// A bot's life: everything one bot keeps about itself between ticks (its random stream, its activity label, its
// timers, its goal and combat spot, its target memory and the records of the bodies that carry out its
// activities), its construction and first-tick seeding, and the four controller operations of a lone bot, whose
// controller the life itself is. A lone bot's life lasts one life of its soldier: the game drops the controller
// at the spawn choice, so every life is made and seeded afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/walker_state.h"
#include "bots/body/world.h"
#include "bots/individual/fire_state.h"
#include "bots/individual/fire_trace.h"
#include "bots/individual/life_tuning.h"
#include "bots/individual/pilot/pilot.h"
#include "bots/individual/random.h"
#include "bots/individual/sapper.h"
#include "bots/individual/spot_trace.h"
#include "bots/individual/vehicle_state.h"
#include "bots/plans/cover_search.h"
#include "bots/plans/records.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr uint64_t SEED_MULTIPLIER = 0x1000000001B3;  // 2^44 + 0x1B3: mixes the seed base into the seed
inline constexpr size_t RESULT_ROOM = 8;                     // inputs a tick's list has room for

enum class GoalKind : uint8_t { Own = 0, Other = 1, None = 2 };

// The fields of the fighting state that the life keeps beside the firing's own record.
struct CombatMarks {
  double ready_at = 0;          // start time + 0.2 u at the first tick
  double goal_chosen_at = -100; // the last flag-goal choice [s]
  double walk_fight_until = 0;  // the next re-decision of fighting while walking [s]
  float health_seen = 1.0f;     // the health share at the last tick
  bool stand_fight = false;     // fight standing where the bot is
  bool ready_now = false;       // fire_ready skips the second ready time
  bool fire_blocked = false;    // fire_ready answers false
  // Switches, off for a lone bot; a team member's configuration sets them.
  bool fire_gate_enable = false;
  bool close_crouch = false;
  bool keep_target = false;
  bool tank_cover = false;
  bool aim_jam = false;
  bool reason_gate = false;
};

// When the bot looks for a vehicle, when it leaves the one it sits in, and the coins of its first tick.
struct VehicleClock {
  double seated_s = 0;             // cleared whenever the bot sits in a vehicle
  std::optional<double> leave_at;  // set while the bot sits in a vehicle: when it leaves [s]
  double boarded_at = 0;
  bool fixed_seat = false;         // the vehicle is a fixed weapon
  bool vehicle_coin = false;
  bool half_coin = false;
};

struct LeaveTurn {
  float hx = 0, hz = 0;  // the heading to turn to
  double until = 0;
};

struct ShoreState {
  std::optional<double> shore_since;
  std::optional<LeaveTurn> leave_turn;
  bool on_water = false;
};

struct BoardOrder {
  uint64_t row = 0;    // the vehicle's object row
  uint64_t point = 0;  // the seat to approach
};

struct SpotArrival {
  sim::Vec3 point{};
  double time = 0;
};

struct LastSeen {
  double time = 0;
  sim::Vec3 point{};
};

struct MoveTarget {
  sim::Vec3 point{};
  float radius = 0;
};

// The bot's combat position: the position search's choice kept whole, with the label of the query that found it
// ("here" for the bot's own position).
struct CombatSpot {
  std::string_view label;
  tactics::TpsChoice choice;
};

// The lists the life fills each tick; they keep their room.
struct LifeLists {
  std::vector<sim::ControlInput> stage;              // a stage's answer before it becomes the result
  std::vector<bot_api::SoldierView> soldiers;        // the walker's side-step
  std::vector<bot_api::FlagView> flags;
  std::vector<bots::FlagInfo> flag_infos;
  std::vector<sim::Vec3> points;                     // team-mates near or in the corridor
  bot_api::SoldierView air_scratch;                  // the air gunner's look at an aircraft
  bot_api::SoldierView vehicle_view;                 // the object view of the bot's vehicle
  bot_api::SoldierView board_view;                   // the object view of the vehicle it means to board
  std::unique_ptr<tactics::SearchScratch> search;    // made at the first combat spot search
  size_t object_room = 0;                            // the object table's room when the lists took theirs
};

struct Life final : sim::BotController {
  // start
  uint64_t started = 0;
  double start_time = 0;
  // hold
  uint64_t hold_since_set = 0;
  double hold_since = 0;
  // combat
  FireState combat;
  CombatMarks marks;
  // vehicle (seek_vehicle is the boarding's retry clock)
  VehicleState vehicle;
  VehicleClock clock;
  ShoreState shore;
  pilot::PilotState pilot;
  // orders and the supply task
  SupplyState supply;
  std::optional<BoardOrder> board;
  std::optional<SpotArrival> spot_arrival;
  std::optional<LastSeen> last_seen;
  walker::WalkerState walker;
  WalkRecord walk;
  sapper::SapperState sapper;
  sapper::Objective objective;
  std::optional<sim::Vec3> glide_target;
  std::optional<float> turn_memory;
  std::optional<sim::Vec3> suppress_point;
  LevelTuning tuning;
  VehicleTuning vehicle_tuning;
  // goal
  uint64_t goal_index = 0;
  GoalKind goal_kind = GoalKind::None;
  uint64_t ordered_index = 0;
  GoalKind ordered_kind = GoalKind::None;
  std::optional<CombatSpot> spot;
  // setup
  std::shared_ptr<body::BodyWorld> world;
  std::string_view trace_name = "bots";
  std::string_view activity;
  uint64_t player = 0;
  uint64_t seed_base = 0;
  RandomStream rng;
  // timings
  double hold_after_choice_s = 45.0;
  double hold_after_arrival_s = 30.0;
  float hold_radius_m = 40.0f;
  float defend_radius_m = 25.0f;
  double stay_until = 0;
  double lay_down_at = -10.0;
  double spot_chosen_at = -10.0;
  double spot_checked_at = 0;
  // traces
  std::unique_ptr<spot_trace::SpotRecorder> spot_recorder;
  std::unique_ptr<fire_trace::FireRecorder> fire_recorder;
  // goal point
  uint32_t goal_point_set = 0;
  body::GroundPoint goal_point{};
  std::optional<MoveTarget> move_target;
  std::optional<body::GroundPoint> walk_step;
  // switches
  bool try_here = false;
  bool spot_mode = false;
  bool straight_way = false;
  bool prone_rule = false;
  // goal flag
  int32_t goal_flag_owner = 0;
  float goal_radius = 0;
  int32_t most_rounds = 0;
  // flags
  bool defend_pull = false;
  bool settled = false;
  bool use_toggle = false;
  bool no_boarding = false;
  bool crew = false;
  bool approach_around = false;
  bool leave_vehicle = false;
  bool break_contact = false;
  bool combat_spots = false;
  bool use_cover = false;
  bool lay_down_now = false;
  bool fire_gate = false;
  bool squad_cover = false;

  LifeLists lists;

  // The lone bot's controller operations.
  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override;
  std::optional<sim::RadioCall> radio(sim::BotView& view) override;
  sim::SpawnChoice spawn_choice(sim::SpawnInput& view) override;
  uint8_t flag_slot() override;
};

// A new life for `player`: every field at its default, the tuning copied, the world shared, recorders only with
// their trace switches on. Seeded at its first tick.
std::unique_ptr<Life> new_life(const LevelTuning& tuning, std::shared_ptr<body::BodyWorld> world, uint64_t player,
                               uint64_t seed_base);

// One draw of the life's stream (SplitMix64).
float draw(RandomStream& stream);

// The seed at time t: seed_base × 0x1000000001B3 xor (player << 32) xor round(30 t).
uint64_t seed_at(uint64_t seed_base, uint64_t player, double t);
// round(30 t) as an unsigned tick count: NaN or negative 0, too large all ones.
uint64_t tick_count(double t);

// The first-tick seeding: start time, the walker's anchor, the ready time, the coins, the vehicle-seek timer and
// the sapper's setup.
void seed(Life& life, const sim::BotView& view);
// The lists that follow the object table take its room again, all at once, when the table has grown since they
// took it: on the tick after a new row, not one list at a time whenever each is next filled.
void keep_room(Life& life, const sim::BotView& view);

// One step of the life: the inputs of this tick into `out` (emptied first).
void tick(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out);

// The lone answers.
sim::SpawnChoice spawn_choice(const Life& life);
std::optional<sim::RadioCall> radio(const Life& life);
uint8_t flag_slot(const Life& life);

}  // namespace life
