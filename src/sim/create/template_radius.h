// How far an object reaches from its origin, read from its template tree: the box of its own mesh, its firing
// positions with the visible barrel and projectile on them, and its children at their offsets; and which
// level-of-detail object of a vehicle carries its collision geometry. Both read the registry only and keep no
// state between calls; each call remembers what it worked out per template and depth, so a broken tree that
// adds one template many times over costs no more than a tree that adds it once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "con-game/templates.h"
#include "sim/create/object_template.h"
#include "sim/level.h"

namespace create {

// The box (minimum x, y, z, then maximum x, y, z) of the mesh that a geometry template names, or none when the
// template, its file or the mesh cannot be had.
using GeometryBoxes = std::function<std::optional<sim::MeshBox>(std::string_view geometry_template)>;

// The radius [m] of a sphere about the template's origin that holds the object: 0 for a template that does not
// exist or lies deeper than MAX_OBJECT_DEPTH. `in_firearm` is set below a FireArms template, where emitters
// and effect bundles count for nothing. Callers start at depth 0 with `in_firearm` clear.
float template_radius(const con::TemplateRegistry& registry, const GeometryBoxes& boxes, std::string_view name,
                      uint32_t depth, bool in_firearm);

// The same over the level's templates, each geometry's box being its standard mesh's bounds
// (`read_mesh`).
float template_radius(const sim::Level& level, std::string_view name, uint32_t depth, bool in_firearm);

// The radius of template `name` from depth 0 outside firearms, computed once per name (exact) and kept in the
// level's `radii`; 0 for a template that does not exist.
float object_radius(const sim::Level& level, std::string_view name);

// The first LodObject with a distcompareselector found among the template's children, depth first; a
// PlayerControlObject child ends the search of its level (a nested vehicle's geometry is its own).
const con::Template* find_dist_compare_lod(const con::TemplateRegistry& registry, const con::Template& tmpl,
                                           uint32_t depth);

}  // namespace create
