// The armour of an object as its template gives it: hit points, damage factors, explosion values and how long the
// wreck stays. An object without armour takes no damage; the damage code reads the rest. Times are in seconds,
// the radius and water level in metres; the other numbers are taken over as written.
#pragma once

#include <cstdint>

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
