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
#include <variant>
#include <vector>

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
  std::optional<uint64_t> attached;   // control-object row carrying the point
};

struct SpawnGroup {
  std::vector<SpawnPoint> spawn_points;
  int64_t team = -1;                  // -1: no side yet
  uint64_t spawn_point_count = 0;     // spawn points counted for the group
  bool enable_to_change_team = true;
  bool only_for_ai = false;     // closed to humans
  bool only_for_human = false;  // closed to bots
};

struct ControlPointState {
  std::string name;  // the template's name
  std::optional<int64_t> spawn_group_id;
  std::optional<int64_t> second_spawn_group_id;
  std::optional<int64_t> object_spawner_id;  // the key that binds object spawners to the point
  uint32_t area_value_team1 = 0;
  uint32_t area_value_team2 = 0;
  float radius = 10.0f;  // metres
  int32_t team = 0;      // owner at round start
  float time_to_get_control = 5.0f;   // seconds
  float time_to_lose_control = 5.0f;  // seconds
  int32_t only_takeable_by_team = 0;  // 0: any side
  int32_t min_nr_to_take_control = 1;
  bool disable_if_enemy_inside_radius = false;
  bool disable_when_losing_control = false;
  bool lose_control_when_enemy_close = true;
  bool lose_control_when_not_close = false;
  bool unable_to_change_team = false;
  Vec3 position{};
  uint32_t owner = 0;       // current owning side, 0 none
  float lose_timer = 0;     // seconds, counting down while the point is being lost
  float get_timer = 0;      // seconds, counting down while the point is being taken
  uint32_t capturing_team = 0;
  bool active = false;      // the point gives its spawn groups to its owner
  uint8_t state = 3;        // 0 lost, 1 being lost, 2 being taken, 3 held or settled
};

struct CaptureEvent {
  uint64_t tick = 0;
  uint64_t point = 0;  // index into control_points
  uint32_t kind = 0;   // 0 captured, 1 lost
  uint32_t team = 0;   // the new owner (captured) or the previous owner (lost)
};

struct ConquestState {
  std::array<std::vector<std::optional<std::string>>, 2> kits;  // per side: kit template names by kit index
  std::array<std::optional<std::string>, 2> team_skins;         // per side: soldier skin
  std::vector<ControlPointState> control_points;
  std::vector<CaptureEvent> events;
  std::optional<float> time_to_next_wave;  // seconds
  std::array<uint32_t, 2> tickets{};       // per side, as the scripts give them
  std::array<float, 2> ticket_loss_per_min{};
  float ticket_loss_at_end_per_min = 500.0f;  // bleed of a side that has no spawn group
  uint32_t ticket_player_count = 32;          // the ticket scale is this / 16
  float ticket_ratio = 1.0f;                  // factor on the start tickets
  uint8_t assault_team = 0;                   // the attacking side, 0 for none
  std::map<int64_t, SpawnGroup> spawn_groups;  // by group id
  std::set<uint64_t> vehicle_spawn_rows;       // control-object rows already searched for carried spawn points
  std::array<int32_t, 2> tickets_left{};
  std::array<float, 2> ticket_countdown{};  // seconds until the side loses its next ticket
  std::optional<std::array<int32_t, 2>> pinned_tickets;  // objective mode: tickets held at these values
  bool round_over = false;  // the round has been decided
  uint8_t winner = 0;       // 0: draw
  bool tickets_active = true;
};

struct CtfFlag {
  std::optional<uint64_t> carrier;  // player row
  uint32_t team = 0;
  float radius = 0;           // metres: players within it return or take the flag away from home
  float time_to_respawn = 0;  // seconds a dropped flag lies before it goes home
  float return_timer = 0;     // seconds left for a dropped flag
  Vec3 position{};
  bool at_home = true;
  std::string base_template;
  std::string flag_template;
  uint32_t base_team = 0;
  Vec3 base_position{};
  float base_radius = 0;  // metres: the capture zone
  Vec3 flag_offset{};     // home position relative to the base
};

enum class CtfEventKind : uint8_t { Taken = 0, Dropped = 1, Returned = 2, ReturnedByTimer = 3, Captured = 4 };

struct CtfEvent {
  uint64_t tick = 0;
  uint64_t flag = 0;  // index into flags
  CtfEventKind kind = CtfEventKind::Taken;
  std::optional<uint64_t> player;  // taken, returned and captured only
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
  uint32_t team = 0;      // the side the objective belongs to
  float delay = 0;        // seconds between achieved and done
  float delay_timer = 0;  // 0 until achieved, then counts up
  bool done = false;
};

struct ObjectiveRoot {
  uint32_t side = 0;
  std::string spawner;
};

enum class ObjectiveEventKind : uint8_t { Achieved = 0, Credited = 1, Done = 2 };

struct ObjectiveEvent {
  uint64_t tick = 0;
  uint64_t objective = 0;  // index into objectives
  ObjectiveEventKind kind = ObjectiveEventKind::Achieved;
  std::optional<uint64_t> player;  // credited only
};

struct ObjectiveState {
  std::vector<Objective> objectives;
  std::vector<ObjectiveRoot> roots;  // for a side the last entry counts
  std::vector<ObjectiveEvent> events;
  uint32_t defender = 0;  // the defending side; 0 when the scripts do not say
};

}  // namespace sim
