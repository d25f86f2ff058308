// The sapper body of a bot that carries explosive packs or anti-vehicle mines: packs planted on a slow enemy
// vehicle and fired with the detonator when an enemy comes near, one pack 30 m before the objective, mines laid
// across an enemy vehicle's track, and the flag route mined at the start of a life. Its phases, the mine plan of a
// life's first tick, the stop of a vehicle that brings the sapper to its spots, and its walk on foot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/world.h"
#include "bots/individual/fire_state.h"
#include "bots/individual/random.h"
#include "bots/individual/vehicle_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace sapper {

using body::GroundPoint;
using body::WorldPoint;

enum class Phase : uint32_t {
  Idle = 0,
  PlanFlagMines = 1,
  LayMines = 2,
  GoToPackSpot = 3,
  StalkVehicle = 4,
  PlacePacks = 5,
  WalkOff = 6,
  Detonate = 7
};
std::string_view name(Phase phase);

struct TrackedObject {
  uint64_t row = 0;
  sim::Vec3 position{};
};

struct Ambush {
  GroundPoint point{};
  GroundPoint direction{};  // a unit ground vector
};

// The payload of the running phase; each phase reads only its own fields.
struct PhaseData {
  double started = 0;               // LayMines, GoToPackSpot, StalkVehicle, PlacePacks, WalkOff
  std::vector<GroundPoint> spots;   // LayMines: the next spot first
  GroundPoint spot{};               // GoToPackSpot
  uint64_t target = 0;              // StalkVehicle, PlacePacks
  uint32_t remaining = 0;           // PlacePacks
  int32_t last_packs = -1;          // PlacePacks
  uint8_t with_target = 0;          // PlacePacks
  sim::Vec3 packs_at{};             // WalkOff
  double until = 0;                 // Detonate
};

struct SapperState {
  std::vector<TrackedObject> snapshot;  // every object's position at the last scan
  uint32_t armed = 0;
  sim::Vec3 armed_at{};
  Phase phase = Phase::Idle;
  PhaseData data;
  double board_after = 0;
  double next_scan = 0;
  double snapshot_time = 0;
  double next_armed_check = 0;
  std::optional<Ambush> ambush;     // the move step's
  uint8_t spot_chosen = 0;
  GroundPoint spot_ahead{};
  uint32_t packs_placed = 0;
  uint32_t mines_laid = 0;
  int32_t last_count = -1;
  uint8_t packs_to_objective = 0;
  uint8_t no_flag_mines = 0;
  uint8_t along_ambush = 0;         // the move step's
  uint8_t fire_toggle = 0;
  uint8_t replan = 0;
  // Working lists, refilled by each use.
  std::vector<TrackedObject> previous;
  std::vector<bot_api::SoldierView> objects;
  bot_api::SoldierView target;    // the stalked or mined vehicle's view
  std::vector<bot_api::FlagView> flags;
  std::vector<size_t> enemy;        // indices of enemy-held flags
  std::vector<GroundPoint> route;
};

// The life's objective as the sapper reads and writes it.
struct Objective {
  std::optional<uint64_t> flag;        // the objective flag's index
  bool enemy_holds = false;
  sim::Side owner = sim::Side::None;   // the objective's owner side
  std::optional<GroundPoint> point;    // the objective point
};

// What the sapper reads and writes of its life besides its own record.
struct LifeParts {
  const life::VehicleTuning& tuning;
  body::BodyWorld& world;
  life::FireState& fire;
  std::vector<WorldPoint>& way;   // the walk record's way points
  life::WalkRecord& walk;
  life::VehicleState& vehicle;
  Objective& objective;
  uint8_t& board_toggle;
  bool no_boarding = false;
};

// One sapper tick: false declines the tick; true hands `out` (possibly empty) on as the tick's inputs.
bool step(SapperState& state, const sim::BotView& view, const LifeParts& parts, bool engaged,
          std::vector<sim::ControlInput>& out);

// The walk toward a ground point: false once within `arrive` (ground); otherwise true with the tick's inputs.
bool walk_to(SapperState& state, const sim::BotView& view, const LifeParts& parts, GroundPoint goal, float arrive,
             std::vector<sim::ControlInput>& out);

// The straight-walk test handed to the way search; its context is a StraightContext.
struct StraightContext {
  const sim::BotView* view = nullptr;
  uint8_t strict = 0;
};
bool straight_ok(const body::AreaFilter& filter, GroundPoint point);

// Phase Idle, the spot list freed, the walk record invalidated and the main weapon asked for.
void give_up(SapperState& state, const sim::BotView& view, life::FireState& fire, std::vector<WorldPoint>& way,
             life::WalkRecord& walk);

// An enemy soldier on foot within radius / 2 of the point, or a live enemy object within radius.
bool enemy_near(const sim::BotView& view, sim::Vec3 point, float radius, std::span<const bot_api::FlagView> flags,
                std::vector<bot_api::SoldierView>& objects);
// The owner of the flag nearest to the point among those within 80 m; none without one.
std::optional<sim::Side> near_flag_owner(std::span<const bot_api::FlagView> flags, sim::Vec3 point);

// What the pack target test reads besides the object.
struct PackContext {
  const sim::BotView& view;
  std::span<const bot_api::FlagView> flags;
  std::span<const TrackedObject> previous;
  float dt = 0;
  std::span<const uint64_t> leave_alone;
};
bool pack_candidate(const PackContext& context, const bot_api::SoldierView& o);

// Indices of the flags held by a side other than nobody and the bot's, in flag order.
void enemy_flags(std::span<const bot_api::FlagView> flags, const sim::BotView& view, std::vector<size_t>& out);
// The index among `candidates` of the flag nearest (ground) to the point; the first of equals.
size_t nearest_flag(std::span<const bot_api::FlagView> flags, std::span<const size_t> candidates, sim::Vec3 point);
// The mine spots of indices first .. end - 1: with `along` 16 m apart along the direction, 2.5 m to alternate sides;
// without, a row across it at (i - 1.5) × 5.5 m. A spot counts where the terrain lies more than 0.5 m above the
// reference. Appended to `out`.
void mine_spots(bool along, GroundPoint origin, GroundPoint direction, uint32_t first, uint32_t end,
                const sim::BotView& view, float reference, std::vector<GroundPoint>& out);
// The spots across a track at T: 4 - laid of them, centred, 5.5 m apart, on land; nearest the bot first.
void track_spots(GroundPoint track, GroundPoint direction, uint32_t laid, const sim::BotView& view,
                 std::vector<GroundPoint>& out);

// How far from its own flag a bot mines the flag route: 40, 55, 70 or 85 m by its player index mod 4.
float route_metres(uint64_t player);
// The point `metres` along the route from its last point back toward its first, and the unit direction of that
// segment away from the last point; segments of length 0 are skipped; none when the route is shorter.
std::optional<Ambush> route_point(std::span<const GroundPoint> route, float metres);

// The mine plan of a life's first tick: up to two draws, none without a usable "landmine" or the sapper switch.
void init(SapperState& state, const sim::BotView& view, life::RandomStream& random, const life::VehicleTuning& tuning);
// Whether a bot driving toward its mine spots should leave its vehicle now; a stop restarts the phase.
bool leave_check(SapperState& state, const sim::BotView& view, const sim::SeatView& seat);

}  // namespace sapper
