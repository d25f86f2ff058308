// Bounding radii. A radius counts the farthest corner of the object's mesh box and, for each child, the child's
// distance plus its own radius, to the depth limit of every template walk.
#include "sim/create/object_radius.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "sim/create/obstacle_templates.h"
#include "sim/level.h"
#include "world/template_tree.h"
#include "world/values.h"

namespace create {
namespace {

constexpr uint32_t MAX_RADIUS_DEPTH = 16;

float template_radius(const sim::Level& level, std::string_view name, uint32_t depth) {
  if (depth > MAX_RADIUS_DEPTH) return 0;
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (!tmpl) return 0;
  float best = 0;
  if (!base::ascii_iequals(tmpl->kind, "animatedbundle")) {
    if (auto g = world::first_value(tmpl->get("geometry"))) {
      if (auto mesh = read_mesh(level, *g)) {
        float x = std::max(std::fabs(mesh->bounds_min.x), std::fabs(mesh->bounds_max.x));
        float y = std::max(std::fabs(mesh->bounds_min.y), std::fabs(mesh->bounds_max.y));
        float z = std::max(std::fabs(mesh->bounds_min.z), std::fabs(mesh->bounds_max.z));
        float corner = std::sqrt(x * x + y * y + z * z);
        if (corner > best) best = corner;
      }
    }
  }
  for (const auto& child : world::child_templates(*tmpl)) {
    const auto& p = child.transform;
    double px = p[12], py = p[13], pz = p[14];
    float length = std::sqrt(static_cast<float>(px * px + py * py + pz * pz));
    float r = length + template_radius(level, child.name, depth + 1);
    if (r > best) best = r;
  }
  return best;
}

}  // namespace

float object_radius(const sim::Level& level, std::string_view name) {
  return level.radii.get_or_compute(std::string(name), [&] { return template_radius(level, name, 0); });
}

}  // namespace create
