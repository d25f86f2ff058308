// The slow damage an object takes from its condition and surroundings, once per tick after the round rules:
// burning while critical, lying upside down, water and deep water; and the wreck timer that removes a destroyed
// object after its time to live, or restores it in place when its armour says so.
#pragma once

#include "sim/control_object.h"

namespace sim {
struct Sim;
}

namespace damage {

struct Surroundings {
  bool at_rest = false;
  sim::Vec3 position{};
  sim::Vec3 up{};       // the object's up axis
  float radius = 0;     // bounding radius
  float ground = 0;     // terrain height under the object
  sim::Vec3 normal{0, 1, 0};  // terrain normal there
};

struct Harm {
  bool due = false;
  float amount = 0;
};

struct EnvironmentHarm {
  Harm condition;    // cause 4
  Harm upside_down;  // cause 5
  Harm water;        // cause 6
  Harm deep_water;   // cause 6
};

// Advances the armour's water timers and second accumulator by dt, ages its recent contacts (the oldest first, each
// by its time left) and says which damages are due. `water_level`
// is minus infinity for a seated object; `skip_condition` holds for soldiers.
EnvironmentHarm environment_check(sim::Armour& armour, float dt, float water_level, bool skip_condition,
                                  const Surroundings& around);

// Every object in play: its environmental damages, then its water mark, touch flag and wreck timer.
void environment_step(sim::Sim& sim, float dt);

}  // namespace damage
