// Projectile templates and the first state of a projectile. A template of kind Projectile is read whole, with a
// default for every value that is missing or does not read; the projectile made from it starts where the shot
// puts it and, unless it flies as a point, on a moving body built from the same template.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "sim/level.h"
#include "sim/projectile.h"

namespace create {

// None when no object template of that name exists or its kind is not Projectile (ASCII case ignored).
std::optional<sim::ProjectileTemplate> read_projectile_template(const sim::Level& level, std::string_view name);

// Seconds a projectile of this time to live lives: the mean of a uniform distribution's two values, else the
// first value.
float projectile_life(const sim::CrdValue& time_to_live);

// Where and how a projectile starts.
struct ProjectileSpawn {
  sim::Vec3 position{};
  sim::Mat3 rotation = sim::IDENTITY3;
  sim::Vec3 velocity{};      // m/s
  sim::Vec3 angular_velocity{};
};

// The first state of a projectile; none when the template does not read. Its owner and the rest are the spawning
// code's.
std::optional<sim::Projectile> projectile_object(const sim::Level& level, std::string_view name,
                                                 const ProjectileSpawn& spawn);
// The same from a template already read, which the projectile shares.
sim::Projectile projectile_object(const sim::Level& level, std::shared_ptr<const sim::ProjectileTemplate> shared,
                                  const ProjectileSpawn& spawn);

}  // namespace create
