// Death, hit reactions and the reset to standing. Each picks literal states of the machine; a name the machine
// lacks leaves that channel as it is.
#include "physics/anim/soldier_reactions.h"

#include <string_view>
#include <utility>

#include "physics/anim/soldier_common.h"
#include "physics/anim/soldier_motion.h"

namespace anim {
namespace {

using sim::Vec3;
using detail::axis;
using detail::go;
using detail::lower_is;

}  // namespace

// Picks named machine states from the soldier's flags, his last hit and his ladder, and sends them
// to the lower and upper channels through go. death and hit_reaction both get their side from
// hit_side, which takes the sign of the hit direction along the body's third orientation axis, so
// a hit exactly from the side counts as chest. reset_to_stand is the one that also moves the body,
// and it clears the ladder fields only after reading them.
const char* hit_side(const sim::SoldierAnim& soldier, const sim::Mat3& orientation) {
  if (soldier.last_hit_kind == sim::HIT_NONE) return "Chest";
  return base::dot(soldier.last_hit_direction, axis(orientation, 2)) > 0 ? "Back" : "Chest";
}

void death(sim::SoldierAnim& soldier, const sim::Mat3& orientation, bool in_vehicle) {
  sim::SoldierAnim& s = soldier;
  s.dead = true;
  if (in_vehicle) {
    go(s, s.upper, "Ub_DieInVehicle");
    return;
  }
  const uint32_t flags = lower_flags(s);
  const bool back = std::string_view(hit_side(s, orientation)) == "Back";
  // The pair of literal names, so that a death builds no texts.
  std::pair<std::string_view, std::string_view> name;
  // The first match wins, so the order of the cases is the rule: a crouching soldier hit in the
  // head plays the crouch death, not Lb_DieHead.
  if (s.kit_factor_zero) {
    name = {"Lb_ParachuteDie", "Ub_ParachuteDie"};
  } else if (flags & ASM_SWIMMING) {
    name = {"Lb_DieSwim", "Ub_DieSwim"};
  } else if (lower_is(s, "Lb_ParachuteFall")) {
    name = {"Lb_DieHitGround", "Ub_DieHitGround"};
  } else if (flags & ASM_CROUCHING) {
    name = back ? std::pair{"Lb_DieBackCrouch", "Ub_DieBackCrouch"}
                : std::pair{"Lb_DieChestCrouch", "Ub_DieChestCrouch"};
  } else if (flags & ASM_LYING) {
    name = {"Lb_DieLie", "Ub_DieLie"};
  } else if (s.last_hit_kind == sim::HIT_HEAD) {
    name = {"Lb_DieHead", "Ub_DieHead"};
  } else if ((draw(s.lower) & 3u) != 0) {
    // Two random bits decide: three of their four values play the sided death, and zero plays the
    // slow one. Nothing is drawn when an earlier case has matched.
    name = back ? std::pair{"Lb_DieBackStand", "Ub_DieBackStand"}
                : std::pair{"Lb_DieChestStand", "Ub_DieChestStand"};
  } else {
    name = {"Lb_DieSlow", "Ub_DieSlow"};
  }
  go(s, s.lower, name.first);
  go(s, s.upper, name.second);
}

void hit_reaction(sim::SoldierAnim& soldier, const sim::Mat3& orientation) {
  sim::SoldierAnim& s = soldier;
  if (lower_is(s, "Lb_ExplosionForward") || lower_is(s, "Lb_ExplosionBackward")) return;
  const uint32_t flags = lower_flags(s);
  const bool back = std::string_view(hit_side(s, orientation)) == "Back";
  // Crouching outranks lying when both flags are set, as it does in stance().
  if ((flags & ASM_LYING) && !(flags & ASM_CROUCHING)) {
    go(s, s.upper, "Ub_HitLie");
  } else if (flags & ASM_CROUCHING) {
    go(s, s.upper, back ? "Ub_HitBackCrouch" : "Ub_HitChestCrouch");
  } else {
    go(s, s.upper, back ? "Ub_HitBackStand" : "Ub_HitChestStand");
  }
}

void reset_to_stand(sim::SoldierAnim& soldier, sim::BodyState& body) {
  sim::SoldierAnim& s = soldier;
  const sim::LadderFrame& l = s.ladder;
  // Height is measured along the ladder's own second axis. With max.y at 5, a soldier above 4.2 is
  // stepped off; one lower down keeps his place and is only reset.
  if (s.on_ladder == 1 && base::dot(body.position - l.origin, l.axes[1]) > l.max.y - LADDER_TOP_ZONE_M) {
    // The 2 m of world height added here carries into `up`, which lifts him over the edge.
    const Vec3 d = body.position - l.origin + Vec3{0, 2, 0};
    const bool fixed = s.ladder_across != sim::LADDER_ACROSS_UNSET;
    float across = fixed ? s.ladder_across : base::dot(d, l.axes[0]);
    // The lower bound first, then the upper: a ladder narrower than 0.8 m still gives one answer.
    if (!(across >= l.min.x + 0.4f)) across = l.min.x + 0.4f;
    if (across > l.max.x - 0.4f) across = l.max.x - 0.4f;
    if (!fixed) s.ladder_across = across;
    const float up = base::dot(d, l.axes[1]);
    // Read before the loop below overwrites the orientation with the ladder's axes, because the
    // step off goes the way he was facing.
    const Vec3 facing = axis(body.orientation, 2);
    for (size_t i = 0; i < 3; ++i) {
      body.orientation[3 * i] = l.axes[i].x;
      body.orientation[3 * i + 1] = l.axes[i].y;
      body.orientation[3 * i + 2] = l.axes[i].z;
    }
    body.position = l.origin + l.axes[0] * across + l.axes[1] * up - l.axes[2] * 0.48f + facing;
  }
  const Vec3 push{0, -100, 0};
  body.accel = body.accel + push;
  // The push acts away from the centre of mass, so it needs its matching turning part.
  body.spin_accel = body.spin_accel + base::cross(body.centre_offset * -1.0f, push);
  go(s, s.lower, "Lb_Stand");
  go(s, s.upper, "Ub_StandAim");
  s.on_ladder = 0;
  s.ladder_pending = 0;
  s.ladder_across = sim::LADDER_ACROSS_UNSET;
}

}  // namespace anim
