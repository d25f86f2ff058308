// Walking template trees and reading placed objects. The walk is depth first in the order the children were
// added, so the node list is the same for the same registry on every run.
#include "world/template_tree.h"

#include <array>
#include <unordered_map>

#include "base/unicode.h"
#include "base/white_space.h"
#include "world/values.h"

namespace world {

namespace {

constexpr std::string_view OBJECT_TEMPLATES = "objecttemplate";

constexpr std::array<std::string_view, 16> LEAF_KINDS = {
    "andcompositeobjective", "bfspawnpoint", "destroytargetobjective", "dummyobject", "emitter", "entrypoint",
    "flagbase",              "lensflare",    "light",                  "objectspawner", "objective", "simpleobject",
    "spawnpoint",            "supplydepot",  "timerobjective",         "wheeltrack",
};

struct ChildPlacement {
  std::string name;
  Vec3d position;
  Vec3d rotation;
};

// The firearms' positions: a translation per "addfirearmsposition", in order; rotations are not applied.
std::vector<Transform> firearms_positions(const con::Template& tmpl) {
  std::vector<Transform> out;
  for (auto values : tmpl.get_all("addfirearmsposition")) {
    out.push_back(translation(parse_vec3(first_value(values)).value_or(Vec3d{})));
  }
  return out;
}

// The trimmed first value of a property, when it has one.
std::optional<std::string> trimmed_name(const con::Template& tmpl, std::string_view property) {
  auto value = first_value(tmpl.get(property));
  if (!value) return std::nullopt;
  return std::string(base::trim_white_space(*value));
}

}  // namespace

std::vector<ChildTemplate> child_templates(const con::Template& tmpl) {
  std::vector<ChildPlacement> children;
  for (const con::Property& p : tmpl.properties) {
    if (p.name == "addtemplate") {
      if (!p.values.empty()) children.push_back(ChildPlacement{.name = p.values.front()});
    } else if (p.name == "setposition" || p.name == "position") {
      auto v = parse_vec3(first_value(p.values));
      if (v && !children.empty()) children.back().position = *v;
    } else if (p.name == "setrotation" || p.name == "rotation") {
      auto v = parse_vec3(first_value(p.values));
      if (v && !children.empty()) children.back().rotation = *v;
    } else if (p.name == "setrandomgeometries") {
      if (!children.empty()) children.back().name = random_geometry_name(children.back().name, p.values);
    }
  }
  std::vector<ChildTemplate> out;
  out.reserve(children.size());
  for (ChildPlacement& c : children) {
    out.push_back(ChildTemplate{.name = std::move(c.name), .transform = transform_of(c.position, c.rotation)});
  }
  return out;
}

bool is_leaf_kind(std::string_view kind) {
  for (std::string_view leaf : LEAF_KINDS) {
    if (base::ascii_iequals(kind, leaf)) return true;
  }
  return false;
}

namespace {

// A template met in a walk, with what the walk enters below it: its existing children and, for firearms, its
// visible projectile and barrel templates with the firearms positions. Worked out once per template and walk,
// so that a tree that adds the same template many times over costs its recorded nodes, not nodes × lines.
struct Reached {
  std::string name;                   // the name the walk was asked for
  const con::Template* tmpl = nullptr;
  Transform transform = IDENTITY;     // relative to the template that holds it
};

struct Expansion {
  std::string kind;               // ASCII lower case
  std::vector<Reached> children;  // in order; children without a template are left out, as the walk leaves them
  std::vector<Transform> positions;
  std::optional<Reached> projectile;
  std::optional<Reached> barrel;
};

struct Walk {
  const con::TemplateRegistry& registry;
  std::vector<TemplateNode>& out;
  std::unordered_map<const con::Template*, Expansion> expansions;  // the mapped values never move

  std::optional<Reached> reach(std::string name, const Transform& transform) const {
    const con::Template* tmpl = registry.find(OBJECT_TEMPLATES, name);
    if (!tmpl) return std::nullopt;
    return Reached{.name = std::move(name), .tmpl = tmpl, .transform = transform};
  }

  const Expansion& expand(const con::Template& tmpl) {
    auto [entry, fresh] = expansions.try_emplace(&tmpl);
    Expansion& e = entry->second;
    if (!fresh) return e;
    e.kind = base::ascii_lower(tmpl.kind);
    if (is_leaf_kind(e.kind)) return e;
    for (ChildTemplate& child : child_templates(tmpl)) {
      if (auto r = reach(std::move(child.name), child.transform)) e.children.push_back(std::move(*r));
    }
    if (!e.kind.ends_with("firearms")) return e;
    e.positions = firearms_positions(tmpl);
    if (auto name = trimmed_name(tmpl, "visibledummyprojectiletemplate")) e.projectile = reach(*name, IDENTITY);
    if (auto name = trimmed_name(tmpl, "visiblebarreltemplate")) e.barrel = reach(*name, IDENTITY);
    return e;
  }

  uint64_t nodes_cut = 0;

  bool full() const { return out.size() >= MAX_TREE_NODES; }

  // Records the found template `r` at `transform` and walks on below it.
  void visit(const Reached& r, std::optional<uint64_t> parent, const Transform& transform, uint32_t depth) {
    if (depth > MAX_TREE_DEPTH) return;
    if (full()) {
      ++nodes_cut;
      return;
    }
    const Expansion& e = expand(*r.tmpl);
    uint64_t i = out.size();
    out.push_back(TemplateNode{.parent = parent, .name = r.name, .kind = e.kind, .transform = transform});
    // Everything below is one level deeper; past the depth limit nothing more is recorded.
    if (depth + 1 > MAX_TREE_DEPTH) return;
    // Past the node cap each further visit only counts itself, so the loops below run on to count what is cut.
    for (const Reached& child : e.children) {
      visit(child, i, matrix_product(transform, child.transform), depth + 1);
    }
    if (e.projectile) {
      if (e.positions.empty()) visit(*e.projectile, i, transform, depth + 1);
      for (const Transform& p : e.positions) {
        visit(*e.projectile, i, matrix_product(transform, p), depth + 1);
      }
    }
    if (e.barrel) {
      for (const Transform& p : e.positions) {
        visit(*e.barrel, i, matrix_product(transform, p), depth + 1);
      }
    }
  }
};

}  // namespace

uint64_t walk_template(const con::TemplateRegistry& registry, std::string_view name, std::optional<uint64_t> parent,
                       const Transform& transform, uint32_t depth, std::vector<TemplateNode>& out) {
  Walk walk{.registry = registry, .out = out, .expansions = {}};
  if (auto start = walk.reach(std::string(name), IDENTITY)) walk.visit(*start, parent, transform, depth);
  return walk.nodes_cut;
}

NestedTemplates nested_templates(const con::TemplateRegistry& registry, std::string_view name,
                                 std::string_view kind) {
  std::vector<TemplateNode> nodes;
  NestedTemplates out;
  out.nodes_cut = walk_template(registry, name, std::nullopt, IDENTITY, 0, nodes);
  const std::string wanted = base::ascii_lower(kind);
  for (size_t n = 1; n < nodes.size(); ++n) {
    if (nodes[n].kind == wanted) out.templates.push_back(NestedTemplate{std::move(nodes[n].name), nodes[n].transform});
  }
  return out;
}

NestedTemplates nested_spawn_points(const con::TemplateRegistry& registry, std::string_view name) {
  return nested_templates(registry, name, "spawnpoint");
}

std::optional<std::span<const std::string>> object_property(const con::ScriptObject& object, std::string_view name) {
  return object.get(name);
}

std::vector<StaticObject> static_objects(const con::TemplateRegistry& registry) {
  std::vector<StaticObject> out;
  for (const con::ScriptObject& object : registry.objects) {
    // Only the last "absoluteposition" counts, even when it has no value or does not read.
    auto position = parse_vec3(first_value(object_property(object, "absoluteposition")));
    if (!position) continue;
    const con::Template* tmpl = registry.find(OBJECT_TEMPLATES, object.template_name);
    out.push_back(StaticObject{
        .template_name = object.template_name,
        .kind = tmpl ? std::optional<std::string>(tmpl->kind) : std::nullopt,
        .position = *position,
    });
  }
  return out;
}

}  // namespace world
