// Reading object template trees: child entries in a first pass over the settings, the children read within the
// node's allowance, then the property map in a second pass. Only reads the registry.
#include "sim/create/object_template.h"

#include "base/unicode.h"
#include "world/values.h"

namespace create {

namespace {

// A template is expanded depth first into a tree of nodes by two functions that call each other:
// read_object_template makes a node and collects its child entries, and read_child_objects reads
// those entries one level deeper. One TreeBudget is passed by reference through the whole
// recursion, so the node cap counts the entire tree and not a single branch. Properties are parsed
// after the children, without the names listed here, which are matched exactly as stored.
constexpr std::string_view LEFT_OUT[] = {
    "geometry",           "guiindex",          "position",           "rotation",
    "aitemplate",         "addtemplate",       "setposition",        "setrotation",
    "lodselector",        "setvehicleicon",    "setminimapicon",     "settooltiptype",
    "addarmoreffect",     "networkableinfo",   "loadsoundscript",    "cullradiusscale",
    "hasdynamicshadow",   "setcrosshairtype",  "setvehicleiconpos",  "setprimaryammobar",
    "setnetworkableinfo", "saveinseparatefile", "setprimaryammoicon", "setsecondaryammobar",
    "setattachtolistener", "setsecondaryammoicon", "setnumberofweaponicons",
};

// Line order carries meaning: a placement line belongs to the latest child added before it, and
// one that comes before the first child is ignored. With children A and B followed by a position,
// only B is moved.
std::vector<ChildEntry> child_entries(const con::Template& tmpl) {
  std::vector<ChildEntry> entries;
  for (const con::Property& p : tmpl.properties) {
    if (p.name == "addtemplate") {
      if (!p.values.empty()) entries.push_back(ChildEntry{.name = p.values.front()});
    } else if (p.name == "position" || p.name == "setposition") {
      if (entries.empty()) continue;
      // An unreadable vector leaves the child's earlier value in place; a later readable line
      // replaces it.
      if (auto v = read_node_vector(p.values)) entries.back().position = *v;
    } else if (p.name == "rotation" || p.name == "setrotation") {
      if (entries.empty()) continue;
      if (auto v = read_node_vector(p.values)) entries.back().rotation = *v;
    } else if (p.name == "setrandomgeometries") {
      if (entries.empty()) continue;
      // The chosen name replaces the child's own, so the tree read later looks up the new name.
      entries.back().name = world::random_geometry_name(entries.back().name, p.values);
    }
  }
  return entries;
}

// For ordinary names the last line wins, as insert_or_assign overwrites. "seatflags" is the
// exception: its words are gathered from all its lines in script order.
PropertyMap property_map(const con::Template& tmpl) {
  PropertyMap map;
  for (const con::Property& p : tmpl.properties) {
    if (is_left_out_property(p.name)) continue;
    if (p.name == "seatflags") {
      auto [it, fresh] = map.try_emplace(p.name, List{});
      // std::get throws when the variant holds another type, so the value is made a List before
      // its words are taken.
      if (!std::holds_alternative<List>(it->second)) it->second = List{};
      auto& words = std::get<List>(it->second).words;
      words.insert(words.end(), p.values.begin(), p.values.end());
      continue;
    }
    map.insert_or_assign(p.name, property_value(p.values));
  }
  return map;
}

}  // namespace

bool is_left_out_property(std::string_view stored_name) {
  for (std::string_view n : LEFT_OUT) {
    if (n == stored_name) return true;
  }
  return false;
}

std::optional<TemplateNode> read_object_template(const con::TemplateRegistry& registry, std::string_view name,
                                                 base::Vec3d position, base::Vec3d rotation, uint32_t depth) {
  // The budget lives only for this call, so the count of nodes cut is lost; callers that need it
  // must pass their own.
  TreeBudget budget;
  return read_object_template(registry, name, position, rotation, depth, budget);
}

std::optional<TemplateNode> read_object_template(const con::TemplateRegistry& registry, std::string_view name,
                                                 base::Vec3d position, base::Vec3d rotation, uint32_t depth,
                                                 TreeBudget& budget) {
  // This limit also ends cycles: a template that adds itself once yields 17 nodes, at depths 0 to
  // 16.
  if (depth > MAX_OBJECT_DEPTH) return std::nullopt;
  const con::Template* tmpl = registry.find("objecttemplate", name);
  if (tmpl == nullptr) return std::nullopt;
  // The depth and existence tests come first, so a missing template neither uses up a node nor
  // counts as cut.
  if (budget.nodes_left == 0) {
    budget.nodes_cut += 1;
    return std::nullopt;
  }
  // The node is paid for before its children are read. Since the walk is depth first, an early
  // child's subtree can use up the budget before later siblings are reached.
  budget.nodes_left -= 1;

  TemplateNode node{.name = tmpl->name, .kind = tmpl->kind, .position = position, .rotation = rotation};
  std::vector<ChildEntry> entries = child_entries(*tmpl);
  std::span<const ChildEntry> remaining(entries);
  uint64_t allowance = base::ascii_iequals(tmpl->kind, "lodobject") ? 1 : UINT64_MAX;
  // read_child_objects skips entries that give no node, so an empty result means the entries or
  // the allowance have run out, not that one child failed.
  while (auto child = read_child_objects(remaining, allowance, registry, depth + 1, budget)) {
    node.children.push_back(std::move(*child));
  }
  node.properties = property_map(*tmpl);
  return node;
}

std::optional<TemplateNode> read_child_objects(std::span<const ChildEntry>& remaining, uint64_t& allowance,
                                               const con::TemplateRegistry& registry, uint32_t depth,
                                               TreeBudget& budget) {
  while (!remaining.empty() && allowance > 0) {
    const ChildEntry& entry = remaining.front();
    remaining = remaining.subspan(1);
    // The allowance is spent before the child is read, so a LodObject whose first child is missing
    // does not fall back to its second.
    allowance -= 1;
    if (auto node = read_object_template(registry, entry.name, entry.position, entry.rotation, depth, budget)) {
      return node;
    }
  }
  return std::nullopt;
}

}  // namespace create
