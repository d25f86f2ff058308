// Strikes: a scout's designation becomes a shell that waits 30 m above him, aimed at the point his view met a
// surface, and that his last one (still in the air) gives way to.
#pragma once

#include <optional>
#include <string_view>

#include "sim/firearms/shot.h"
#include "sim/rows.h"

namespace sim {
struct Sim;
}

namespace projectile {

inline constexpr float STRIKE_REACH_M = 10000.0f;  // how far along his view a strike looks for a surface
inline constexpr float STRIKE_HEIGHT_M = 30.0f;    // the shell waits this far above the shot's start
inline constexpr std::string_view ARTILLERY_MESSAGE = "ARTILLERY_SUPPORT";
inline constexpr uint64_t ARTILLERY_NUMBER = 12;

// The strike of the soldier's held weapon from `shot`: the weapon's last strike, while its row still holds it and
// it flies, detonates (with its explosion); a projectile of the weapon's projectile template starts at rest at the
// shot, owned by him, and becomes the weapon's strike. When the line along the shot's forward axis meets a surface
// (obstacles, objects but him, the terrain) nearer than 10 km, the projectile moves 30 m above the shot, faces that
// point and carries it as its placement with his team, and the radio log gets his player's "ARTILLERY_SUPPORT".
// None when he holds no weapon or its projectile template makes none.
std::optional<sim::ProjectileRow> resolve_strike(sim::Sim& sim, sim::ObjectRow soldier, const firearms::Shot& shot);

}  // namespace projectile
