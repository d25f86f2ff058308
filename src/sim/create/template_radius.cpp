// Template radius and the collision LOD search. Both recurse over the children that addTemplate lines give
// (world::child_templates); a result depends only on the template, the depth and (for the radius) the inside-
// firearm flag, so each call keeps those it has worked out and never works one out twice.
#include "sim/create/template_radius.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/placement.h"
#include "world/template_tree.h"
#include "world/transform.h"

namespace create {

namespace {

// sqrt(x² + y² + z²): the sum in 64 bits, the root of its 32-bit value.
float length_of(const world::Vec3d& v) {
  return std::sqrt(static_cast<float>(v.x * v.x + v.y * v.y + v.z * v.z));
}

// The distance from the origin to the farthest corner of the box.
float box_radius(const sim::MeshBox& box) {
  // Entries 0 to 2 are the minimum corner and 3 to 5 the maximum. A box from (-1, -2, 0) to (3, 2,
  // 6) gives 3, 2 and 6, so the radius is sqrt(9 + 4 + 36) = 7.
  float a = std::max(std::fabs(box[0]), std::fabs(box[3]));
  float b = std::max(std::fabs(box[1]), std::fabs(box[4]));
  float c = std::max(std::fabs(box[2]), std::fabs(box[5]));
  return std::sqrt(a * a + b * b + c * c);
}

std::optional<std::string_view> first_arg(const con::Template& tmpl, std::string_view property) {
  auto values = tmpl.get(property);
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

// The kind of the level-of-detail selector a LodObject names, or none.
std::optional<std::string_view> selector_kind(const con::TemplateRegistry& registry, const con::Template& lod) {
  // None stands for a missing lodselector as well as for a name the registry does not hold;
  // RadiusWalk then measures all children, and LodSearch does not accept the LodObject.
  auto name = first_arg(lod, "lodselector");
  if (!name) return std::nullopt;
  const con::Template* selector = registry.find("lodselectortemplate", *name);
  if (selector == nullptr) return std::nullopt;
  return selector->kind;
}

// Keeps the larger; a not-a-number candidate never wins.
void take_larger(float& result, float candidate) {
  if (candidate > result) result = candidate;
}

class RadiusWalk {
 public:
  RadiusWalk(const con::TemplateRegistry& registry, const GeometryBoxes& boxes) : registry_(registry), boxes_(boxes) {}

  float radius(std::string_view name, uint32_t depth, bool in_firearm) {
    // The depth limit also ends the recursion for templates that contain themselves. A template
    // cut off here counts as 0, but its parent still adds the distance to it.
    if (depth > MAX_OBJECT_DEPTH) return 0;
    const con::Template* tmpl = registry_.find("objecttemplate", name);
    if (tmpl == nullptr) return 0;
    // Depth belongs to the key because the same template reaches less far down when it starts
    // nearer the limit. The flag is the one passed in, before compute changes its own copy.
    const auto key = std::make_tuple(tmpl, depth, in_firearm);
    if (auto known = done_.find(key); known != done_.end()) return known->second;
    float r = compute(*tmpl, depth, in_firearm);
    done_.emplace(key, r);
    return r;
  }

 private:
  // The result is the largest of the template's own box radius and, for the parts attached to it,
  // their distance plus their own radius. It starts at 0 and never shrinks.
  float compute(const con::Template& tmpl, uint32_t depth, bool in_firearm) {
    const std::string_view kind = tmpl.kind;
    bool counts_geometry = true;
    if (in_firearm) {
      // Inside a firearm these kinds end the branch, children included; elsewhere they are
      // measured like other templates.
      if (base::ascii_iequals(kind, "Emitter") || base::ascii_iequals(kind, "EffectBundle")) return 0;
    } else if (base::ascii_iequals(kind, "FireArms")) {
      // The changed flag is handed to the projectile, the barrel and the children below. As these
      // tests form one chain, an AnimatedBundle inside a firearm does count its geometry.
      in_firearm = true;
    } else if (base::ascii_iequals(kind, "AnimatedBundle")) {
      counts_geometry = false;
    }

    float result = 0;
    if (counts_geometry && boxes_) {
      if (auto geometry = first_arg(tmpl, "geometry")) {
        // A mesh whose bounds hold not-a-number gives no radius of its own, like any other candidate.
        if (auto box = boxes_(*geometry)) take_larger(result, box_radius(*box));
      }
    }

    std::vector<float> firing;
    // Lines that do not parse are skipped, so the first distance is that of the first readable
    // position, not necessarily of the first line.
    for (std::span<const std::string> line : tmpl.get_all("addfirearmsposition")) {
      if (auto p = parse_vec3_arg(line)) firing.push_back(length_of(*p));
    }
    float farthest = 0;
    for (float d : firing) farthest = std::max(farthest, d);
    const float first = firing.empty() ? 0.0f : firing.front();
    // The projectile is measured from the farthest firing position and the barrel from the first.
    // With positions at distances 1 and 3, a projectile of radius 0.5 reaches 3.5 and a barrel of
    // radius 2 reaches 3.
    if (auto dummy = first_arg(tmpl, "visibledummyprojectiletemplate")) {
      take_larger(result, farthest + radius(base::trim_white_space(*dummy), depth + 1, in_firearm));
    }
    if (auto barrel = first_arg(tmpl, "visiblebarreltemplate")) {
      take_larger(result, first + radius(base::trim_white_space(*barrel), depth + 1, in_firearm));
    }

    std::vector<world::ChildTemplate> children = world::child_templates(tmpl);
    size_t begin = 0, end = children.size();
    // A LodObject's selector narrows the children measured: of three, the compare kinds take [0,
    // 1), distanceselector takes [2, 3), and another or no selector keeps [0, 3). The check for an
    // empty list keeps size() - 1 from wrapping around and end from passing the list.
    if (base::ascii_iequals(kind, "LodObject") && !children.empty()) {
      if (auto selector = selector_kind(registry_, tmpl)) {
        if (base::ascii_iequals(*selector, "compareselector") || base::ascii_iequals(*selector, "distcompareselector") ||
            base::ascii_iequals(*selector, "distcompareselector2")) {
          end = 1;
        } else if (base::ascii_iequals(*selector, "distanceselector")) {
          begin = children.size() - 1;
        }
      }
    }
    for (size_t i = begin; i < end; ++i) {
      const world::Placement at = world::placement_of(children[i].transform);
      // The child's rotation can be ignored because its radius holds in all directions around its
      // origin. A child at (3, 4, 0) with radius 2 gives 5 + 2 = 7.
      take_larger(result, length_of(at.position) + radius(children[i].name, depth + 1, in_firearm));
    }
    return result;
  }

  const con::TemplateRegistry& registry_;
  const GeometryBoxes& boxes_;
  std::map<std::tuple<const con::Template*, uint32_t, bool>, float> done_;
};

class LodSearch {
 public:
  explicit LodSearch(const con::TemplateRegistry& registry) : registry_(registry) {}

  const con::Template* search(const con::Template& tmpl, uint32_t depth) {
    if (depth > MAX_OBJECT_DEPTH) return nullptr;
    const auto key = std::make_pair(&tmpl, depth);
    if (auto known = done_.find(key); known != done_.end()) return known->second;
    const con::Template* found = scan(tmpl, depth);
    // A null result is stored too, so a subtree without a match is not searched again at the same
    // depth.
    done_.emplace(key, found);
    return found;
  }

 private:
  const con::Template* scan(const con::Template& tmpl, uint32_t depth) {
    for (const world::ChildTemplate& child : world::child_templates(tmpl)) {
      const con::Template* c = registry_.find("objecttemplate", child.name);
      if (c == nullptr) continue;
      if (base::ascii_iequals(c->kind, "LodObject")) {
        auto selector = selector_kind(registry_, *c);
        // A LodObject with a different selector is not the answer itself, but the search goes on
        // below it.
        if (selector && base::ascii_iequals(*selector, "distcompareselector")) return c;
      }
      // A PlayerControlObject ends the scan of this whole child list, later siblings included. The
      // null sends the level above on to its own next child.
      if (base::ascii_iequals(c->kind, "PlayerControlObject")) return nullptr;
      if (const con::Template* found = search(*c, depth + 1)) return found;
    }
    return nullptr;
  }

  const con::TemplateRegistry& registry_;
  std::map<std::pair<const con::Template*, uint32_t>, const con::Template*> done_;
};

}  // namespace

float template_radius(const con::TemplateRegistry& registry, const GeometryBoxes& boxes, std::string_view name,
                      uint32_t depth, bool in_firearm) {
  return RadiusWalk(registry, boxes).radius(name, depth, in_firearm);
}

float template_radius(const sim::Level& level, std::string_view name, uint32_t depth, bool in_firearm) {
  // Several templates of a tree may share one geometry; its mesh is read once per call.
  std::map<std::string, std::optional<sim::MeshBox>, std::less<>> read;
  // The lambda refers to the local map, so it must not outlive this call; the walk that uses it
  // ends before the return.
  const GeometryBoxes boxes = [&](std::string_view geometry) -> std::optional<sim::MeshBox> {
    if (auto it = read.find(geometry); it != read.end()) return it->second;
    std::optional<sim::MeshBox> box;
    if (auto mesh = read_mesh(level, geometry)) {
      box = sim::MeshBox{mesh->bounds_min.x, mesh->bounds_min.y, mesh->bounds_min.z,
                         mesh->bounds_max.x, mesh->bounds_max.y, mesh->bounds_max.z};
    }
    // A mesh that could not be read is stored as none, so it is not tried again either.
    read.emplace(std::string(geometry), box);
    return box;
  };
  return template_radius(level.registry, boxes, name, depth, in_firearm);
}

float object_radius(const sim::Level& level, std::string_view name) {
  // The name alone is the key here, which works because the depth and the firearm flag are fixed
  // at 0 and false.
  return level.radii.get_or_compute(std::string(name), [&] { return template_radius(level, name, 0, false); });
}

const con::Template* find_dist_compare_lod(const con::TemplateRegistry& registry, const con::Template& tmpl,
                                           uint32_t depth) {
  return LodSearch(registry).search(tmpl, depth);
}

}  // namespace create
