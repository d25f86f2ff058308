// Control points from the placed objects of kind ControlPoint with a usable position, and the ticket commands.
// Nothing here fails: a command with missing or unreadable arguments does nothing.
#include "sim/modes/conquest_setup.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/template_readers.h"

namespace conquest {
namespace {

// Reads the whole trimmed text as one number or gives none. strtod stops at the first character it
// cannot use, so "12" and "1.5" read, while "12abc" and "1 2" leave `end` short of the text's end
// and are refused.
std::optional<double> number(std::string_view text) {
  const std::string t(base::trim_white_space(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

// A missing property, one without values and one whose first value does not read all give none, so
// the callers keep their default in each case.
std::optional<double> first_number(const con::Template& tmpl, std::string_view property) {
  auto values = tmpl.get(property);
  if (!values || values->empty()) return std::nullopt;
  return number((*values)[0]);
}

// Scripts number the sides 1 and 2, while the per-side arrays use 0 and 1. The comparison is on
// the parsed number, so "1.0" also means index 0, and "3" or "1.5" gives none.
std::optional<size_t> side_of(std::string_view text) {
  const auto v = number(text);
  if (v && *v == 1) return 0;
  if (v && *v == 2) return 1;
  return std::nullopt;
}

// False only when the trimmed first value is exactly "0"; `fallback` when the property is missing.
bool flag(const con::Template& tmpl, std::string_view property, bool fallback) {
  auto values = tmpl.get(property);
  if (!values) return fallback;
  // A property written without any value counts as switched on; the fallback is for a property
  // that is absent altogether.
  if (values->empty()) return true;
  return base::trim_white_space((*values)[0]) != "0";
}

}  // namespace

std::optional<int64_t> spawn_group_of(const con::Template& tmpl) {
  auto values = tmpl.get("setgroup");
  if (!values) values = tmpl.get("group");
  if (!values || values->empty()) return std::nullopt;
  const std::string t(base::trim_white_space((*values)[0]));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  // Unlike `first_number`, this reads whole decimal numbers only: for "3.0" strtoll stops at the
  // dot and the group is refused, not rounded.
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return static_cast<int64_t>(v);
}

sim::SpawnPoint read_spawn_point(const con::Template& tmpl, sim::Vec3 position, sim::Vec3 rotation_deg) {
  // `offset` and `attached` keep their defaults here, so the point stands at the given position
  // and is not tied to a carrying object.
  return sim::SpawnPoint{.position = position,
                         .rotation = rotation_deg,
                         .min_spawn_height = static_cast<float>(first_number(tmpl, "setminspawnheight").value_or(-1.0)),
                         .enter_on_spawn = flag(tmpl, "setenteronspawn", false),
                         .ai_enter_on_spawn = flag(tmpl, "setaienteronspawn", false),
                         .spawn_as_paratrooper = flag(tmpl, "setspawnasparatroper", false)};
}

// Points are appended in the order of the placed objects, and that order matters because a
// CaptureEvent names its point by index into this list.
sim::ConquestState setup(const con::TemplateRegistry& registry) {
  sim::ConquestState state;
  for (const con::ScriptObject& object : registry.objects) {
    const con::Template* tmpl = registry.find("objecttemplate", object.template_name);
    if (!tmpl || !base::ascii_iequals(tmpl->kind, "controlpoint")) continue;
    const auto position = create::object_vector(object.properties, "absoluteposition");
    if (!position) continue;
    sim::ControlPointState point{.name = tmpl->name};
    // Each property that is missing or unreadable leaves the struct's default, for example a
    // radius of 10 metres. The ids pass through a double, and the cast drops any fraction.
    if (auto id = first_number(*tmpl, "objectspawnerid")) point.object_spawner_id = static_cast<int64_t>(*id);
    if (auto id = first_number(*tmpl, "spawngroupid")) point.spawn_group_id = static_cast<int64_t>(*id);
    if (auto r = first_number(*tmpl, "radius")) point.radius = static_cast<float>(*r);
    if (auto t = first_number(*tmpl, "team")) point.team = static_cast<sim::Side>(static_cast<int64_t>(*t));
    point.position = {static_cast<float>(position->x), static_cast<float>(position->y),
                      static_cast<float>(position->z)};
    // Must follow the reading of `team`, which it copies. The point stays inactive even when it
    // has an owner; `set_point_state` is what activates it.
    point.owner = point.team;
    state.control_points.push_back(std::move(point));
  }
  // The commands run in registry order, so a later one overwrites an earlier one for the same
  // side. One that fails to read leaves the earlier value standing.
  for (const con::Property& command : registry.settings) {
    const std::string name = base::ascii_lower(command.name);
    const auto& a = command.values;
    if (name == "game.setnumberoftickets" && a.size() >= 2) {
      const auto side = side_of(a[0]);
      const auto n = number(a[1]);
      if (side && n) state.tickets[*side] = static_cast<uint32_t>(static_cast<int64_t>(*n));
    } else if (name == "game.setticketlostpermin" && a.size() >= 2) {
      const auto side = side_of(a[0]);
      const auto rate = number(a[1]);
      if (side && rate) state.ticket_loss_per_min[*side] = static_cast<float>(*rate);
    } else if (name == "game.timetonextwave" && !a.empty()) {
      if (auto s = number(a[0])) state.time_to_next_wave = static_cast<float>(*s);
    }
  }
  return state;
}

void set_point_state(sim::ControlPointState& point, std::vector<sim::SpawnerSwitch>& changes) {
  // A point without an owner is left exactly as it is: neither its state nor its active flag is
  // reset here.
  if (point.owner == sim::Side::None) return;
  point.state = sim::PointState::Held;
  point.active = true;
  // A point that names no spawner id still becomes active, it only adds no switch. The list is
  // appended to and not cleared, so one list can gather the switches of several points.
  if (point.object_spawner_id) {
    changes.push_back(sim::SpawnerSwitch{.spawner_id = *point.object_spawner_id, .team = point.owner, .active = true});
  }
}

}  // namespace conquest
