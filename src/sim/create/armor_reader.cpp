// The hit-point record a new object starts with, from its armour template.
#include "sim/create/armor_reader.h"

#include <algorithm>

namespace create {

// Derives a new object's hit-point record from its armour template, which new_armour stores whole
// beside the starting figures. Hitpoints of 50 with maxhitpoints of 20 start at 50 of 50, while
// negative hitpoints start at 0.
float start_hit_points(const sim::ArmorTemplate& armor) { return armor.hitpoints <= 0.001f ? 0.0f : armor.hitpoints; }

float start_max_hit_points(const sim::ArmorTemplate& armor) { return std::max(armor.hitpoints, armor.maxhitpoints); }

sim::Armour new_armour(const sim::ArmorTemplate& armor) {
  return sim::Armour{.values = armor,
                     .hit_points = start_hit_points(armor),
                     .max_hit_points = start_max_hit_points(armor),
                     .last_contact_value = -1.0f,
                     .time_to_live_after_death = armor.timetoliveafterdeath,
                     .water_damage_delay = armor.waterdamagedelay,
                     .deep_water_damage_delay = armor.deepwaterdamagedelay};
}

}  // namespace create
