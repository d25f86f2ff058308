// The generic object template reader: a template and its addtemplate children, read into a TemplateNode tree
// whose properties are parsed once. A tree is read to at most MAX_OBJECT_DEPTH levels below its root and holds
// at most MAX_OBJECT_NODES nodes; a missing template is left out; nothing is reported.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/vec3.h"
#include "con-game/templates.h"
#include "sim/create/property_value.h"

namespace create {

inline constexpr uint32_t MAX_OBJECT_DEPTH = 16;  // the root is depth 0
// A tree whose templates add one another several times over grows exponentially with its depth (two children
// each over 16 levels is 130,000 nodes, ten each is beyond any memory). No real vehicle comes near this cap;
// a broken or hostile mod's tree stops growing here and the read counts what it left out.
inline constexpr uint64_t MAX_OBJECT_NODES = 16384;

// What one read may still add, and what the node cap left out.
struct TreeBudget {
  uint64_t nodes_left = MAX_OBJECT_NODES;
  uint64_t nodes_cut = 0;  // children the cap left out (each with its whole subtree)
};

// A child of a node under construction: the addtemplate name and the placement lines after it.
struct ChildEntry {
  std::string name;
  base::Vec3d position;  // [m]
  base::Vec3d rotation;  // yaw, pitch, roll [deg]
};

// The tree of object template `name` ("objecttemplate" namespace), placed by `position` and `rotation` (copied
// into the root as given); none when the template does not exist or depth is above MAX_OBJECT_DEPTH.
std::optional<TemplateNode> read_object_template(const con::TemplateRegistry& registry, std::string_view name,
                                                 base::Vec3d position = {}, base::Vec3d rotation = {},
                                                 uint32_t depth = 0);
// The same, drawing its nodes from `budget` so that a caller sees what the cap cut.
std::optional<TemplateNode> read_object_template(const con::TemplateRegistry& registry, std::string_view name,
                                                 base::Vec3d position, base::Vec3d rotation, uint32_t depth,
                                                 TreeBudget& budget);

// One step over a node's child entries: consumes entries from the front of `remaining` and returns the next
// child read at `depth` (the child's own depth), or none at the end. Each consumed entry uses one of
// `allowance`; the iteration ends when the allowance is used up (a LodObject allows one: its first child, or
// none when that one is missing).
std::optional<TemplateNode> read_child_objects(std::span<const ChildEntry>& remaining, uint64_t& allowance,
                                               const con::TemplateRegistry& registry, uint32_t depth,
                                               TreeBudget& budget);

// True for the property names that never enter a node's property map (placement, child and display lines).
bool is_left_out_property(std::string_view stored_name);

}  // namespace create
