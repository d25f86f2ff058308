// The parts of a moving body, read from the template tree. Each node with collision geometry makes one part;
// with the contact order on, a node's children's own parts follow it at once and their subtrees' parts come after
// them, last child's first, so the parts nearest the root are tested first in the contact pass.
#include <algorithm>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/bodies.h"
#include "sim/create/template_radius.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/object_template.h"
#include "sim/create/part_words.h"
#include "sim/collision_mesh.h"
#include "sim/env_switches.h"
#include "sim/frames.h"
#include "world/values.h"

namespace create {
namespace {

struct Counters {
  uint64_t parts = 0;
  uint64_t moving_parts = 0;
};

struct Walk {
  const sim::Level& level;
  bool contact_order = true;
  Counters counters;
  std::vector<sim::PlacementStep> steps;  // from the root down to the node being read
};

bool is_one(std::optional<std::span<const std::string>> values) { return world::read_flag(values); }

float standard_float(const con::Template& tmpl, std::string_view property) {
  auto v = world::first_value(tmpl.get(property));
  if (!v) return 0;
  return base::parse_f32(base::trim_white_space(*v)).value_or(0);
}

// One node: its part (when it makes one) goes first into `out`, then its children's parts.
bool read_part_tree(Walk& walk, const TemplateNode& node, const sim::Frame& own, const sim::Frame& accumulated,
                    bool is_root, bool under_engine, std::optional<sim::MovingPartRef> moving,
                    std::vector<sim::MoverPart>& out) {
  // A moving part opens its own frame for itself and everything below it.
  if (!is_root && is_part_kind(node.kind)) {
    moving = sim::MovingPartRef{.index = walk.counters.moving_parts++, .frame = {}};
  }

  bool made = false;
  if (const con::Template* tmpl = walk.level.registry.find("objecttemplate", node.name)) {
    std::optional<std::string> geometry;
    if (is_root) {
      geometry = geometry_name(walk.level, node.name);
    } else if (auto g = world::first_value(tmpl->get("geometry"))) {
      geometry = std::string(*g);
    }
    std::optional<sm::StandardMesh> mesh;
    if (geometry) mesh = read_mesh(walk.level, *geometry);

    const bool collision = is_one(tmpl->get("hascollisionphysics"));
    const bool mobile_flag = is_one(tmpl->get("hasmobilephysics"));
    const bool projectile = base::ascii_iequals(node.kind, "projectile");
    const bool makes = is_root ? (projectile || mobile_flag || collision) : collision;
    if (makes && mesh && !mesh->collision.empty()) {
      // Mobile parts carry contact points: the root made a part for its kind or its mobile physics, or a child
      // that has both physics flags.
      const bool mobile = is_root ? (projectile || mobile_flag) : (mobile_flag && collision);
      const bool spring = base::ascii_iequals(node.kind, "spring");
      sim::MoverPart part;
      part.name = node.name;
      part.root = is_root;
      part.soldier_body = base::ascii_iequals(node.kind, "soldier");
      part.ignores_soldiers = projectile;
      part.under_engine = under_engine;
      if (auto g = world::first_value(tmpl->get("grip"))) part.contact_flag = grip_flags(*g).value_or(1);
      const con::Template* geometry_tmpl = walk.level.registry.find("geometrytemplate", *geometry);
      part.shape_scale = geometry_scale(geometry_tmpl ? world::first_value(geometry_tmpl->get("scale")) : std::nullopt);
      part.contact_rank = ++walk.counters.parts;
      part.bound_radius = object_radius(walk.level, node.name);
      if (mobile) {
        const sm::SmCollision& first = mesh->collision.front();
        part.contact_points.assign(first.vertices.begin(), first.vertices.end());
        for (size_t i = 0; i < first.vertices.size(); ++i) {
          part.point_materials.push_back(i < first.vertex_a.size() ? first.vertex_a[i] : 0u);
        }
      }
      if (spring) {
        // A spring's own turn is left out: it hangs in its parent's orientation.
        part.placement = {.rotation = sim::multiply(accumulated.rotation, sim::transpose(own.rotation)),
                          .position = accumulated.position};
        part.rotation_z = {0, 0, 1};
        part.spring = sim::SpringAnchor{.strength = standard_float(*tmpl, "setstrength"),
                                        .damping = standard_float(*tmpl, "setdamping"),
                                        .offset = own,
                                        .chain = {}};
        if (!walk.steps.empty()) part.spring->chain.assign(walk.steps.begin(), walk.steps.end() - 1);
      } else {
        part.placement = accumulated;
        part.rotation_z = {own.rotation[2], own.rotation[5], own.rotation[8]};
      }
      for (const sm::SmCollision& c : mesh->collision) {
        if (!c.bsp_faces.empty()) part.collision_meshes.push_back(std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(c)));
      }
      part.own_x = own.position.x;
      part.frame = part.placement;
      part.moving_part = moving;
      out.push_back(std::move(part));
      made = true;
    }
  }

  const bool engine_below = under_engine || base::ascii_iequals(node.kind, "engine");
  const bool lod = base::ascii_iequals(node.kind, "lodobject");
  std::vector<std::vector<sim::MoverPart>> waiting;
  for (const auto& child : node.children) {
    sim::Frame local = sim::placement_frame(child.position, child.rotation);
    if (lod && base::ascii_iequals(child.kind, "rotationalbundle")) local.position = {};
    const sim::Frame child_accumulated = sim::compose(accumulated, local);
    std::optional<sim::MovingPartRef> child_moving = moving;
    if (child_moving) child_moving->frame = sim::compose(child_moving->frame, local);

    walk.steps.push_back(sim::PlacementStep{.local = local,
                                            .parent_accumulated = accumulated,
                                            .parent_is_engine = base::ascii_iequals(node.kind, "engine"),
                                            .parent_under_engine = under_engine});
    std::vector<sim::MoverPart> list;
    const bool child_made =
        read_part_tree(walk, child, local, child_accumulated, false, engine_below, child_moving, list);
    walk.steps.pop_back();

    if (!walk.contact_order) {
      std::move(list.begin(), list.end(), std::back_inserter(out));
    } else if (child_made) {
      out.push_back(std::move(list.front()));
      waiting.emplace_back(std::make_move_iterator(list.begin() + 1), std::make_move_iterator(list.end()));
    } else {
      waiting.push_back(std::move(list));
    }
  }
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
    std::move(it->begin(), it->end(), std::back_inserter(out));
  }
  return made;
}

}  // namespace

std::vector<sim::MoverPart> physics_parts(const sim::Level& level, std::string_view name) {
  return physics_parts(level, name, sim::env_switches().contact_order);
}

std::vector<sim::MoverPart> physics_parts(const sim::Level& level, std::string_view name, bool contact_order) {
  auto record = read_object_template(level.registry, name);
  if (!record) return {};
  Walk walk{.level = level, .contact_order = contact_order, .counters = {}, .steps = {}};
  std::vector<sim::MoverPart> out;
  read_part_tree(walk, *record, sim::Frame{}, sim::Frame{}, true, false, std::nullopt, out);
  // The object's main body is its own part, or, when its own template has no collision geometry, the part nearest
  // to it (the first made).
  if (!out.empty()) out.front().immersing = true;
  return out;
}

}  // namespace create
