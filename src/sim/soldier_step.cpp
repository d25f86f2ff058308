// The soldier step. A soldier with control inputs walks before his upper body moves on; without inputs (or before
// he is spawned) his upper body still plays and his lower body holds still.
#include "sim/soldier_step.h"

#include "sim/anim/fire_reload.h"
#include "sim/anim/soldier_motion.h"
#include "sim/craft_step.h"
#include "sim/firearms/shots.h"
#include "sim/soldier/firing.h"
#include "sim/soldier/view.h"
#include "world/ground.h"

namespace soldier {

void tick(sim::ControlObject& object, float dt, const world::Ground& ground) {
  sim::Mover& mover = object.mover;
  if (!mover.craft.parts.empty()) {
    const craft::GroundProbe probe{.ground = &ground};
    craft::prepare(mover.craft, mover.body, dt, probe);
    craft::forces(mover.craft, mover.body, probe);
  }
  if (!object.soldier_anim) return;
  sim::SoldierAnim& s = *object.soldier_anim;
  sim::BodyState& body = mover.body;
  if (sim::has_soldier_body(mover)) {
    s.ground_height = body.position.y - ground.height_normal(body.position.x, body.position.z).height_m;
    if (s.spawned && s.controlled) {
      anim::fire_reload_tick(s, body, firearms::SOLDIER_GRAVITY);
      s.walk_velocity = anim::lower_body(s, body, s.touch, ground, dt);
      anim::upper_body(s, body, s.touch, ground, dt);
      soldier::set_eye(s);
      soldier::weapon_tick(s, body, dt, firearms::SOLDIER_GRAVITY);
    } else {
      anim::upper_body(s, body, s.touch, ground, dt);
      soldier::set_eye(s);
      soldier::weapon_tick(s, body, dt, firearms::SOLDIER_GRAVITY);
      anim::fire_reload_tick(s, body, firearms::SOLDIER_GRAVITY);
      if (s.controlled) s.walk_velocity = anim::lower_body(s, body, s.touch, ground, dt);
    }
  }
  if (s.pending_drag) body.drag = *s.pending_drag;
  s.pending_drag.reset();
  // The grip of this tick reads the walking velocity after the contact pass.
  s.walk_velocity_last = s.walk_velocity;
}

}  // namespace soldier
