// Template property readers and template classes. Triples are read leniently (world::parse_vec3), single numbers
// in standard notation; kind words are compared without regard to ASCII case, flag words exactly.
#include "sim/create/template_readers.h"

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/object_template.h"
#include "world/values.h"

namespace create {

namespace {

base::Vec3f to_f32(const base::Vec3d& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

const con::Template* object_template(const con::TemplateRegistry& registry, std::string_view name) {
  return registry.find("objecttemplate", name);
}

bool is_player_control_object(const con::Template& tmpl) {
  return base::ascii_iequals(tmpl.kind, "playercontrolobject");
}

// Gives none both when the property is missing and when it has no first value, so callers compare
// the result directly without telling the two apart.
std::optional<std::string_view> first_trimmed(const con::Template& tmpl, std::string_view property) {
  auto first = world::first_value(tmpl.get(property));
  if (!first) return std::nullopt;
  return base::trim_white_space(*first);
}

// An absent value never equals "1", so a template without the property counts as having no mobile
// physics.
bool has_mobile_physics(const con::Template& tmpl) { return first_trimmed(tmpl, "hasmobilephysics") == "1"; }

// The letter case must match: "sea" falls through to Ground, as does a missing value, which equals
// none of the words.
VehicleCategory category_of(const con::Template& tmpl) {
  auto value = first_trimmed(tmpl, "setvehiclecategory");
  if (value == "Sea" || value == "VCSea") return VehicleCategory::Sea;
  if (value == "Air" || value == "VCAir") return VehicleCategory::Air;
  return VehicleCategory::Ground;
}

}  // namespace

std::optional<base::Vec3d> object_vector(std::span<const con::Property> properties, std::string_view name) {
  return world::parse_vec3(world::first_value(con::last_property(properties, name)));
}

base::Vec3f read_vec3(const con::Template& tmpl, std::string_view name) {
  auto v = world::parse_vec3(world::first_value(tmpl.get(name)));
  return v ? to_f32(*v) : base::Vec3f{};
}

base::Vec3f read_vec3_trimmed(const con::Template& tmpl, std::string_view name) {
  auto first = world::first_value(tmpl.get(name));
  if (!first) return {};
  auto v = world::parse_vec3(base::trim_white_space(*first));
  return v ? to_f32(*v) : base::Vec3f{};
}

// Skipping closes the gap, so positions shift: "1", "x", "3" gives {1, 3}. A caller that reads by
// index must check the length of the result, not of its input.
std::vector<float> float_list(std::span<const std::string> values) {
  std::vector<float> out;
  for (const std::string& v : values) {
    if (auto f = base::parse_f32(base::trim_white_space(v))) out.push_back(*f);
  }
  return out;
}

const char* name(VehicleCategory category) {
  switch (category) {
    case VehicleCategory::Ground: return "ground";
    case VehicleCategory::Sea: return "sea";
    case VehicleCategory::Air: return "air";
  }
  return "?";
}

bool has_fixed_seats(const con::TemplateRegistry& registry, std::string_view name) {
  const con::Template* tmpl = object_template(registry, name);
  // The null test must come first because the other two dereference the template; all three run
  // before the tree is read below.
  if (tmpl == nullptr || has_mobile_physics(*tmpl) || !is_player_control_object(*tmpl)) return false;
  // Every PlayerControlObject node of a tree is a seat and the root is seat 0, so a tree that reads has a seat.
  auto root = read_object_template(registry, name);
  // A tree that cannot be read leaves `root` empty and answers false, even though the template
  // itself passed the checks above.
  return root.has_value() && base::ascii_iequals(root->kind, "playercontrolobject");
}

bool becomes_control_object(const con::TemplateRegistry& registry, std::string_view name) {
  const con::Template* tmpl = object_template(registry, name);
  if (tmpl == nullptr || !is_player_control_object(*tmpl)) return false;
  if (has_mobile_physics(*tmpl)) return true;
  // Mobile physics is already ruled out here, so what this call adds is whether the template's
  // tree can be read.
  if (has_fixed_seats(registry, name)) return true;
  // Only the presence of the property counts; its value is not looked at, so zero hit points also
  // qualify.
  return tmpl->get("hitpoints").has_value();
}

VehicleCategory vehicle_category(const con::TemplateRegistry& registry, std::string_view name) {
  const con::Template* tmpl = object_template(registry, name);
  return tmpl == nullptr ? VehicleCategory::Ground : category_of(*tmpl);
}

bool is_player_vehicle(const con::TemplateRegistry& registry, std::string_view name) {
  const con::Template* tmpl = object_template(registry, name);
  if (tmpl == nullptr || !is_player_control_object(*tmpl)) return false;
  std::optional<std::string> tool_tip;
  // Lowercased so that the words compared below match in any letter case; without a tool tip it
  // stays empty.
  if (auto t = first_trimmed(*tmpl, "settooltiptype")) tool_tip = base::ascii_lower(*t);
  switch (category_of(*tmpl)) {
    case VehicleCategory::Ground: return true;
    case VehicleCategory::Sea: return false;
    // An empty `tool_tip` differs from both words, so an Air template without one answers true,
    // while "Wasserfall" answers false.
    case VehicleCategory::Air: return tool_tip != "wasserfall" && tool_tip != "ttwasserfall";
  }
  return false;
}

}  // namespace create

namespace firearms {

std::vector<base::Vec3f> collect_values(std::span<const std::span<const std::string>> settings) {
  std::vector<base::Vec3f> out;
  for (std::span<const std::string> s : settings) {
    if (auto v = create::read_vec3_entry(s)) out.push_back(*v);
  }
  return out;
}

std::vector<base::Vec3f> collect_triples(std::span<const std::span<const std::string>> settings) {
  std::vector<base::Vec3f> out;
  for (std::span<const std::string> s : settings) {
    // Skips the settings that collect_values drops, which keeps index i of both lists on the same
    // setting.
    if (!create::is_vec3_entry(s)) continue;
    // Dropping the first value lets the entry reader see the second as its first. A missing or
    // unreadable second value still adds a zero triple, since skipping it would shift later
    // entries: {"1/2/3", "4/5/6"} then {"7/8/9"} gives (4, 5, 6), (0, 0, 0).
    out.push_back(s.size() >= 2 ? create::read_vec3_entry(s.subspan(1)).value_or(base::Vec3f{}) : base::Vec3f{});
  }
  return out;
}

}  // namespace firearms
