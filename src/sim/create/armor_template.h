// An object's hit points and damage behaviour as its template gives them. The reader never fails: each value
// that is missing or does not read takes its default, and only a missing or "0" hasArmor means "no armour".
// Times are in seconds, the radius and water level in metres; the rest is taken over as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "con-game/templates.h"

namespace sim {

// Each field is named by the template property it comes from.
struct ArmorTemplate {
  int64_t material = -1;  // -1: no material
  float hitpoints = 10.0f;
  float maxhitpoints = 10.0f;  // does not follow hitpoints
  float damagemod = 1.0f;
  float speedmod = 0.05f;
  float anglemod = 0.0f;
  float criticaldamage = 0.0f;
  float hplostwhilecriticaldamage = 1.0f;
  float hplostwhileupsidedown = 1.0f;
  float explosionradius = 15.0f;  // [m]
  float explosiondamage = 10.0f;
  uint32_t explosionmaterial = 204;
  float explosionforce = 150.0f;
  float explosionforcemod = 1.0f;
  float explosionforcemax = 300.0f;
  float timetoliveafterdeath = 10.0f;      // [s] the wreck's life
  float timetostartfadeafterdeath = 8.0f;  // [s]
  float waterdamagedelay = 0.0f;           // [s]
  float hplostwhiledamagefromwater = 1.0f;
  float deepwaterdamagedelay = 1.0f;  // [s]
  float hplostwhiledamagefromdeepwater = 1.0f;
  float deepwaterlevel = 0.0f;  // [m]
  bool fadeattimetoliveafterdeath = true;
  bool damagefromwater = false;
  bool damagefromdeepwater = false;
  bool resetwhenremoved = false;
  bool stayasdestroyed = false;

  friend bool operator==(const ArmorTemplate&, const ArmorTemplate&) = default;
};

}  // namespace sim

namespace create {

// The armour of an object template; none when hasArmor is missing, has no word, or its word is "0".
std::optional<sim::ArmorTemplate> read_armor_template(const con::Template& tmpl);

// The sinking rule for the after-death values: once a template sets speedSinkIntoLandAfterDeath (its last such
// setting at index `sinking` of the template's properties), a value of `property` counts only when its own last
// setting comes after that one. Returns `word` when it counts, else none.
std::optional<std::string_view> after_death_value(std::optional<std::string_view> word, std::string_view property,
                                                  const con::Template& tmpl, std::optional<size_t> sinking);

}  // namespace create
