// The seams through which the tick reaches the subsystems that step bodies, weapons and projectiles: one struct of
// phase hooks that the Sim holds. Each hook defaults to doing nothing, so a tick runs (rounds, players, spawning,
// damage bookkeeping) before movement, physics and weapons exist; those subsystems fill their hooks when they
// are built, and tests fill them with fakes that record the order of the phases.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "sim/contact.h"
#include "sim/requests.h"
#include "sim/rows.h"

namespace sim {

struct Sim;

struct TickHooks {
  // Movement and animation; the vehicle step, the bodies' settling, the contact pass and the vehicles' grip are the
  // tick's own calls.
  std::function<void(Sim&, ObjectRow, float dt)> soldier_tick;   // one unseated row and what sits in it
  // Weapons and damage.
  std::function<void(Sim&, float dt, bool late)> projectile_step;
  std::function<void(Sim&, float dt)> environment_step;  // falling, drowning and the like
  std::function<void(Sim&, float dt)> destruction_step;  // destruction of objects and their respawn
  // A projectile of the named template started as the shot says; none when the template makes none.
  std::function<std::optional<ProjectileRow>(Sim&, std::string_view name, const firearms::Shot&)> spawn_projectile;
  std::function<void(Sim&, ProjectileRow)> explode;
  // The collision damage of one contact of a living row, by the ground's rule for a ground contact and by the rule
  // of obstacles and rows otherwise; none when the contact does not hurt.
  std::function<std::optional<float>(Sim&, ObjectRow, const Contact&, const CollisionQuery&)> collision_hurt;  // the explosion of a detonated charge, with its damage
};

}  // namespace sim
