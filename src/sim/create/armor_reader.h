// An object's armour as the builders take it: the template's armour values (read by armor_template.h's one
// reader) and the hit-point record a new object starts with.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "con-game/templates.h"
#include "sim/armor.h"
#include "sim/control_object.h"
#include "sim/create/armor_template.h"

namespace create {

// The name the object builders use.
inline std::optional<sim::ArmorTemplate> read_armor(const con::Template& tmpl) { return read_armor_template(tmpl); }

// The hit points a new object starts with: the template's hitpoints, 0 when they are 0.001 or less.
float start_hit_points(const sim::ArmorTemplate& armor);
// The larger of hitpoints and maxhitpoints.
float start_max_hit_points(const sim::ArmorTemplate& armor);

// The hit-point record of a new object with this armour: the template's values, the start hit points, the
// countdowns at the template's after-death and water delays, the previous contact value at -1.
sim::Armour new_armour(const sim::ArmorTemplate& armor);

}  // namespace create
