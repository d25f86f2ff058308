// Objectives from the "objectivemanager." commands: each registered spawner name leads to a placed ObjectSpawner
// object (by its "setname"), whose first usable "setobjecttemplate" names the objective's template; its kind
// decides the objective. Names that lead nowhere give no objective; missing numbers take their defaults.
#include "game/modes/objective_setup.h"

#include "base/unicode.h"
#include "base/white_space.h"
#include "game/modes/script_numbers_internal.h"
#include "world/template_tree.h"

namespace objective {
namespace {

using script_numbers::first;
using script_numbers::read_f32;
using script_numbers::read_u32;

// Missing or unreadable text gives side 0. The number is not checked against the known sides, so
// other values pass through as they are.
sim::Side side_of(std::optional<std::string_view> text) {
  const auto v = text ? read_u32(base::trim_white_space(*text)) : std::nullopt;
  return static_cast<sim::Side>(v.value_or(0));
}

// The first match in placing order wins when several objects share a name. The pointer refers into
// registry.objects, so that list must not change while it is used.
const con::ScriptObject* placed_named(const con::TemplateRegistry& registry, std::string_view name) {
  for (const con::ScriptObject& object : registry.objects) {
    const auto values = world::object_property(object, "setname");
    if (values && !values->empty() && base::ascii_iequals((*values)[0], name)) return &object;
  }
  return nullptr;
}

const con::Template* objective_template(const con::TemplateRegistry& registry, const con::Template& spawner) {
  for (const auto& values : spawner.get_all("setobjecttemplate")) {
    // The template name is the second value; the first is not looked at. If the first entry names
    // an unknown template and the second a known one, the second is used.
    if (values.size() < 2) continue;
    if (const con::Template* tmpl = registry.find("objecttemplate", values[1])) return tmpl;
  }
  return nullptr;
}

// Follows the chain from registered name to placed object, to its template, to the objective's
// template. A break at any link gives none, and setup then leaves the name out.
std::optional<sim::Objective> make_objective(const con::TemplateRegistry& registry, const std::string& spawner) {
  const con::ScriptObject* object = placed_named(registry, spawner);
  if (!object) return std::nullopt;
  const con::Template* spawner_tmpl = registry.find("objecttemplate", object->template_name);
  if (!spawner_tmpl || !base::ascii_iequals(spawner_tmpl->kind, "objectspawner")) return std::nullopt;
  const con::Template* tmpl = objective_template(registry, *spawner_tmpl);
  if (!tmpl) return std::nullopt;

  // The spawner name is what composites and roots are matched against later, so it is kept as
  // registered; the template name does not serve for that lookup.
  sim::Objective o{.spawner = spawner, .template_name = tmpl->name};
  // Levels create these templates with or without the word "Template" at the end of the kind.
  std::string kind = base::ascii_lower(tmpl->kind);
  // 8 is the length of "template": "timerobjectivetemplate" becomes "timerobjective".
  if (kind.ends_with("template")) kind.resize(kind.size() - 8);
  if (kind == "destroytargetobjective") {
    // Only the name is stored; find_target looks it up among the spawners at each use, so the
    // target need not exist yet.
    o.kind = sim::DestroyTarget{.target = std::string(first(*tmpl, "settargetname").value_or(""))};
  } else if (kind == "timerobjective") {
    const auto limit = first(*tmpl, "timelimit");
    // A limit of 0 makes the timer achieved on the first tick with a positive dt, and its progress
    // reads 1 from the start.
    o.kind = sim::TimerObjective{.time_limit = (limit ? read_f32(*limit) : std::nullopt).value_or(0.0f)};
  } else if (kind == "andcompositeobjective") {
    // Members stay names because they may be registered after the composite. A member that matches
    // no objective is never done, so it keeps the composite from being achieved.
    o.kind = sim::AndComposite{.members = composite_children(*tmpl)};
  } else {
    return std::nullopt;
  }
  auto team = tmpl->get("setteam");
  // "team" is read only when "setteam" is absent; a "setteam" without a value does not fall back
  // to it and gives side 0.
  if (!team) team = tmpl->get("team");
  o.team = side_of(team && !team->empty() ? std::optional<std::string_view>((*team)[0]) : std::nullopt);
  const auto delay = first(*tmpl, "setobjectivedelay");
  // The delay runs from achieved to done and must be exceeded. With a delay of 0.5 and a dt of
  // 0.25 the timer is 0.25 on the achieving tick, then 0.5, then 0.75, and the fourth tick marks
  // it done.
  o.delay = (delay ? read_f32(*delay) : std::nullopt).value_or(0.0f);
  return o;
}

}  // namespace

// Order and repeats are kept, so a member named twice weighs twice in the composite's mean
// progress.
std::vector<std::string> composite_children(const con::Template& tmpl) {
  std::vector<std::string> names;
  for (const auto& values : tmpl.get_all("addobjectivespawnertocomposite")) {
    if (!values.empty()) names.emplace_back(values[0]);
  }
  return names;
}

// Registration order becomes objective order, which tick follows: a composite registered after its
// members can be achieved on the tick the last one becomes done, one registered before them a tick
// later.
std::optional<sim::ObjectiveState> setup(const con::TemplateRegistry& registry) {
  sim::ObjectiveState state;
  std::vector<std::string> spawners;
  for (const con::Property& command : registry.settings) {
    const std::string name = base::ascii_lower(command.name);
    const auto& a = command.values;
    if (name == "objectivemanager.registerobjectspawner") {
      spawners.push_back(a.empty() ? std::string() : a[0]);
    } else if (name == "objectivemanager.setdefender") {
      // A later command replaces the defender, while roots pile up below; team_share uses the last
      // root of a side.
      state.defender = side_of(a.empty() ? std::nullopt : std::optional<std::string_view>(a[0]));
    } else if (name == "objectivemanager.setrootobjectspawner") {
      state.roots.push_back(sim::ObjectiveRoot{
          .side = side_of(a.empty() ? std::nullopt : std::optional<std::string_view>(a[0])),
          .spawner = a.size() >= 2 ? a[1] : std::string()});
    }
  }
  for (const std::string& spawner : spawners) {
    // A name registered twice gives two objectives, and lookups by name for progress find the
    // first.
    if (auto o = make_objective(registry, spawner)) state.objectives.push_back(std::move(*o));
  }
  return state;
}

}  // namespace objective
