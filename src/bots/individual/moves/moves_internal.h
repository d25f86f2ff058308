// What the move step's files share: the orders as the step reads them (taken from the member tick's context each
// tick), the target a stage hands on, and the stages of the step that live in their own files (ambushes and flank
// waits, enemy memory and cover, the edits after the life step, the traces).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bots/body/path_graph.h"
#include "bots/individual/moves/moves.h"
#include "bots/individual/moves/ride.h"
#include "bots/individual/moves/searches.h"
#include "sim/bot_view.h"

namespace moves {

using life::MoveTarget;
using sim::Vec3;

inline constexpr float CATCH_UP_FAR_M = 14.0f;
inline constexpr float CATCH_UP_NEAR_M = 6.0f;
inline constexpr double DEAD_END_S = 20.0;
inline constexpr float DEFAULT_TARGET_RADIUS_M = 12.0f;
inline constexpr float RESET_MOVE_M = 8.0f;       // a target that moves farther than this gets a fresh way
inline constexpr float HURT_DROP = 0.001f;        // a smaller drop of health is no hurt

// A flag's watch record: the sectors round the flag its defenders watch, from the watch point.
struct WatchRecord {
  std::array<uint8_t, 8> sectors{};  // nonzero: watched
  Vec3 point{};
  uint64_t flag = 0;
};

// The orders as the step reads them. The member tick's context fills what the side knows; the rest stays empty in
// a side of bots (habit point, watch record, override goal, suppress point, no-boarding).
struct MoveOrders {
  bots::Role role{};
  bots::Goal goal{};
  bool urgent = false;            // retasked
  bool covered = false;           // gathered
  bool heal_requested = false;    // medic_for_guest
  bool no_boarding = false;
  std::optional<uint64_t> heal_player;   // medic_answer
  std::optional<uint64_t> repair_row;    // repair_answer
  PlayerSet medics;
  PlayerSet engineers;
  std::array<std::optional<body::GroundPoint>, 4> avoid{};  // death_spots
  std::optional<float> stand_off;        // follower
  uint64_t drive_word = 0;               // passengers
  std::array<std::optional<sim::ObjectRow>, 2> drive_slots{};  // leg_vehicle (on a boat or air leg), aircraft
  std::optional<Vec3> landing;           // landing_1
  std::optional<Vec3> plane_route;       // landing_2
  std::optional<Vec3> air_target;        // bomb_target, else ground_target
  std::optional<AirContact> air_engage;  // air_contact
  std::array<uint64_t, RIDE_SLOTS> claims{};  // ride_vehicles
  std::optional<Vec3> habit_point;
  std::optional<WatchRecord> watch;
  std::optional<Vec3> suppress_point;
};

MoveOrders orders_from(const StepContext& context);

// The goal as the step resolved it this tick.
struct GoalPoint {
  bool known = false;
  Vec3 point{};                   // y: the ground height (point goals) or the flag's height
  std::optional<uint64_t> flag;   // a flag goal inside the flag list
  sim::Side flag_owner = sim::Side::None;
};

double tick_number(double now);          // round(30 now)
bool every_second(double now);           // round(30 now) a multiple of 30
bool in_flying_kind(const sim::BotView& view);

// 9.211: habits, ambushes and flank waits.
uint32_t habit_pick(Habit& habit, uint32_t n);
bool habit_coin(Habit& habit);
float habit_draw(Habit& habit);
std::optional<Vec3> flank_point(std::span<const float> steps, float sign, float base_angle, Vec3 flag,
                                float water_level, const sim::BotView& view);
std::optional<Vec3> hidden_wait_spot(const sim::BotView& view, const body::PathGraph* graph, Vec3 flag, Vec3 mate,
                                     const WatchRecord& watch);
// The ambush of a streetwise member (its habit point from the orders); the target while one runs.
std::optional<MoveTarget> ambush_step(Member& m, const sim::BotView& view, const MoveOrders& orders);
// The flank wait of a Follow member with a flag goal.
std::optional<MoveTarget> flank_wait(Member& m, const sim::BotView& view, const MoveOrders& orders,
                                     const GoalPoint& goal);

// 9.212: enemy memory, cover and retreat.
bool airborne(const sim::BotView& view);
void enemy_memory(Member& m, const sim::BotView& view, const MoveOrders& orders);
std::optional<Vec3> cover_mate(Member& m, const sim::BotView& view, Vec3 threat);
std::optional<MoveTarget> cover_follow(Member& m, const sim::BotView& view);
std::optional<MoveTarget> take_cover_target(Member& m, const sim::BotView& view);
std::optional<MoveTarget> retreat_target(Member& m, const sim::BotView& view);
// Whether the threat point is held and not yet expired.
bool threat_held(const MoveState& state, double now);

// 9.215: avoid points, weapon advice, the seat change and the edits after the life step.
void hand_avoid_points(Member& m, const sim::BotView& view, const MoveOrders& orders, const GoalPoint& goal);
void weapon_advice(Member& m, const sim::BotView& view);
// The ordered seat differs from the bot's in its boarded vehicle: the seat to select.
std::optional<uint64_t> seat_change(const life::Life& life, const sim::BotView& view);
void after_life(Member& m, const sim::BotView& view, std::vector<sim::ControlInput>& out);

// 9.216: the traces.
std::string action_line(double now, uint64_t player, MoveKind from, MoveKind to, const MoveSituation& s);
std::string wounded_line(const Member& m, const sim::BotView& view, const MoveSituation& s);
std::string shot_line(const Member& m, const sim::BotView& view, std::span<const sim::ControlInput> out);
std::string me_line(const Member& m, const sim::BotView& view, const MoveOrders& orders,
                    std::span<const sim::ControlInput> out);
std::string sit_line(const Member& m, const MoveSituation& s);
// The move label and the way suffix the still trace is handed.
std::string move_label(const MoveState& state, double now);
std::string_view way_suffix(const life::Life& life, const sim::BotView& view, std::span<const sim::ControlInput> out);
void traces(Member& m, const sim::BotView& view, const MoveOrders& orders, std::span<const sim::ControlInput> out);

}  // namespace moves
