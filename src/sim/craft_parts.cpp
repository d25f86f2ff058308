// Building a craft's part list from a template tree. Frames accumulate through nodes that make no part and
// restart at every part, so each part is placed relative to the part it hangs from.
#include "sim/craft.h"

#include <cmath>

#include "base/unicode.h"
#include "sim/craft_readers.h"
#include "sim/create/property_value.h"
#include "sim/frames.h"

namespace sim {

// A depth-first walk flattens a template tree into a list where a parent part comes before the
// parts that hang from it. build_parts starts the walk at the root, read_part matches each node's
// kind through part_kind, and read_kind fills a new part through the readers. A Walk gathers the
// parts and group numbers on the way. The words returned here are also the ones part_kind compares
// node kinds with, so changing one changes which nodes become parts.
std::string_view name(CraftPartKind kind) {
  switch (kind) {
    case CraftPartKind::Wing: return "wing";
    case CraftPartKind::Engine: return "engine";
    case CraftPartKind::FloatingBundle: return "floatingbundle";
    case CraftPartKind::Firearms: return "firearms";
    case CraftPartKind::Camera: return "camera";
    case CraftPartKind::LandingGear: return "landinggear";
    case CraftPartKind::RotationalBundle: return "rotationalbundle";
  }
  return "unknown";
}

}  // namespace sim

namespace craft {
namespace {

// Passed by reference through the whole recursion, which keeps part indexes and group numbers
// unique across the tree.
struct Walk {
  std::vector<sim::CraftPart> parts;
  // Group 0 belongs to the root, so the numbers handed out start at 1.
  uint64_t group_counter = 1;
};

// "PivotPosition": three numbers give the vector, a single number (n, 0, 0); anything else the default.
sim::Vec3 pivot_of(const create::TemplateNode& node) {
  const create::PropertyValue* v = create::find_property(node, "pivotposition");
  if (!v) return {};
  if (const auto* n = std::get_if<create::Number>(v)) return {static_cast<float>(n->value), 0, 0};
  if (const auto* vec = std::get_if<create::Vector>(v); vec && vec->values.size() == 3) {
    return {static_cast<float>(vec->values[0]), static_cast<float>(vec->values[1]),
            static_cast<float>(vec->values[2])};
  }
  return {};
}

// The bundle and the kind's own values; a firearms part carries neither.
void read_kind(const create::TemplateNode& node, const create::TemplateNode* holder, sim::CraftPart& part) {
  using K = sim::CraftPartKind;
  if (part.kind == K::Firearms) return;
  part.bundle = read_rotational_bundle(node);
  switch (part.kind) {
    case K::Wing: part.data = read_wing(node); break;
    case K::Engine: part.data = read_engine(node); break;
    case K::FloatingBundle: part.data = read_floating_bundle(node, holder); break;
    case K::LandingGear: part.data = read_landing_gear(node); break;
    case K::Camera: {
      const create::PropertyValue* v = create::find_property(node, "togglemouselook");
      const auto* n = v ? std::get_if<create::Number>(v) : nullptr;
      // The bundle was filled before the switch, which makes this dereference valid.
      part.bundle->toggle_mouse_look = n && n->value != 0;
      break;
    }
    case K::Firearms:
    case K::RotationalBundle: break;
  }
}

// `holder` is the node directly above, whether or not it made a part, while `parent` is the index
// of the nearest part above. They differ when a node without a part sits between two parts.
void read_part(const create::TemplateNode& node, const create::TemplateNode* holder, std::optional<uint64_t> parent,
               sim::Frame frame, bool is_root, uint64_t group, Walk& walk) {
  std::string kind = base::ascii_lower(node.kind);
  uint64_t own_group = group;
  if (!is_root && kind == "playercontrolobject") own_group = walk.group_counter++;

  std::optional<sim::CraftPartKind> counted = part_kind(kind);
  // The root never becomes a part, even when its kind is in the list; its children then have no
  // parent index.
  if (counted && !is_root) {
    sim::CraftPart part{.parent = parent,
                        .bundle = std::nullopt,
                        .name = node.name,
                        .kind = *counted,
                        .data = {},
                        .group = own_group,
                        .position = frame.position,
                        .rotation = frame.rotation,
                        .pivot = pivot_of(node)};
    read_kind(node, holder, part);
    walk.parts.push_back(std::move(part));
    // An index stays valid when the vector grows, where a pointer would not. `parent` and `frame`
    // are by-value parameters, so the change reaches this node's subtree but not its siblings.
    parent = walk.parts.size() - 1;
    frame = sim::Frame{};
  }
  for (const auto& child : node.children) {
    sim::Frame local = sim::placement_frame(child.position, child.rotation);
    // A rotational bundle directly under a LOD object loses its offset but keeps its rotation.
    if (kind == "lodobject" && base::ascii_iequals(child.kind, "rotationalbundle")) local.position = {};
    read_part(child, is_root ? nullptr : &node, parent, sim::compose(frame, local), false, own_group, walk);
  }
}

}  // namespace

std::optional<sim::CraftPartKind> part_kind(std::string_view kind) {
  using K = sim::CraftPartKind;
  for (K k : {K::Wing, K::Engine, K::FloatingBundle, K::Firearms, K::Camera, K::LandingGear, K::RotationalBundle}) {
    if (base::ascii_iequals(kind, sim::name(k))) return k;
  }
  return std::nullopt;
}

sim::Craft build_parts(const create::TemplateNode& tree) {
  Walk walk;
  read_part(tree, nullptr, std::nullopt, sim::Frame{}, true, 0, walk);
  sim::Craft craft;
  craft.parts = std::move(walk.parts);
  // One input vector for each numbered group, none for group 0: two nested control objects leave
  // the counter at 3 and give two entries.
  craft.group_inputs.assign(walk.group_counter - 1, sim::InputVector{});
  return craft;
}

}  // namespace craft
