// Flags from the placed flag bases, in the order of the placed objects; an object that fails a step is skipped
// and a missing or malformed number takes its default.
#include "game/modes/ctf_setup.h"

#include <cmath>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "world/template_tree.h"
#include "world/values.h"

namespace ctf {
namespace {

// Exactly three numbers are needed: "10/20/30" gives x 10, y 20, z 30, while "10/20" gives none.
std::optional<sim::Vec3> triple(std::string_view text) {
  const auto numbers = world::split_slashes(text);
  if (!numbers || numbers->size() != 3) return std::nullopt;
  return sim::Vec3{static_cast<float>((*numbers)[0]), static_cast<float>((*numbers)[1]),
                   static_cast<float>((*numbers)[2])};
}

// A missing property and an unreadable one both give none, so each caller picks its default with
// value_or.
std::optional<float> number(const con::Template& tmpl, std::string_view property) {
  const auto text = template_text(tmpl, property);
  return text ? base::parse_f32(*text) : std::nullopt;
}

// Truncated to an unsigned 32-bit side number with saturation: below zero or not a number gives 0.
std::optional<sim::Side> side(const con::Template& tmpl, std::string_view property) {
  const auto v = number(tmpl, property);
  if (!v) return std::nullopt;
  // NaN needs its own test, since it compares false with 0 and would otherwise reach a cast that
  // is undefined for it.
  if (std::isnan(*v) || *v <= 0) return sim::Side::None;
  // As a float this limit rounds up to 4294967296; the next smaller float is 4294967040, so
  // whatever passes on fits in 32 bits.
  if (*v >= 4294967295.0f) return static_cast<sim::Side>(4294967295LL);
  // The fraction is cut off, not rounded: 2.9 gives side 2 and 0.5 gives side 0.
  return static_cast<sim::Side>(static_cast<int64_t>(*v));
}

// A template of another kind counts as not found. The pointer refers into the registry and is good
// only while the registry keeps that template.
const con::Template* find_kind(const con::TemplateRegistry& registry, std::string_view name, std::string_view kind) {
  const con::Template* tmpl = registry.find("objecttemplate", name);
  return tmpl && base::ascii_iequals(tmpl->kind, kind) ? tmpl : nullptr;
}

}  // namespace

std::optional<std::string> template_text(const con::Template& tmpl, std::string_view property) {
  const auto values = tmpl.get(property);
  if (!values || values->empty()) return std::nullopt;
  // White space goes before the quotes, so blanks inside the quotes are kept.
  std::string_view t = base::trim_white_space((*values)[0]);
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  return std::string(t);
}

// Returns a state even when no base is usable; step then has no flags to walk. The order of the
// flags matters, as events name a flag by its index and the passes go by it.
std::optional<sim::CtfState> setup(const con::TemplateRegistry& registry) {
  sim::CtfState state;
  for (const con::ScriptObject& object : registry.objects) {
    const con::Template* base_tmpl = find_kind(registry, object.template_name, "flagbase");
    if (!base_tmpl) continue;
    const auto position_values = world::object_property(object, "absoluteposition");
    if (!position_values || position_values->empty()) continue;
    const auto base_position = triple((*position_values)[0]);
    if (!base_position) continue;
    // The temporary string from value_or lives until the end of this statement, long enough for
    // find_kind to view it.
    const con::Template* flag_tmpl =
        find_kind(registry, template_text(*base_tmpl, "flagtemplate").value_or(""), "flag");
    if (!flag_tmpl) continue;
    const auto location = template_text(*base_tmpl, "setflaglocation");
    // A missing or malformed location gives a zero offset, which puts the flag right at its base.
    const sim::Vec3 offset = (location ? triple(*location) : std::nullopt).value_or(sim::Vec3{});
    const sim::Side base_team = side(*base_tmpl, "team").value_or(sim::Side::None);
    // With the default of -1 a dropped flag goes home on the first step that finds it free, since
    // -1 minus dt is below 0.
    const float time_to_respawn = number(*flag_tmpl, "timetorespawn").value_or(-1.0f);
    // A flag without a readable team takes that of its base. A missing radius becomes 0, and as
    // reaches are strict, nobody can then touch the dropped flag, or take and capture at the base.
    state.flags.push_back(sim::CtfFlag{.carrier = std::nullopt,
                                       .team = side(*flag_tmpl, "team").value_or(base_team),
                                       .radius = number(*flag_tmpl, "radius").value_or(0.0f),
                                       .time_to_respawn = time_to_respawn,
                                       .return_timer = time_to_respawn,
                                       .position = *base_position + offset,
                                       .at_home = true,
                                       .base_template = base_tmpl->name,
                                       .flag_template = flag_tmpl->name,
                                       .base_team = base_team,
                                       .base_position = *base_position,
                                       .base_radius = number(*base_tmpl, "radius").value_or(0.0f),
                                       .flag_offset = offset});
  }
  return state;
}

}  // namespace ctf
