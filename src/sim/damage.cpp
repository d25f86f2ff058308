// Damage applied to a control object's hit points, logged in the damage log.
#include "sim/damage.h"

namespace damage {

void damage_soldier(sim::Sim& sim, sim::ObjectRow row, float amount, uint8_t cause) {
  sim::ControlObject& o = sim.control_objects[row];
  if (!o.armour) return;
  o.armour->hit_points -= amount;
  if (sim.damage_source) o.armour->last_attacker = sim.damage_source;
  if (o.armour->hit_points <= 0.001f) o.armour->destroyed = true;
  sim.damage_log.entries.push_back(
      sim::DamageEntry{.tick = sim.tick, .source = sim.damage_source, .target = row, .amount = amount, .cause = cause});
}

}  // namespace damage
