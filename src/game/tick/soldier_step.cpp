// The soldier step. A soldier with control inputs handles his weapon keys and walks before his upper body moves on;
// without inputs (or before he is spawned) his upper body and weapon still play and his lower body holds still.
// The walking velocity goes onto the body part's contact record, where this tick's grip reads it.
#include "game/tick/soldier_step.h"

#include "physics/anim/soldier_motion.h"
#include "physics/craft_step.h"
#include "weapons/anim/soldier_weapon_keys.h"
#include "weapons/firearms/shots.h"
#include "weapons/soldier/weapons.h"
#include "world/ground.h"

namespace soldier {
namespace {

sim::MoverPart* body_part(sim::Mover& mover) {
  for (sim::MoverPart& p : mover.parts) {
    if (p.soldier_body) return &p;
  }
  return nullptr;
}

// What the lower-body step leaves for the held weapon: an empty one gives way to a usable one, and the spread
// steps by the keys as the step left them.
sim::Vec3 after_lower_body(sim::SoldierAnim& s, const anim::LowerStep& step) {
  if (step.weapon_empty) soldier::select_usable(s);
  if (s.active_weapon) {
    const anim::SpreadKeys& k = step.spread;
    firearms::deviation_step(*s.active_weapon, firearms::SpreadInputs{.yaw = k.yaw,
                                                                      .throttle = k.throttle,
                                                                      .look_x = k.look_x,
                                                                      .look_y = k.look_y,
                                                                      .stance = k.stance,
                                                                      .jumping = k.jumping});
  }
  return step.walk_velocity;
}

// The carried charge weapons count the time they are put away; the held weapon ticks and its events play.
void weapon_tick(sim::SoldierAnim& s, sim::BodyState& body, float dt) {
  for (firearms::WeaponState& w : s.carried_weapons) {
    if (w.tmpl->mag_type == 1) w.holster_time += dt;
  }
  if (!s.active_weapon) return;
  const firearms::WeaponEvents events = firearms::tick(*s.active_weapon, dt);
  anim::fire_reload(s, events, body, firearms::SOLDIER_GRAVITY, false);
}

}  // namespace

void tick(sim::ControlObject& object, float dt, const world::Ground& ground) {
  sim::Mover& mover = object.mover;
  if (!mover.craft.parts.empty()) {
    const craft::GroundProbe probe{.ground = &ground};
    craft::prepare(mover.craft, mover.body, dt, probe);
    craft::forces(mover.craft, mover.body, probe);
  }
  if (object.soldier_anim) {
    sim::SoldierAnim& s = *object.soldier_anim;
    sim::BodyState& body = mover.body;
    if (sim::MoverPart* part = body_part(mover)) {
      sim::ContactAccumulator& contact = part->contact;
      s.ground_height = body.position.y - ground.height_normal(body.position.x, body.position.z).height_m;
      if (s.spawned && s.controlled) {
        if (s.aim_queue) {
          for (float step : *s.aim_queue) anim::aim(s, step);
          s.aim_queue->clear();
        }
        anim::fire_reload_tick(s, body, firearms::SOLDIER_GRAVITY);
        contact.walk_velocity = after_lower_body(s, anim::lower_body(s, body, contact, ground, dt));
        anim::upper_body(s, body, contact, ground, dt);
        weapon_tick(s, body, dt);
      } else {
        anim::upper_body(s, body, contact, ground, dt);
        weapon_tick(s, body, dt);
        anim::fire_reload_tick(s, body, firearms::SOLDIER_GRAVITY);
        if (s.controlled) contact.walk_velocity = after_lower_body(s, anim::lower_body(s, body, contact, ground, dt));
      }
    } else if (s.aim_queue) {
      // Without a body part no aim machine runs: what was queued for it is let go rather than kept growing.
      s.aim_queue->clear();
    }
    if (s.pending_drag) body.drag = *s.pending_drag;
    s.pending_drag.reset();
  }
  // The grip of this tick, after the contact pass, reads the walking velocity as the previous tick's.
  for (sim::MoverPart& p : mover.parts) {
    if (p.soldier_body) p.contact.walk_velocity_last = p.contact.walk_velocity;
  }
}

}  // namespace soldier
