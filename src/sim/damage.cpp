// Damage applied to a control object's hit points, logged in the damage log, and the object's list of the
// distinct sources that hurt it.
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

namespace {

// Kind 2 keys match on both identities, kind 1 on the first; every kind 0 key is the same source.
bool same_source(const sim::DamageSource& a, const sim::DamageSource& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case 0: return true;
    case 1: return a.first == b.first;
    default: return a.first == b.first && a.second == b.second;
  }
}

}  // namespace

bool note_source(std::vector<sim::SourceEntry>& sources, const sim::DamageSource& source) {
  for (const sim::SourceEntry& e : sources) {
    if (same_source(e.source, source)) return false;
  }
  float taken = 0;
  for (const sim::SourceEntry& e : sources) taken += e.weight;
  float weight = 1.0f - taken;
  if (!(weight > 0)) weight = 1.0f;
  if (sources.size() >= sim::RECENT_SOURCES) sources.erase(sources.begin());
  sources.push_back(sim::SourceEntry{.source = source, .weight = weight});
  return true;
}

}  // namespace damage
