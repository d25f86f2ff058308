// Reading projectile templates and making a projectile's first state.
#include "sim/create/projectiles.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "base/list_room.h"
#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/template_radius.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/property_value.h"
#include "sim/create/vehicles.h"
#include "world/template_tree.h"

namespace create {
namespace {

// The trimmed first value, when the property has one.
std::optional<std::string_view> first_trimmed(const con::Template& tmpl, std::string_view property) {
  // The result is a view, not a copy, so it is to be used while the template's words are still in
  // place. A missing property and one with an empty value list both give none.
  auto values = tmpl.get(property);
  if (!values || values->empty()) return std::nullopt;
  return base::trim_white_space(values->front());
}

// The field must already hold its default: a missing value leaves it alone, and one that does not
// parse writes the same value back.
void number(const con::Template& tmpl, std::string_view property, float& field) {
  if (auto v = first_trimmed(tmpl, property)) field = base::parse_f32(*v).value_or(field);
}

// True unless the trimmed first value is exactly "0"; a property without a value keeps the default.
void flag(const con::Template& tmpl, std::string_view property, bool& field) {
  // Only the exact text counts as off, so "00" or "false" turns the flag on.
  if (auto v = first_trimmed(tmpl, property)) field = *v != "0";
}

// The value is read at 64 bits so that callers can check it against their narrower type before
// casting. None covers both a missing property and a word that is no integer.
std::optional<int64_t> integer(const con::Template& tmpl, std::string_view property) {
  auto v = first_trimmed(tmpl, property);
  if (!v) return std::nullopt;
  return base::parse_int<int64_t>(*v);
}

// Translates the parser's kind to the simulation's. The return after the switch is reached only by
// a value outside the four enumerators.
sim::CrdKind crd_kind(RandomKind kind) {
  switch (kind) {
    case RandomKind::None: return sim::CrdKind::None;
    case RandomKind::Uniform: return sim::CrdKind::Uniform;
    case RandomKind::Exponential: return sim::CrdKind::Exponential;
    case RandomKind::Normal: return sim::CrdKind::Normal;
  }
  return sim::CrdKind::None;
}

// The body of the object the template builds, as a body outside the table: the level's kept one, made at the
// template's first throw, copied.
std::optional<sim::Mover> template_body(const sim::Level& level, std::string_view name) {
  // Unlocked while it is made: the making reads the level's other caches.
  const std::shared_ptr<const sim::Mover> kept =
      level.projectile_bodies.get_or_compute(std::string(name), [&]() -> std::shared_ptr<const sim::Mover> {
        // Runs when the level has no body for this name yet. Only the mover is taken out of the
        // built object; the rest is dropped with it.
        auto object = build_control_object(level, name);
        if (!object) return nullptr;
        auto made = std::make_shared<sim::Mover>(std::move(object->mover));
        // A projectile's engines run from its launch on: nobody sits in it to start them.
        for (auto& part : made->craft.parts) {
          // Parts that are not engines give a null pointer here and stay as built. Setting the
          // flag on the kept body means every copy starts with its engines running.
          if (sim::EnginePart* engine = sim::engine_of(part)) engine->state.running = true;
        }
        return made;
      });
  if (!kept) return std::nullopt;
  // A copy is needed because the caller overwrites the position and velocity and removes parts;
  // done on the kept body, those changes would leak into later throws.
  return *kept;
}

}  // namespace

// Starts from a default-constructed template and overwrites only what the properties supply, so
// the defaults are those of sim::ProjectileTemplate. Apart from a wrong name or kind, nothing
// makes the read fail.
std::optional<sim::ProjectileTemplate> read_projectile_template(const sim::Level& level, std::string_view name) {
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (!tmpl || !base::ascii_iequals(tmpl->kind, "projectile")) return std::nullopt;
  sim::ProjectileTemplate t;
  t.name = tmpl->name;
  // The range is checked before the cast, so -1 or 4294967296 leaves the material unset instead of
  // wrapping to another number.
  if (auto m = integer(*tmpl, "material"); m && *m >= 0 && *m <= std::numeric_limits<uint32_t>::max()) {
    t.material = static_cast<uint32_t>(*m);
  }
  // Must come after the material is read. A missing material and an explicit 0 look the same here;
  // only the optional field tells them apart.
  t.material_or_zero = t.material.value_or(0);
  number(*tmpl, "mass", t.mass);
  number(*tmpl, "drag", t.drag);
  number(*tmpl, "gravitymodifier", t.gravity_modifier);
  t.bounding_radius = object_radius(level, name);
  if (auto v = first_trimmed(*tmpl, "timetolive")) {
    // Kind and both numbers are replaced together or not at all. "CRD_UNIFORM/4/6" gives uniform,
    // 4 and 6; a plain "5" names no kind, so the default stays.
    if (auto crd = read_projectile_values(*v)) t.time_to_live = {crd_kind(crd->kind), crd->first, crd->second};
  }
  number(*tmpl, "explodenearenemydistance", t.explode_near_enemy_distance);
  number(*tmpl, "proximityfuseprimer", t.proximity_fuse_primer);
  if (auto d = integer(*tmpl, "damagetype");
      d && *d >= std::numeric_limits<int32_t>::min() && *d <= std::numeric_limits<int32_t>::max()) {
    t.damage_type = static_cast<int32_t>(*d);
  }
  number(*tmpl, "radius", t.radius);
  // The upper limit is that of a signed 32-bit field, half the range accepted for "material", and
  // negative numbers are ignored.
  if (auto m = integer(*tmpl, "material2"); m && *m >= 0 && *m <= std::numeric_limits<int32_t>::max()) {
    t.material2 = static_cast<int32_t>(*m);
  }
  number(*tmpl, "forceonexplosion", t.force_on_explosion);
  number(*tmpl, "ymodonexplosion", t.y_mod_on_explosion);
  number(*tmpl, "mindamage", t.min_damage);
  number(*tmpl, "disttostartlosedamage", t.dist_to_start_lose_damage);
  number(*tmpl, "disttomindamage", t.dist_to_min_damage);
  flag(*tmpl, "hasontimeeffect", t.has_on_time_effect);
  flag(*tmpl, "hascollisioneffect", t.has_collision_effect);
  flag(*tmpl, "dieaftercoll", t.die_after_coll);
  flag(*tmpl, "dieatobjecthit", t.die_at_object_hit);
  flag(*tmpl, "detonateonwatercollision", t.detonate_on_water_collision);
  flag(*tmpl, "issticky", t.is_sticky);
  flag(*tmpl, "haspointphysics", t.has_point_physics);
  // Looks at the direct children only, and one engine is enough. A child whose template is not
  // registered is passed over. The result decides whether a point projectile gets an engine body.
  for (const auto& child : world::child_templates(*tmpl)) {
    const con::Template* c = level.registry.find("objecttemplate", child.name);
    if (c && base::ascii_iequals(c->kind, "engine")) {
      t.has_engine = true;
      break;
    }
  }
  return t;
}

// No random draw is made, so equal templates give equal lives: a uniform 2 and 5 gives 3.5 s,
// while the other kinds use the first value and ignore the second.
float projectile_life(const sim::CrdValue& time_to_live) {
  if (time_to_live.kind == sim::CrdKind::Uniform) return (time_to_live.first + time_to_live.second) / 2.0f;
  return time_to_live.first;
}

// Reads the template anew on each call. A caller that makes many projectiles of one template can
// read it once and use the overload that shares it.
std::optional<sim::Projectile> projectile_object(const sim::Level& level, std::string_view name,
                                                 const ProjectileSpawn& spawn) {
  auto tmpl = read_projectile_template(level, name);
  if (!tmpl) return std::nullopt;
  return projectile_object(level, std::make_shared<const sim::ProjectileTemplate>(std::move(*tmpl)), spawn);
}

sim::Projectile projectile_object(const sim::Level& level, std::shared_ptr<const sim::ProjectileTemplate> shared,
                                  const ProjectileSpawn& spawn) {
  // A view into the shared template's own string, valid throughout because `shared` keeps the
  // template alive.
  const std::string_view name = shared->name;
  sim::Projectile p;
  p.projectile_template = shared;
  p.position = spawn.position;
  p.start_position = spawn.position;
  p.rotation = spawn.rotation;
  p.velocity = spawn.velocity;
  p.time_to_live = projectile_life(shared->time_to_live);

  // Three outcomes: without point physics the projectile gets a colliding body, with point physics
  // and an engine it gets only an engine body, and with point physics alone it gets neither. When
  // no body can be built, the projectile is still returned, without one.
  if (!shared->has_point_physics) {
    if (auto body = template_body(level, name)) {
      // The copied body knows nothing of this shot, so its motion state is set from the spawn and
      // its gravity from the template. The position, rotation and velocity repeat those set on the
      // projectile above, so both start out equal.
      body->body.position = spawn.position;
      body->body.orientation = spawn.rotation;
      body->body.velocity = spawn.velocity;
      body->body.spin = spawn.angular_velocity;
      body->body.gravity_scale = shared->gravity_modifier;
      // The parts the template carries as obstacles collide as obstacles, not as body parts.
      auto carried = physics_from_template(level, name);
      // Matching is by template name, so one carried obstacle removes every body part made from
      // that template, however many there are.
      std::erase_if(body->parts, [&](const sim::MoverPart& part) {
        return std::any_of(carried->obstacles.begin(), carried->obstacles.end(),
                           [&](const sim::Obstacle& o) { return base::ascii_iequals(o.template_name, part.name); });
      });
      // Its parts' contact logs get their room as it is thrown, not at its first touch in flight.
      for (sim::MoverPart& part : body->parts) {
        base::ensure_room(part.contact_log, base::MIN_LIST_ROOM);
        base::ensure_room(part.impulse_log, base::MIN_LIST_ROOM);
      }
      p.body = std::move(*body);
    }
  } else if (shared->has_engine) {
    // Only the collision parts are emptied below; the craft parts, which hold the running engines,
    // stay in the body.
    if (auto body = template_body(level, name)) {
      body->parts.clear();  // collides with nothing
      p.engine_body = std::move(*body);
    }
  }
  return p;
}

}  // namespace create
