// The round's game-mode states held by the Sim: conquest (present in every game mode once a round has started:
// control points, spawn groups, tickets, the round's decided flag and winner), capture the flag and objective mode.
// Each is rebuilt from the level's scripts at every round start and replaces the previous round's state.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/rows.h"
#include "sim/spawner_state.h"
#include "sim/vectors.h"

namespace sim {

// Arrays "per side" below hold side 1 at index 0 and side 2 at index 1.

// One place where a soldier may spawn; a point carried by a control object moves with it.
struct SpawnPoint {
  Vec3 position{};
  Vec3 offset{};    // local offset on the carrying object
  Vec3 rotation{};  // degrees
  float min_spawn_height = -1.0f;  // metres above the ground; -1: none
  bool enter_on_spawn = false;     // "setenteronspawn"
  bool ai_enter_on_spawn = false;  // "setaienteronspawn": bots enter a vehicle on spawn
  bool spawn_as_paratrooper = false;  // "setspawnasparatroper": air drop
  std::optional<ObjectRow> attached;  // the object carrying the point
};

struct SpawnGroup {
  std::vector<SpawnPoint> spawn_points;
  Side team = Side::Unassigned;
  uint64_t spawn_point_count = 0;     // spawn points counted for the group
  bool enable_to_change_team = true;
  bool only_for_ai = false;     // closed to humans
  bool only_for_human = false;  // closed to bots
};

// Where a control point stands in its taking and losing.
enum class PointState : uint8_t { Lost = 0, BeingLost = 1, BeingTaken = 2, Held = 3 };
std::string_view name(PointState state);

struct ControlPointState {
  std::string name;  // the template's name
  std::optional<int64_t> spawn_group_id;
  std::optional<int64_t> second_spawn_group_id;
  std::optional<int64_t> object_spawner_id;  // the key that binds object spawners to the point
  uint32_t area_value_team1 = 0;
  uint32_t area_value_team2 = 0;
  float radius = 10.0f;  // metres
  Side team = Side::None;  // owner at round start (the script's number, low 32 bits)
  float time_to_get_control = 5.0f;   // seconds
  float time_to_lose_control = 5.0f;  // seconds
  Side only_takeable_by_team = Side::None;  // None: any side
  int32_t min_nr_to_take_control = 1;
  bool disable_if_enemy_inside_radius = false;
  bool disable_when_losing_control = false;
  bool lose_control_when_enemy_close = true;
  bool lose_control_when_not_close = false;
  bool unable_to_change_team = false;
  Vec3 position{};
  Side owner = Side::None;  // current owning side
  float lose_timer = 0;     // seconds, counting down while the point is being lost
  float get_timer = 0;      // seconds, counting down while the point is being taken
  Side capturing_team = Side::None;
  bool active = false;      // the point gives its spawn groups to its owner
  PointState state = PointState::Held;  // Held also when settled
};

enum class CaptureKind : uint32_t { Captured = 0, Lost = 1 };
std::string_view name(CaptureKind kind);

struct CaptureEvent {
  uint64_t tick = 0;
  uint64_t point = 0;  // index into control_points
  CaptureKind kind = CaptureKind::Captured;
  Side team = Side::None;  // the new owner (captured) or the previous owner (lost)
};

struct ConquestState {
  std::array<std::vector<std::optional<std::string>>, 2> kits;  // per side: kit template names by kit index
  std::array<std::optional<std::string>, 2> team_skins;         // per side: soldier skin
  std::vector<ControlPointState> control_points;
  std::vector<CaptureEvent> events;
  // The spawner switches of the last conquest tick, refilled by each: a list kept with its room, which every
  // point switching at once fills.
  std::vector<SpawnerSwitch> switches;
  std::optional<float> time_to_next_wave;  // seconds
  std::array<uint32_t, 2> tickets{};       // per side, as the scripts give them
  std::array<float, 2> ticket_loss_per_min{};
  float ticket_loss_at_end_per_min = 500.0f;  // bleed of a side that has no spawn group
  uint32_t ticket_player_count = 32;          // the ticket scale is this / 16
  float ticket_ratio = 1.0f;                  // factor on the start tickets
  Side assault_team = Side::None;             // the attacking side
  std::map<int64_t, SpawnGroup> spawn_groups;  // by group id
  std::set<ObjectRow> vehicle_spawn_rows;      // rows already searched for carried spawn points
  std::array<int32_t, 2> tickets_left{};
  std::array<float, 2> ticket_countdown{};  // seconds until the side loses its next ticket
  std::optional<std::array<int32_t, 2>> pinned_tickets;  // objective mode: tickets held at these values
  bool round_over = false;  // the round has been decided
  Side winner = Side::None;  // None: a draw
  bool tickets_active = true;
};

struct CtfFlag {
  std::optional<PlayerRow> carrier;
  Side team = Side::None;
  float radius = 0;           // metres: players within it return or take the flag away from home
  float time_to_respawn = 0;  // seconds a dropped flag lies before it goes home
  float return_timer = 0;     // seconds left for a dropped flag
  Vec3 position{};
  bool at_home = true;
  std::string base_template;
  std::string flag_template;
  Side base_team = Side::None;
  Vec3 base_position{};
  float base_radius = 0;  // metres: the capture zone
  Vec3 flag_offset{};     // home position relative to the base
};

enum class CtfEventKind : uint8_t { Taken = 0, Dropped = 1, Returned = 2, ReturnedByTimer = 3, Captured = 4 };

struct CtfEvent {
  uint64_t tick = 0;
  uint64_t flag = 0;  // index into flags
  CtfEventKind kind = CtfEventKind::Taken;
  std::optional<PlayerRow> player;  // taken, returned and captured only
};

struct CtfState {
  std::vector<CtfFlag> flags;
  std::vector<CtfEvent> events;
  std::array<uint32_t, 2> captures{};  // per side
};

// What completes an objective.
struct DestroyTarget {
  std::string target;  // name of the target object
};
struct TimerObjective {
  float time_limit = 0;  // seconds
  float elapsed = 0;
};
struct AndComposite {
  std::vector<std::string> members;  // spawner names
};

struct Objective {
  std::string spawner;        // the registered spawner name
  std::string template_name;  // the objective's template
  std::variant<DestroyTarget, TimerObjective, AndComposite> kind;
  Side team = Side::None;  // the side the objective belongs to
  float delay = 0;        // seconds between achieved and done
  float delay_timer = 0;  // 0 until achieved, then counts up
  bool done = false;
};

struct ObjectiveRoot {
  Side side = Side::None;
  std::string spawner;
};

enum class ObjectiveEventKind : uint8_t { Achieved = 0, Credited = 1, Done = 2 };

struct ObjectiveEvent {
  uint64_t tick = 0;
  uint64_t objective = 0;  // index into objectives
  ObjectiveEventKind kind = ObjectiveEventKind::Achieved;
  std::optional<PlayerRow> player;  // credited only
};

struct ObjectiveState {
  std::vector<Objective> objectives;
  std::vector<ObjectiveRoot> roots;  // for a side the last entry counts
  std::vector<ObjectiveEvent> events;
  Side defender = Side::None;  // the defending side; None when the scripts do not say
};

}  // namespace sim
