// Template trees: a template's children with their placements, the walk over a whole tree with accumulated
// transforms, the templates of a kind nested in a tree, and the static objects the level's scripts placed.
// Everything here only reads the registry (object templates are looked up in "objecttemplate") and never fails:
// a missing template is left out, a value that does not read leaves its default. A walk goes at most
// MAX_TREE_DEPTH levels below its start and records at most MAX_TREE_NODES nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "con-game/templates.h"
#include "world/level_objects.h"
#include "world/transform.h"

namespace world {

inline constexpr uint32_t MAX_TREE_DEPTH = 16;  // the starting template is depth 0
// A tree whose templates add one another several times over grows exponentially with its depth; a walk stops
// recording here, far above any tree a real object has, so that a broken script cannot exhaust memory.
inline constexpr uint64_t MAX_TREE_NODES = 65536;

struct ChildTemplate {
  std::string name;
  Transform transform = IDENTITY;  // relative to the parent
};

// One entry of a walk.
struct TemplateNode {
  std::optional<uint64_t> parent;  // index of the parent's entry in the same list; none for the first entry
  std::string name;                // the name the walk was asked for
  std::string kind;                // the template's kind, ASCII lower case
  Transform transform = IDENTITY;  // relative to the walk's starting transform
};

// A template and the transform of its place in a tree.
struct NestedTemplate {
  std::string name;
  Transform transform = IDENTITY;
};

// The templates of one kind in a tree, and how many nodes of that tree the node cap kept out of the walk.
struct NestedTemplates {
  std::vector<NestedTemplate> templates;
  uint64_t nodes_cut = 0;
};

// The children that "addtemplate" adds, in order, each placed by the "setposition"/"position" and
// "setrotation"/"rotation" lines after it and renamed by "setrandomgeometries".
std::vector<ChildTemplate> child_templates(const con::Template& tmpl);

// True for the kinds whose children a walk does not enter (compared ignoring ASCII case).
bool is_leaf_kind(std::string_view kind);

// Appends the tree of template `name`, placed at `transform` below entry `parent`, to `out`: the template, then
// (unless its kind is a leaf kind) each child's tree, then for firearms the visible projectile and barrel
// templates at each firearms position. Answers how many nodes the node cap kept out: one for each template that
// would have been recorded next at its place, its own tree not counted.
uint64_t walk_template(const con::TemplateRegistry& registry, std::string_view name, std::optional<uint64_t> parent,
                   const Transform& transform, uint32_t depth, std::vector<TemplateNode>& out);

// The templates of kind `kind` nested in the tree of `name` (the template itself excluded), in walk order, with
// their transforms relative to it.
NestedTemplates nested_templates(const con::TemplateRegistry& registry, std::string_view name,
                                             std::string_view kind);

// The spawn points an object carries.
NestedTemplates nested_spawn_points(const con::TemplateRegistry& registry, std::string_view name);

// The objects placed with a readable "absoluteposition", in script order.
std::vector<StaticObject> static_objects(const con::TemplateRegistry& registry);

// The values of the last property of that name of a placed object, read as a template's property is (ASCII case
// ignored, a "set" prefix optional): real levels write "Object.team 2" as often as "Object.setTeam 2".
std::optional<std::span<const std::string>> object_property(const con::ScriptObject& object, std::string_view name);

}  // namespace world
