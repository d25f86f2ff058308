// Template radii. Every candidate is compared with the running result so that a not-a-number never replaces it;
// lengths are summed in 64 bits and their square roots taken in 32.
#include "sim/create/object_radius.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/obstacle_templates.h"
#include "sim/level.h"
#include "world/template_tree.h"
#include "world/values.h"

namespace create {
namespace {

bool is_kind(const con::Template& t, std::string_view kind) { return base::ascii_iequals(t.kind, kind); }

float length_f32(double x, double y, double z) { return std::sqrt(static_cast<float>(x * x + y * y + z * z)); }

void raise(float& result, float candidate) {
  if (candidate > result) result = candidate;
}

// Which children of a LodObject count, by the kind of the selector its "lodselector" names.
enum class LodChildren : uint8_t { All, First, Last };

LodChildren lod_children(const sim::Level& level, const con::Template& tmpl) {
  if (!is_kind(tmpl, "lodobject")) return LodChildren::All;
  auto selector = world::first_value(tmpl.get("lodselector"));
  if (!selector) return LodChildren::All;
  const con::Template* s = level.registry.find("lodselectortemplate", *selector);
  if (!s) return LodChildren::All;
  if (is_kind(*s, "compareselector") || is_kind(*s, "distcompareselector") || is_kind(*s, "distcompareselector2")) {
    return LodChildren::First;
  }
  if (is_kind(*s, "distanceselector")) return LodChildren::Last;
  return LodChildren::All;
}

float geometry_radius(const sim::Level& level, const con::Template& tmpl) {
  auto g = world::first_value(tmpl.get("geometry"));
  if (!g) return 0;
  auto mesh = read_mesh(level, *g);
  if (!mesh) return 0;
  float x = std::max(std::fabs(mesh->bounds_min.x), std::fabs(mesh->bounds_max.x));
  float y = std::max(std::fabs(mesh->bounds_min.y), std::fabs(mesh->bounds_max.y));
  float z = std::max(std::fabs(mesh->bounds_min.z), std::fabs(mesh->bounds_max.z));
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

float template_radius(const sim::Level& level, std::string_view name, uint32_t depth, bool inside_firearms) {
  if (depth > MAX_RADIUS_DEPTH) return 0;
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (!tmpl) return 0;
  bool counts_geometry = true;
  if (inside_firearms) {
    if (is_kind(*tmpl, "emitter") || is_kind(*tmpl, "effectbundle")) return 0;
  } else if (is_kind(*tmpl, "firearms")) {
    inside_firearms = true;
  } else if (is_kind(*tmpl, "animatedbundle")) {
    counts_geometry = false;
  }

  float result = 0;
  if (counts_geometry) raise(result, geometry_radius(level, *tmpl));

  std::vector<float> positions;
  for (auto values : tmpl->get_all("addfirearmsposition")) {
    if (values.empty()) continue;
    if (auto p = world::parse_vec3(values.front())) positions.push_back(length_f32(p->x, p->y, p->z));
  }
  const float longest = positions.empty() ? 0.0f : *std::max_element(positions.begin(), positions.end());
  const float first = positions.empty() ? 0.0f : positions.front();
  for (auto [property, offset] : {std::pair{"visibledummyprojectiletemplate", longest},
                                  std::pair{"visiblebarreltemplate", first}}) {
    auto v = world::first_value(tmpl->get(property));
    if (!v) continue;
    // The named template's name with white space removed.
    std::string part;
    for (char ch : *v) {
      if (!base::is_white_space(static_cast<unsigned char>(ch))) part += ch;
    }
    if (part.empty()) continue;
    raise(result, offset + template_radius(level, part, depth + 1, inside_firearms));
  }

  auto children = world::child_templates(*tmpl);
  size_t begin = 0, end = children.size();
  if (!children.empty()) {
    switch (lod_children(level, *tmpl)) {
      case LodChildren::All: break;
      case LodChildren::First: end = 1; break;
      case LodChildren::Last: begin = end - 1; break;
    }
  }
  for (size_t i = begin; i < end; ++i) {
    const auto& t = children[i].transform;
    raise(result, length_f32(t[12], t[13], t[14]) +
                      template_radius(level, children[i].name, depth + 1, inside_firearms));
  }
  return result;
}

float object_radius(const sim::Level& level, std::string_view name) {
  return level.radii.get_or_compute(std::string(name), [&] { return template_radius(level, name, 0, false); });
}

}  // namespace create
