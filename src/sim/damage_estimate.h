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
// The same pair as views, for a lookup that builds no key.
using EstimateView = std::pair<std::string_view, std::string_view>;

// Orders keys and views alike, weapon name first, so that a kept pair is found by its views.
struct EstimateLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return EstimateView(a.first, a.second) < EstimateView(b.first, b.second);
  }
};

// What the estimate takes of a firearm: its projectile's direct-hit and explosion materials and its damage type.
// Read once per weapon from the firearm and projectile templates and kept in the level by the weapon's name.
struct WeaponHit {
  int64_t direct = 0;     // the projectile's material (0 when it names none)
  int64_t explosion = 0;  // the projectile's material2
  int32_t damage_type = 0;
};

// What one hit of the named weapon would take of the row's full hit points. None for a row outside the table, one
// removed, without armour or destroyed, a name that is no firearm, and a firearm whose projectile is unknown. The
// answer for a row in play (the last two nones among them) is kept in the level for the rest of the run, so only
// the first ask of a weapon against a kind of target reads templates and walks meshes; callable from several
// threads at once.
std::optional<DamageEstimate> weapon_damage_estimate(const sim::Sim& sim, std::string_view weapon, sim::ObjectRow row);

// Makes the estimates of every firearm of the level's templates against the bodies of the vehicles made since the
// last call (the rows whose serial is past `sim.estimated_serial`, soldiers and objects without seats left out),
// once per body for the run, and moves the mark to the last serial given. Making an object is no steady step, so
// the tick calls this where objects come into the game: the bots' later asks only find what is kept.
void estimate_new_bodies(sim::Sim& sim);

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
