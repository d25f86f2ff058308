// Reading an object's hit points and damage behaviour from its template. The reader never fails: each value
// that is missing or does not read takes its default, and only a missing or "0" hasArmor means "no armour".
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "con-game/templates.h"
#include "sim/armor.h"

namespace create {

// The armour of an object template; none when hasArmor is missing, has no word, or its word is "0".
std::optional<sim::ArmorTemplate> read_armor_template(const con::Template& tmpl);

// The sinking rule for the after-death values: once a template sets speedSinkIntoLandAfterDeath (its last such
// setting at index `sinking` of the template's properties), a value of `property` counts only when its own last
// setting comes after that one. Returns `word` when it counts, else none.
std::optional<std::string_view> after_death_value(std::optional<std::string_view> word, std::string_view property,
                                                  const con::Template& tmpl, std::optional<size_t> sinking);

}  // namespace create
