// Conquest set-up in four passes over the level's scripts (control points, commands, placed spawn points, spawn
// points carried by other objects) and the reset that the round start runs again. Values are trimmed before they
// are read; integers are decimal with an optional sign and an unreadable value counts as missing.
#include "game/modes/conquest_setup.h"

#include <cmath>
#include <optional>
#include <string>

#include "base/unicode.h"
#include "base/white_space.h"
#include "game/modes/script_numbers_internal.h"
#include "game/round_start.h"
#include "sim/frames.h"
#include "sim/geometry.h"
#include "world/template_tree.h"
#include "world/values.h"

namespace conquest {
namespace {

using script_numbers::first;
using script_numbers::read_f32;
using script_numbers::read_i64;
using script_numbers::read_u32;

// Turns the level's script objects and settings into a ConquestState and keeps the rules for
// switching control points on and off. setup runs the passes in a fixed order: the commands and
// both spawn point passes fill the same spawn_groups map, whichever comes first creating a group,
// and reset comes last because it reads the tickets and hands groups to the owners of points.
// set_point_active is the one place here where a point changes its groups' side and reports its
// spawners; the control point tick calls it as well. The small readers turn missing or unreadable
// text into an empty optional, so defaults survive.
std::optional<int64_t> template_i64(const con::Template& tmpl, std::string_view property) {
  auto v = first(tmpl, property);
  return v ? read_i64(*v) : std::nullopt;
}

std::optional<float> template_f32(const con::Template& tmpl, std::string_view property) {
  auto v = first(tmpl, property);
  return v ? read_f32(*v) : std::nullopt;
}

// False only when the trimmed first value is exactly "0"; `fallback` when the property is missing.
bool template_flag(const con::Template& tmpl, std::string_view property, bool fallback) {
  auto values = tmpl.get(property);
  if (!values) return fallback;
  if (values->empty()) return true;
  return base::trim_white_space((*values)[0]) != "0";
}

// The script's number kept in its low 32 bits, as a side.
sim::Side side_low32(int64_t v) { return static_cast<sim::Side>(static_cast<int32_t>(static_cast<uint32_t>(v))); }

// Gives the index into the per-side arrays for kits, skins, tickets and loss rates; text that is
// no number gives none, and the callers then ignore the command.
std::optional<size_t> side_arg(std::string_view text) {
  const auto v = read_i64(text);
  if (!v) return std::nullopt;
  return base::side_index(static_cast<sim::Side>(*v));
}

// Walks the lines in script order, so the last readable one wins for each side. "areavalue 50"
// followed by "areavalueteam1 100" gives 100 and 50; the other way round, the common value
// overwrites both and gives 50 and 50. An unreadable line leaves the earlier value in place.
void read_area_values(const con::Template& tmpl, sim::ControlPointState& point) {
  for (const con::Property& p : tmpl.properties) {
    if (p.values.empty()) continue;
    const auto v = read_u32(p.values[0]);
    if (!v) continue;
    std::string_view name = p.name;
    if (name == "areavalueteam1" || name == "setareavalueteam1") {
      point.area_value_team1 = *v;
    } else if (name == "areavalueteam2" || name == "setareavalueteam2") {
      point.area_value_team2 = *v;
    } else if (name == "setareavalue" || name == "areavalue") {
      point.area_value_team1 = *v;
      point.area_value_team2 = *v;
    }
  }
}

sim::ControlPointState read_control_point(const con::Template& tmpl, sim::Vec3 position) {
  sim::ControlPointState p{.name = tmpl.name};
  p.spawn_group_id = template_i64(tmpl, "spawngroupid");
  p.second_spawn_group_id = template_i64(tmpl, "secondspawngroupid");
  p.object_spawner_id = template_i64(tmpl, "objectspawnerid");
  read_area_values(tmpl, p);
  if (auto v = template_f32(tmpl, "radius")) p.radius = *v;
  // Only the low 32 bits count, so -1 and 4294967295 name the same side.
  if (auto v = template_i64(tmpl, "team")) p.team = side_low32(*v);
  if (auto v = template_f32(tmpl, "timetogetcontrol")) p.time_to_get_control = *v;
  if (auto v = template_f32(tmpl, "timetolosecontrol")) p.time_to_lose_control = *v;
  if (auto v = template_i64(tmpl, "onlytakeablebyteam")) p.only_takeable_by_team = side_low32(*v);
  if (auto v = template_i64(tmpl, "minnrtotakecontrol")) p.min_nr_to_take_control = static_cast<int32_t>(*v);
  p.disable_if_enemy_inside_radius = template_flag(tmpl, "disableifenemyinsideradius", false);
  p.disable_when_losing_control = template_flag(tmpl, "disablewhenlosingcontrol", false);
  // The one flag here that is on when the property is missing: a defended point with an enemy
  // inside then starts to be lost, unless the template says "0".
  p.lose_control_when_enemy_close = template_flag(tmpl, "losecontrolwhenenemyclose", true);
  p.lose_control_when_not_close = template_flag(tmpl, "losecontrolwhennotclose", false);
  p.unable_to_change_team = template_flag(tmpl, "unabletochangeteam", false);
  p.position = position;
  // Provisional values: reset sets owner, timers and state again from the template's figures
  // before setup returns.
  p.owner = p.team;
  p.lose_timer = 0;
  p.get_timer = 0;
  p.state = sim::PointState::Held;
  return p;
}

// Accepts a null template as "not this kind", so the result of a registry lookup can be passed in
// unchecked. Letter case is ignored.
bool is_kind(const con::Template* tmpl, std::string_view kind) {
  return tmpl && base::ascii_iequals(tmpl->kind, kind);
}

// Points are kept in script order, which is also the order the tick steps them in and the index
// its capture events store. A template placed twice gives two points of the same name; an object
// without a readable position gives none.
void read_control_points(const con::TemplateRegistry& registry, sim::ConquestState& state) {
  for (const con::ScriptObject& object : registry.objects) {
    const con::Template* tmpl = registry.find("objecttemplate", object.template_name);
    if (!is_kind(tmpl, "controlpoint")) continue;
    const auto position = object_vector(object, "absoluteposition");
    if (!position) continue;
    state.control_points.push_back(read_control_point(*tmpl, *position));
  }
}

bool flag_arg(std::string_view text) { return base::trim_white_space(text) != "0"; }

// Applies the commands in script order, so a later one overrides an earlier one. A command with
// too few values matches no branch and changes nothing.
void read_commands(const con::TemplateRegistry& registry, sim::ConquestState& state) {
  std::optional<int64_t> current;  // the group the group commands change
  for (const con::Property& command : registry.settings) {
    const std::string name = base::ascii_lower(command.name);
    const auto& a = command.values;
    if (name == "game.setkit" && a.size() >= 3) {
      const auto side = side_arg(a[0]);
      const auto index = read_i64(a[1]);
      // The range is checked before the index becomes a size, so a negative or huge number cannot
      // drive the resize below.
      if (!side || !index || *index < 0 || *index >= static_cast<int64_t>(MAX_KITS_PER_SIDE)) continue;
      auto& kits = state.kits[*side];
      // The list only grows, so indices may come in any order: index 3 first makes four entries,
      // with 0 to 2 left at their default until their own commands fill them.
      if (kits.size() < static_cast<size_t>(*index) + 1) kits.resize(static_cast<size_t>(*index) + 1);
      kits[static_cast<size_t>(*index)] = std::string(base::trim_white_space(a[2]));
    } else if (name == "game.setteamskin" && a.size() >= 2) {
      if (const auto side = side_arg(a[0])) state.team_skins[*side] = std::string(base::trim_white_space(a[1]));
    } else if (name == "game.assaultteam" && !a.empty()) {
      // Keeps the low 8 bits of the number before it becomes a side, so 257 reads as 1.
      if (const auto n = read_i64(a[0])) state.assault_team = static_cast<sim::Side>(static_cast<uint8_t>(*n));
    } else if (name == "game.timetonextwave" && !a.empty()) {
      if (const auto s = read_f32(a[0])) state.time_to_next_wave = *s;
    } else if (name == "game.setnumberoftickets" && a.size() >= 2) {
      const auto side = side_arg(a[0]);
      const auto n = read_i64(a[1]);
      if (side && n) state.tickets[*side] = static_cast<uint32_t>(*n);
    } else if (name == "game.setticketlostpermin" && a.size() >= 2) {
      const auto side = side_arg(a[0]);
      const auto rate = read_f32(a[1]);
      if (side && rate) state.ticket_loss_per_min[*side] = *rate;
    } else if (name == "game.setticketlostatendpermin" && !a.empty()) {
      if (const auto rate = read_f32(a[0])) state.ticket_loss_at_end_per_min = *rate;
    } else if (name == "spawnpointmanager.group") {
      // A missing or unreadable number clears the current group, so the commands that follow are
      // ignored instead of changing the group named before.
      current = a.empty() ? std::nullopt : read_i64(a[0]);
      // Naming a group creates it even if no spawn point joins it; a group named a second time
      // keeps its settings.
      if (current) state.spawn_groups.try_emplace(*current);
    } else if (name.starts_with("spawnpointmanager.") && current && !a.empty()) {
      sim::SpawnGroup& group = state.spawn_groups[*current];
      if (name == "spawnpointmanager.groupteam") {
        if (const auto side = read_i64(a[0])) group.team = static_cast<sim::Side>(*side);
      } else if (name == "spawnpointmanager.groupenabletochangeteam") {
        group.enable_to_change_team = flag_arg(a[0]);
      } else if (name == "spawnpointmanager.onlyforai") {
        group.only_for_ai = flag_arg(a[0]);
      } else if (name == "spawnpointmanager.onlyforhuman") {
        group.only_for_human = flag_arg(a[0]);
      }
    }
  }
}

void read_placed_spawn_points(const con::TemplateRegistry& registry, sim::ConquestState& state) {
  for (const con::ScriptObject& object : registry.objects) {
    const con::Template* tmpl = registry.find("objecttemplate", object.template_name);
    if (!is_kind(tmpl, "spawnpoint")) continue;
    const auto group_id = spawn_group_of(*tmpl);
    if (!group_id) continue;
    sim::SpawnGroup& group = state.spawn_groups[*group_id];
    // Counted before the position is read, so the count can exceed the size of spawn_points. The
    // ticket bleed looks at the count when it asks whether a side has a group to spawn from.
    group.spawn_point_count += 1;
    const auto position = object_vector(object, "absoluteposition");
    if (!position) continue;
    const sim::Vec3 rotation = object_vector(object, "rotation").value_or(sim::Vec3{});
    group.spawn_points.push_back(read_spawn_point(*tmpl, *position, rotation));
  }
}

void read_carried_spawn_points(const con::TemplateRegistry& registry, sim::ConquestState& state) {
  for (const con::ScriptObject& object : registry.objects) {
    const con::Template* tmpl = registry.find("objecttemplate", object.template_name);
    // Placed spawn points were counted in the previous pass and would be counted twice here.
    // Objects of kind "playercontrolobject" are passed over, so spawn points nested in them join
    // no group in this set-up.
    if (!tmpl || is_kind(tmpl, "spawnpoint") || is_kind(tmpl, "playercontrolobject")) continue;
    const std::vector<world::NestedTemplate> points = world::nested_spawn_points(registry, object.template_name).templates;
    if (points.empty()) continue;
    // Unlike in the pass for placed points, a carrier without a readable position adds nothing to
    // the count either.
    const auto position = object_vector(object, "absoluteposition");
    if (!position) continue;
    const sim::Vec3 rotation = object_vector(object, "rotation").value_or(sim::Vec3{});
    for (const world::NestedTemplate& nested : points) {
      const con::Template* point = registry.find("objecttemplate", nested.name);
      if (!point) continue;
      const auto group_id = spawn_group_of(*point);
      if (!group_id) continue;
      // Elements 12 to 14 of the nested transform are its translation, the point's place in the
      // carrier's frame. The nested turn is not used: the spawn point takes the carrier's
      // rotation.
      const sim::Vec3 offset{static_cast<float>(nested.transform[12]), static_cast<float>(nested.transform[13]),
                             static_cast<float>(nested.transform[14])};
      sim::SpawnGroup& group = state.spawn_groups[*group_id];
      group.spawn_point_count += 1;
      // With an unturned carrier at 100/0/50 and an offset of 2/1/0, the spawn point stands at
      // 102/1/50.
      group.spawn_points.push_back(read_spawn_point(*point, transform_point(*position, rotation, offset), rotation));
    }
  }
}

}  // namespace

std::optional<sim::Vec3> object_vector(const con::ScriptObject& object, std::string_view name) {
  const auto values = world::object_property(object, name);
  if (!values || values->empty()) return std::nullopt;
  const auto numbers = world::split_slashes((*values)[0]);
  if (!numbers || numbers->size() != 3) return std::nullopt;
  return sim::Vec3{static_cast<float>((*numbers)[0]), static_cast<float>((*numbers)[1]),
                   static_cast<float>((*numbers)[2])};
}

sim::Vec3 transform_point(sim::Vec3 position, sim::Vec3 rotation_deg, sim::Vec3 local) {
  const sim::Mat3 r = sim::rotation_from_angles(rotation_deg.x, rotation_deg.y, rotation_deg.z);
  return position + sim::multiply(r, local);
}

std::optional<int64_t> spawn_group_of(const con::Template& tmpl) {
  // "setgroup" and "group" are told apart here, so the lines are walked by their exact names.
  const con::Property* found = nullptr;
  // The names are tried in order of rank, not of line: "setgroup 3" beats a later "group 5". Among
  // lines of the same name the last one counts, as the inner loop does not stop at the first
  // match.
  for (const std::string_view name : {"setgroup", "group"}) {
    for (const con::Property& p : tmpl.properties) {
      if (p.name == name) found = &p;
    }
    if (found) break;
  }
  if (!found || found->values.empty()) return std::nullopt;
  return read_i64(found->values[0]);
}

sim::SpawnPoint read_spawn_point(const con::Template& tmpl, sim::Vec3 position, sim::Vec3 rotation_deg) {
  return sim::SpawnPoint{.position = position,
                         .rotation = rotation_deg,
                         .min_spawn_height = template_f32(tmpl, "setminspawnheight").value_or(-1.0f),
                         .enter_on_spawn = template_flag(tmpl, "setenteronspawn", false),
                         .ai_enter_on_spawn = template_flag(tmpl, "setaienteronspawn", false),
                         .spawn_as_paratrooper = template_flag(tmpl, "setspawnasparatroper", false)};
}

double ticket_interval(const sim::ConquestState& state, float rate_per_min) {
  const double scale = static_cast<double>(state.ticket_player_count) / 16.0;
  // The rate is scaled by the player count over 16: with 32 players and 10 tickets a minute the
  // scale is 2, so a ticket goes every 60 / 20 = 3 s.
  const double interval = 60.0 / (scale * static_cast<double>(rate_per_min));
  // Tested after the division, so a player count of 0 is caught as well: the scale is then 0, the
  // quotient is not finite, and no tickets are taken.
  if (!(std::isfinite(rate_per_min) && rate_per_min > 0) || !std::isfinite(interval) || !(interval > 0)) {
    return std::numeric_limits<double>::infinity();
  }
  return interval;
}

void set_point_active(sim::ControlPointState& point, bool active, std::map<int64_t, sim::SpawnGroup>& groups,
                      std::vector<sim::SpawnerSwitch>& changes) {
  // Lets the tick call this every time without adding a switch per tick. It also means that a new
  // owner of an already active point is not passed on, so callers set the owner first and go
  // through inactive between two owners.
  if (point.active == active) return;
  point.active = active;
  // Skips an id that is missing or names no known group, and leaves alone a group that may not
  // change team.
  const auto give = [&groups](std::optional<int64_t> id, sim::Side team) {
    if (!id) return;
    const auto it = groups.find(*id);
    if (it != groups.end() && it->second.enable_to_change_team) it->second.team = team;
  };
  if (!active) {
    give(point.spawn_group_id, sim::Side::None);
    give(point.second_spawn_group_id, sim::Side::None);
  } else if (point.spawn_group_id) {
    // A single group goes to whoever owns the point. With two groups each side has its own: side
    // One gets the first and side Two the second, while the other group is left as it is. A point
    // with only a second group gives nothing here.
    if (!point.second_spawn_group_id || point.owner == sim::Side::One) {
      give(point.spawn_group_id, point.owner);
    } else if (point.owner == sim::Side::Two) {
      give(point.second_spawn_group_id, sim::Side::Two);
    }
  }
  if (point.object_spawner_id) {
    // Carries the owner as it is at this moment, so a point switched off while still owned reports
    // that owner together with active = false.
    changes.push_back(sim::SpawnerSwitch{.spawner_id = *point.object_spawner_id, .team = point.owner, .active = active});
  }
}

std::vector<sim::SpawnerSwitch> reset(sim::ConquestState& state) {
  std::vector<sim::SpawnerSwitch> changes;
  for (size_t t = 0; t < 2; ++t) {
    state.tickets_left[t] = sim::start_tickets(state.tickets[t], state.ticket_player_count, state.ticket_ratio);
    // Infinite when the rate takes no tickets, and subtracting a tick from that leaves it
    // infinite.
    state.ticket_countdown[t] = static_cast<float>(ticket_interval(state, state.ticket_loss_per_min[t]));
  }
  for (sim::ControlPointState& point : state.control_points) {
    point.lose_timer = point.time_to_lose_control;
    point.get_timer = point.time_to_get_control;
    point.owner = point.team;
    point.capturing_team = sim::Side::None;
    // Cleared directly and not through set_point_active, so the call below sees a change even if
    // the point was active when the last round ended. Otherwise it would return early and neither
    // the groups nor the spawners would hear of the owner.
    point.active = false;
    point.state = sim::PointState::Lost;
    // A point without a side stays inactive and Lost, and adds no switch to the returned list.
    if (point.team != sim::Side::None) {
      point.state = sim::PointState::Held;
      set_point_active(point, true, state.spawn_groups, changes);
    }
  }
  return changes;
}

sim::ConquestState setup(const con::TemplateRegistry& registry) {
  sim::ConquestState state;
  read_control_points(registry, state);
  read_commands(registry, state);
  read_placed_spawn_points(registry, state);
  read_carried_spawn_points(registry, state);
  // The returned switches are dropped here; a caller that needs them for the object spawners gets
  // them by calling reset itself. Points with an owner override the side that "groupteam" gave
  // their groups, where those may change.
  reset(state);
  return state;
}

}  // namespace conquest
