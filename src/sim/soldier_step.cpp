// The soldier step. A soldier with control inputs handles his weapon keys and walks before his upper body moves on;
// without inputs (or before he is spawned) his upper body and weapon still play and his lower body holds still.
// The walking velocity goes onto the body part's contact record, where this tick's grip reads it.
#include "sim/soldier_step.h"

#include "sim/anim/soldier_motion.h"
#include "sim/anim/soldier_weapon_keys.h"
#include "sim/craft_step.h"
#include "sim/firearms/shots.h"
#include "world/ground.h"

namespace soldier {
namespace {

sim::MoverPart* body_part(sim::Mover& mover) {
  for (sim::MoverPart& p : mover.parts) {
    if (p.soldier_body) return &p;
  }
  return nullptr;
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
        contact.walk_velocity = anim::lower_body(s, body, contact, ground, dt);
        anim::upper_body(s, body, contact, ground, dt);
        weapon_tick(s, body, dt);
      } else {
        anim::upper_body(s, body, contact, ground, dt);
        weapon_tick(s, body, dt);
        anim::fire_reload_tick(s, body, firearms::SOLDIER_GRAVITY);
        if (s.controlled) contact.walk_velocity = anim::lower_body(s, body, contact, ground, dt);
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

void queue_aim(sim::ControlObject& object, float dt) {
  if (!object.soldier_anim || object.in_vehicle) return;
  std::optional<std::vector<float>>& queue = object.soldier_anim->aim_queue;
  if (!queue) queue.emplace();
  queue->push_back(dt);
}

}  // namespace soldier
