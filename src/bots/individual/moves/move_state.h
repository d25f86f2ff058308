// What a team member's move step keeps between ticks (`MoveState`, with its few marks in `StepMarks` and the
// posture in `SlotState`), the situation it chooses from (`MoveSituation`), the actions it chooses among
// (`MoveKind`) and the habits that keep its choices from falling into short patterns (`Habit`). Times are
// simulation seconds and start at -100 (never) unless a field says otherwise; every list keeps its room, so a
// member whose lists are warm allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/path_graph.h"
#include "bots/individual/moves/care.h"
#include "bots/individual/moves/ride.h"
#include "bots/individual/moves/searches.h"
#include "bots/plans/kinds.h"
#include "bots/plans/order_kinds.h"
#include "sim/bot_view.h"
#include "sim/vectors.h"

namespace moves {

inline constexpr double NEVER = -100.0;  // a time that was never set [s]

// The action the step chooses (Flank, Board, Drive and Mine are never chosen: their utility is 0), and why the
// bot knows of a threat: hurt (an enemy seen or nothing found), hurt with a shot heard, or a shot heard while idle.
using bots::MoveKind;
using bots::SpotCause;
using bots::name;

// The member's skill: 0 rookie, 1 normal, 2 veteran (a higher byte counts as veteran).
struct SkillRow {
  float aim_first = 0;       // the life's fifth aim value (its reaction time) [s]
  float aim_second = 0;      // the sixth (its aim spread) [deg]
  float retreat_health = 0;  // below this health share the bot may retreat or take cover
  double cover_wait_s = 0;   // at a cover point
  double vehicle_stay_s = 0; // a driver told to wait for riders
};
inline constexpr std::array<SkillRow, 3> SKILLS{{
    {1.5f, 3.8f, 0.2f, 8, 10},
    {0.6f, 0.55f, 0.3f, 15, 12},
    {0.4f, 0.4f, 0.35f, 12, 15},
}};
inline const SkillRow& skill_row(uint8_t skill) { return SKILLS[skill < SKILLS.size() ? skill : SKILLS.size() - 1]; }

// What the choice sees of one tick; built afresh each tick, the last one kept for the traces.
struct MoveSituation {
  bots::Role role{};
  uint32_t has_enemy = 0;
  float enemy_m = 0;
  uint32_t medic_known = 0;
  float medic_m = 0;
  uint32_t repair_known = 0;
  float repair_m = 0;
  std::array<int32_t, 2> ammo{};
  uint64_t target_tag = 0;
  uint64_t mates_near = 0;       // own side's players within 30 m
  uint32_t wounded_known = 0;
  float wounded_m = 0;
  float wounded_health = 0;
  float health = 1;
  float goal_m = 0;              // horizontal; 0 without a goal
  float since_seen = 0;          // since an enemy was seen or the bot was hurt [s]
  float retreat_health = 0.3f;
  uint8_t urgent = 0;
  uint8_t on_foot = 1;
  uint8_t cover_blocked = 0;     // a cover search failed less than 5 s ago
  uint8_t heal_requested = 0;
};

// A small random stream that remembers its last coins and picks and redraws or flips a result that would repeat
// them. Both rings hold at most 12 results, oldest first.
inline constexpr size_t HABIT_RING = 12;
struct Habit {
  uint64_t state = 0;  // SplitMix64
  std::array<uint8_t, HABIT_RING> coins{};
  uint8_t coin_count = 0;
  std::array<uint32_t, HABIT_RING> picks{};
  uint8_t pick_count = 0;
};

// The threat point the bot faces and dodges after the life step.
enum class ThreatState : uint32_t { Unknown = 0, Found = 1, None = 2 };
struct Threat {
  ThreatState state = ThreatState::None;
  sim::Vec3 point{};
  double until = NEVER;     // renewed no earlier than this [s]
  float side = 1.0f;        // +1 or -1: the side to step to
  SpotCause source = SpotCause::Hit;
};

// The enemy memory, cover and retreat.
struct EnemyMemory {
  std::optional<sim::Vec3> last_enemy;
  Threat threat;
  double next_hear_at = NEVER;
  std::optional<sim::Vec3> cover;
  std::optional<double> cover_arrival;
  double next_cover_search_at = NEVER;
  double cover_retry_at = NEVER;
  std::optional<sim::Vec3> retreat;
  sim::Vec3 retreat_from{};
};

enum class AmbushPhase : uint32_t { Going = 0, AtSpot = 1, Idle = 2 };
struct Ambush {
  AmbushPhase phase = AmbushPhase::Idle;
  sim::Vec3 spot{};
  sim::Vec3 habit_point{};
  double until = NEVER;
  double wait_s = 0;
  double next_at = NEVER;
};

enum class FlankPhase : uint8_t { Waiting = 0, Done = 1, None = 2 };
struct Flank {
  FlankPhase phase = FlankPhase::None;
  uint64_t flag = 0;
  sim::Vec3 point{};
  double since = NEVER;
  std::optional<Habit> spare_habit;  // seeded with the player index xor 0x5348 on first use
};

// Getting round a vehicle on the way to board it.
struct Strafe {
  double time = 0;
  float direction = 0;  // -1, 0 (not yet chosen) or +1
};

// One item-slot wish of the weapon advice: wanted or applied, which slot, since when.
struct SlotWish {
  bool set = false;
  uint64_t slot = 0;
  double since = NEVER;
  bool operator==(const SlotWish&) const = default;
};

// The working lists of a step, refilled each use; they carry nothing from one tick to the next.
struct MoveLists {
  std::vector<sim::ControlInput> inputs;       // the life step's inputs before they are edited
  std::vector<bot_api::FlagView> flags;
  std::vector<bot_api::SoldierView> objects;
  bot_api::SoldierView vehicle;               // one object's view, its seat list keeping its room
  std::vector<sim::Vec3> points;
  std::vector<uint64_t> rows;
};

// The move step's state of one member (the member's `step_state`).
struct MoveState {
  MoveKind kind = MoveKind::GoToGoal;
  double chosen_at = NEVER;
  EnemyMemory enemy;
  Ambush ambush;
  Flank flank;
  std::optional<Habit> habit;        // a streetwise member's habit; members of a side of bots have none
  std::optional<float> streetwise;   // likewise none
  bool catch_up = false;             // following a leader that got too far ahead
  std::array<std::optional<body::GroundPoint>, 4> avoid{};  // the avoid points last handed to the walker
  std::optional<Strafe> strafe;
  SlotWish wanted;
  SlotWish applied;
  double no_ammo_until = NEVER;      // the pistol counts as empty until then
  std::optional<MoveSituation> last_situation;
  CareState care;                    // wounded mates, medics and repairs
  RideState ride;                    // boarding, riding and leaving
  TankCoverState tank_cover;
  SearchLists search;
  MoveLists lists;
};

// The member's further marks (its `step_marks`).
inline constexpr std::array<uint8_t, 16> filled_roles() {
  std::array<uint8_t, 16> a{};
  a.fill(255);
  return a;
}

struct StepMarks {
  uint8_t kit_role = 255;            // the kit's role byte, 255 until known: 3 medic, 4 engineer
  std::optional<uint64_t> kit;       // the kit index the role was read for: a respawn may bring another kit
  std::array<uint8_t, 16> kit_roles = filled_roles();  // the role read for each of the first kit indices (255 unread)
  double enemy_seen_at = NEVER;      // an enemy was last seen or the bot last hurt [s]
  LastMoved moved;                   // the bot last moved 1 m (or sat in a vehicle), and where
  float last_health = 1.0f;          // the health share at the last tick
};

inline constexpr uint8_t POSTURE_NONE = 255;
inline constexpr uint8_t POSTURE_AMBUSH = 1;  // at its ambush spot
inline constexpr uint8_t POSTURE_FLANK = 2;   // waiting to flank a flag

// The bytes the step reports to its member tick (the member's `slot_state`): the posture becomes its flag slot.
struct SlotState {
  uint8_t slot = POSTURE_NONE;
  uint8_t second = 255;
  uint8_t code = 9;
};

// The features of the move step, each gating one of its behaviours. Every one is on for a member of a side of
// bots; tests turn single ones off.
struct MoveSwitches {
  bool squad_points = true;
  bool squad_points_streetwise = true;
  bool covering_fire = true;
  bool squad_cover = true;
  bool ambush = true;
  bool route = true;
  bool route_enable = true;
  bool flanking = true;
  bool flank_watch = true;
  bool flank_wait = true;
  bool spare_habit = true;
  bool catch_up = true;
  bool hear_shots = true;
  bool own_boarding = true;
  bool stop_and_go = true;
  bool ride = true;
  bool stuck = true;
  bool weapon_advice = true;
  bool avoid_points = true;
  bool dogfight = true;
  bool vtol = true;
};
inline constexpr MoveSwitches MEMBER_SWITCHES{};

}  // namespace moves
