// What one hit of a weapon would take of a target's full hit points, as the bots ask it; cached in the level per
// (weapon name, target body name), both ASCII-lowercased.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sim/rows.h"

namespace sim {
struct Sim;
struct CollisionMesh;
struct MaterialTable;
}  // namespace sim

namespace damage {

struct DamageEstimate {
  float direct_max = 0;   // largest direct-hit damage over the target's collision triangles, >= 0
  float direct_mean = 0;  // direct-hit damage averaged over the target's surface, weighted by area
  float splash = 0;       // damage of the projectile's explosion against the target's armour
};

// (weapon name, target body name), both ASCII-lowercased.
using EstimateKey = std::pair<std::string, std::string>;

// What one hit of the named weapon would take of the row's full hit points. None for a row outside the table, one
// removed, without armour or destroyed, a name that is no firearm, and a firearm whose projectile is unknown. The
// answer for a row in play (the last two nones among them) is kept in the level for the rest of the run, so only
// the first ask of a weapon against a kind of target reads templates and walks meshes; callable from several
// threads at once.
std::optional<DamageEstimate> weapon_damage_estimate(const sim::Sim& sim, std::string_view weapon, sim::ObjectRow row);

// The direct-hit damage of material `material` (its damage `base`) over one collision mesh's triangles: adds each
// triangle's damage times its area to `weighted` and its area to `total`, and raises `worst` to the largest damage
// that is a number.
struct SurfaceDamage {
  float weighted = 0;
  float total = 0;
  float worst = 0;
};
void add_surface_damage(SurfaceDamage& sum, const sim::CollisionMesh& mesh, const sim::MaterialTable& table,
                        int64_t material, float base);

}  // namespace damage
