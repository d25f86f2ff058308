// Reading an object's armour from its template. Every property falls back to its default; only "hasarmor" decides
// whether there is armour at all. Properties that say how long a wreck stays count only when they are set after
// the template's last "speedsinkintolandafterdeath" setting, when it has one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "con-game/templates.h"
#include "sim/armor.h"
#include "sim/control_object.h"

namespace create {

// None when the template has no "hasarmor" value, its last setting has no word or the word, trimmed, is "0".
std::optional<sim::ArmorTemplate> read_armor_template(const con::Template& tmpl);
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
