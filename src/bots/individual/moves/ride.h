// Vehicles in the move step: which vehicle a team member boards (its crew order, a fixed weapon of its own choice,
// the vehicle an engineer noted), how it walks up to it, the riding rules that keep a driver still or make a rider
// get out, and the cover a soldier on foot takes from an enemy tank. The decisions are written into the life's
// board order, no_boarding, leave_vehicle, stay_until, movement target and break_contact flag.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/path_graph.h"
#include "bots/individual/life.h"
#include "bots/individual/moves/care.h"
#include "bots/individual/moves/searches.h"
#include "bots/plans/order_kinds.h"
#include "sim/bot_view.h"

namespace moves {

inline constexpr double BOARD_TRY_S = 20.0;        // a board attempt older than this becomes a refusal
inline constexpr float BOARD_FAR_MARGIN_M = 6.0f;  // farther than the radius + this from an ordered vehicle is far
inline constexpr float BOARD_MIN_HEALTH = 0.1f;
inline constexpr double OWN_PICK_S = 10.0;         // a fixed weapon of the member's own choice is boarded so long
inline constexpr float OWN_PICK_RANGE_M = 20.0f;
inline constexpr float OWN_PICK_AIR_M = 400.0f;    // an enemy aircraft this near the weapon makes it worth manning
inline constexpr float OWN_PICK_FLAG_M = 80.0f;
inline constexpr float OWN_PICK_ENEMY_M = 120.0f;
inline constexpr float OWN_PICK_EYE_M = 1.2f;
inline constexpr double NOTED_S = 60.0;
inline constexpr double FIXED_LEAVE_S = 10.0;      // a fixed gun is left after this without an enemy
inline constexpr float ROUTE_HEIGHT_M = 30.0f;     // a plane flies this high over its route point
inline constexpr float TANK_COVER_RADIUS_M = 1.5f;
inline constexpr double TANK_COVER_LOST_S = 3.0;
inline constexpr double TANK_COVER_MAX_S = 20.0;
inline constexpr double TANK_COVER_PAUSE_S = 10.0;
inline constexpr float TANK_COVER_MOVED_M = 8.0f;
inline constexpr std::array<double, 3> DRIVER_STAY_S = {10.0, 12.0, 15.0};  // by skill

// The member's place in its squad or vehicle, as the side's orders name it.
using CrewRole = bots::RoleTag;

// What the team tells the vehicle rules this tick.
struct RideOrders {
  CrewRole role = CrewRole::Leader;
  sim::ObjectRow crew_row;                                   // Drive and Passenger: the vehicle
  uint64_t crew_point = 0;                                   // the seat point to approach
  std::array<std::optional<sim::ObjectRow>, 2> drive_slots;  // vehicles the side wants driven
  std::optional<sim::Vec3> landing;                          // where the first drive slot's aircraft sets down
  std::optional<sim::Vec3> plane_route;                      // the point the first drive slot's plane flies over
  std::optional<sim::Vec3> air_target;
  std::optional<AirContact> air_engage;                      // an enemy aircraft to engage, and where to fly
  std::optional<sim::Vec3> override_goal;
  std::optional<float> stand_off;                            // [m]
  uint64_t drive_word = 0;                                   // riders the driver waits for
  bool urgent = false;
  bool no_boarding = false;
  PlayerSet engineers;
  std::optional<sim::Vec3> goal;                             // the step's goal point
  std::optional<uint64_t> enemy_goal_flag;                   // the goal flag when another side holds it
};

// The member's switches of these rules; all on for team members.
struct RideSwitches {
  bool own_boarding = true;
  bool stop_and_go = true;
  bool ride = true;
  bool stuck = true;
  bool dogfight = true;
  bool vtol = true;
};

struct RideMember {
  uint8_t skill = 1;       // 0 rookie, 1 normal, 2 veteran
  uint8_t kit_role = 255;  // 255 until known
  RideSwitches switches;
};

// When and where the bot last moved 1 m (the move step's last-moved memory).
struct LastMoved {
  double time = -100;
  sim::Vec3 point{};
};

struct BoardTry {
  sim::ObjectRow row;
  double since = 0;
};

struct RideMark {
  sim::ObjectRow row;
  double entered = 0;
};

struct StuckRecord {
  body::GroundPoint point{};
  double seconds = 0;  // accumulated while wanting to move
  double last = 0;
};

enum class StopGo : uint8_t { Hold = 0, Move = 1, Idle = 2 };

struct StopAndGo {
  double since = -100;
  StopGo state = StopGo::Idle;
};

struct OwnPick {
  sim::ObjectRow row;
  double time = 0;
};

struct Approach {
  std::optional<sim::ObjectRow> first_near;
  std::optional<sim::ObjectRow> arrived;
};

// Where a helicopter or airship with riders sets them down: LAND_SHORT_M short of the goal on the side the
// aircraft came from, found when the goal is first handed out, so that the point stays put while it flies there.
struct LandingPoint {
  sim::Vec3 goal{};
  sim::Vec3 point{};
};

struct RideState {
  std::optional<sim::ObjectRow> leave_request;  // the vehicle this member asked to get out of or away from
  bool left_seated = false;                     // the request was made in the vehicle, getting out of it
  std::optional<sim::ObjectRow> refusal;        // the row this step added to the life's refused list
  std::optional<BoardTry> board_try;
  std::optional<sim::ObjectRow> crew_order;     // the vehicle of the last tick's crew order, none under another role
  std::optional<RideMark> ride;
  std::optional<double> driverless;             // since when nobody is at the wheel
  std::optional<double> near_flag;              // since when the crew waits near an enemy flag
  std::optional<StuckRecord> stuck;
  StopAndGo stop_and_go;
  std::optional<OwnPick> own_pick;
  std::vector<uint64_t> tried;                  // fixed weapons given up
  double next_pick_at = -100;
  Approach approach;
  std::optional<double> airborne_at;            // the member's airborne mark, set above 12 m in a flying vehicle
  std::optional<LandingPoint> landing;          // the riders' landing point for the step's goal
  std::vector<bot_api::SoldierView> objects;    // working lists, refilled
  std::vector<bot_api::FlagView> flags;
  bot_api::SoldierView look;                    // one object view, refilled
};

struct TankCover {
  sim::PlayerRow tank;
  double seen = 0;         // last seen [s]
  double first = 0;        // cover first taken [s]
  std::optional<sim::Vec3> cover;
  sim::Vec3 tank_point{};  // where the tank was when the cover was searched
};

struct TankCoverState {
  std::optional<TankCover> held;
  double next_tank_cover_search_at = -100;
  double tank_cover_pause_until = -100;
};

// Step 12's boarding: crew board orders, the refused list, the kinds that may board (`may_board`: Fight or
// GoToGoal), a fixed weapon of the member's own choice, the engineer's noted vehicle and the approach. The answer
// is the movement target while the step walks the bot to its vehicle itself.
std::optional<life::MoveTarget> board_moves(RideState& ride, CareState& care, life::Life& life,
                                            const sim::BotView& view, const RideOrders& orders,
                                            const RideMember& member, bool may_board, LastMoved& moved,
                                            SearchLists& lists);

// Step 13's riding rules, after the handover cleared stay_until and leave_vehicle; on foot they clear the riding
// memories. `enemy_seen_at` is the move step's enemy memory, refreshed here while there is a target.
void ride_moves(RideState& ride, CareState& care, life::Life& life, const sim::BotView& view,
                const RideOrders& orders, const RideMember& member, double& enemy_seen_at);

// Step 12's pilot fields from the orders: the override goal, the order-given, dogfight, VTOL and airship flags,
// the emptied dogfight block and an engage or pass order. A Free member gets them without the airship flag.
void pilot_orders(pilot::PilotState& pilot, const sim::SeatView& seat, const RideOrders& orders,
                  const RideSwitches& switches, bool airship_mode);

// Keeps the life's refused list in step with the leave request: its row is added once (when absent) and only a
// row this step added is taken out again.
void sync_refusal(RideState& ride, life::Life& life);

// Tank cover for a bot on foot without a target (`may_cover`: Fight or GoToGoal and the life's switch on).
std::optional<life::MoveTarget> tank_cover(TankCoverState& state, life::Life& life, const sim::BotView& view,
                                           bool may_cover);

}  // namespace moves
