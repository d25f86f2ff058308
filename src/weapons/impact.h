// Impact damage: what a body takes when it hits another body, an obstacle or the ground, and the fall rule of
// soldiers, whose damage grows with the height fallen once they land at 8 m/s or more. The tick's collision walk
// asks these formulas for each fresh contact and queues what counts with the collision cause.
#pragma once

#include <optional>

#include "sim/armor.h"
#include "sim/contact.h"
#include "sim/material_table.h"
#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {
struct Sim;
}

namespace damage {

inline constexpr float FALL_SPEED = 8.0f;  // m/s: slower landings do not hurt

// A soldier's fall: the highest point since his last contact, the height of the contact's reference point and
// the fall factor of his kit (0 while his parachute is open).
struct Fall {
  float peak = 0;
  float now = 0;
  float factor = 1.0f;
};

struct Impact {
  bool counts = false;
  float amount = 0;
};

// Against another body or an obstacle: x is the other body's damage factor, s the closing speed (falls only).
Impact impact_damage(const sim::ArmorTemplate& armour, float x, const sim::MaterialTable& table, sim::Vec3 v,
                     sim::Vec3 n, int64_t a, int64_t b, std::optional<Fall> fall, float s);

// Against the terrain or water (material 1, which hurts only a target taking damage from water).
Impact ground_impact_damage(const sim::ArmorTemplate& armour, const sim::MaterialTable& table, sim::Vec3 v,
                            sim::Vec3 n, int64_t a, int64_t b, std::optional<Fall> fall);

// The amount one contact of a living row deals it, by the formulas above; the tick's collision walk asks it.
std::optional<float> collision_hurt(sim::Sim& sim, sim::ObjectRow row, const sim::Contact& contact,
                                    const sim::CollisionQuery& query);

}  // namespace damage
