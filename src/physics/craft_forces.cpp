// The vehicle's forces: thrust of propeller, jet and water engines, lift of wings and buoyancy of floating
// bundles, gathered in part order and added to the body as accelerations only while it is awake. Wheeled
// engines push through their ground contacts instead and only share the engine load here.
#include <algorithm>
#include <cmath>

#include "base/list_room.h"
#include "physics/craft_step.h"
#include "sim/frames.h"
#include "sim/geometry.h"

namespace craft {
namespace {

using sim::Vec3;

// Turns the parts' poses and state into pushes on the body. One walk over the parts fills the work
// lists with pushes, thrust records, output overrides and regulator pitches, and leaves the parts
// themselves unchanged. The lists are then applied in order: regulators, outputs, engine load, the
// wake check and last the accelerations. Load gathered through engine_load stays on the engine
// until the next engine step uses and clears it.
constexpr float ALTITUDE_FADE_M = 1000.0f;  // thrust and lift fade out up to this height
constexpr float LIFT_LIMIT = 200.0f;
constexpr float UNDERWATER_LIFT = 10.0f;
constexpr float WAKE_OUTPUT = 0.05f;          // an engine at this output keeps its body awake
constexpr float GRAVITY_MAGNITUDE = 14.73f;

// Rows lie three floats apart, so elements i*3 to i*3+2 are the part's own axis i in the outer
// frame.
Vec3 axis_of(const sim::Mat3& m, size_t i) { return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]}; }

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

Vec3 point_velocity(const sim::BodyState& body, Vec3 point) {
  return body.velocity + cross(body.spin, point - body.position);
}

// The wing's lift for a flow v against the normal n, before the height and water factors.
float wing_lift(Vec3 v, Vec3 n, float d) {
  const float speed = length(v);
  // A zero speed has no direction to normalise, so the division below must not be reached.
  if (speed == 0 || !std::isfinite(speed)) return 0;
  // Rounding can push the cosine just past 1, where asin would give NaN.
  const float x = std::clamp(dot(v * (1.0f / speed), n), -1.0f, 1.0f);
  const float alpha = std::asin(x) * 57.29578f;
  // A parabola in the angle, zero at 0 and 45 degrees with its peak between: at 22.5 degrees 22.5
  // * 22.5 / 506.25 is 1, so s is 0.75. From 45 degrees on only the 0.25 * x term is left.
  const float s = std::fabs(alpha) >= 45.0f ? 0.0f : (45.0f - std::fabs(alpha)) * alpha / 506.25f * 0.75f;
  return (0.25f * x + s) * (speed * speed) * d * 0.0025f;
}

}  // namespace

// Projects the demand on the axis, scales it by differential and gear, and divides by the torque
// available at the present output. Zero torque gives a load of 0 through ratio.
void engine_load(sim::EnginePart& engine, Vec3 demand, Vec3 axis) {
  sim::EngineState& s = engine.state;
  float e = ratio(ratio(engine.differential * 3.5f, gear_ratio(engine)) * dot(demand, axis),
                  torque_share(engine) * engine.torque);
  if (engine.engine_type & sim::ENGINE_WHEELS) e = std::clamp(e, -1.0f, 1.0f);
  if (engine.engine_type & sim::ENGINE_TRACKS) {
    // Tracks keep the strongest demand in the direction of the output instead of a mean. Load
    // starts each step at 0, so with a positive output a negative demand changes nothing.
    if ((s.output >= 0 && e > s.load) || (s.output < 0 && e < s.load)) s.load = e;
    return;
  }
  const float c = s.load_samples;
  s.load_samples = c + 1;
  // A running mean over the step's samples, damped by 0.99 at each one: two samples of 1 give 0.99
  // and then (1 + 0.99) * 0.99 / 2, about 0.985.
  s.load = (e + c * s.load) * 0.99f / (c + 1);
  if (!std::isfinite(s.load)) s.load = 0;
}

void forces(sim::Craft& craft, sim::BodyState& body, const GroundProbe& probe) {
  CraftWork& work = craft.work;
  std::vector<PartPose>& poses = work.poses;
  part_poses(craft.parts, body.orientation, body.position, true, true, poses);
  std::vector<PartPush>& pushes = work.pushes;
  std::vector<ThrustRecord>& thrusts = work.thrusts;
  std::vector<std::pair<size_t, float>>& set_outputs = work.set_outputs;
  std::vector<std::pair<size_t, float>>& regulators = work.regulators;
  pushes.clear();
  thrusts.clear();
  set_outputs.clear();
  regulators.clear();
  // Each list holds at most one entry a part: room for all of them from the craft's first step, so that an engine
  // first going under water or a regulator first acting later on takes none.
  for (auto* list : {&set_outputs, &regulators}) base::ensure_room(*list, craft.parts.size());
  base::ensure_room(pushes, craft.parts.size());
  base::ensure_room(thrusts, craft.parts.size());
  bool floating = false;

  for (size_t i = 0; i < craft.parts.size(); ++i) {
    sim::CraftPart& part = craft.parts[i];
    const PartPose& pose = poses[i];
    if (const sim::EnginePart* engine = sim::engine_of(part)) {
      if (!(engine->engine_type & sim::ENGINE_THRUST)) continue;
      const float y = pose.position.y;
      const bool submerged = craft.in_water && craft.water_level > y;
      const bool water_engine = (engine->engine_type & sim::ENGINE_WATER) != 0;
      const float output = engine->state.output;
      // Any thrust engine not made for water stops when submerged: output 0, no push and no load
      // sample.
      if (!water_engine && submerged) {
        set_outputs.emplace_back(i, 0.0f);
        continue;
      }
      // A water engine lifted out while running is set to full output but pushes nothing.
      if (water_engine && !submerged && std::fabs(static_cast<double>(output)) > 0.02) {
        set_outputs.emplace_back(i, 1.0f);
        continue;
      }
      const Vec3 n = axis_of(pose.surface, 2);
      const float a = std::clamp(y / ALTITUDE_FADE_M, 0.0f, 1.0f);
      // Speed along the thrust axis as a share of the speed where the propeller loses its effect.
      // The height factor scales this share, so from 1000 m up it is 0.
      const float u = ratio((1.0f - a) * dot(body.velocity, n), engine->no_propeller_effect_at_speed);
      // At rest an output of 1 gives 0.1 + 1 = 1.1 and an output of -1 gives 0.1 - 1 = -0.9. With
      // u at 1, full output leaves only 0.1.
      const float f = 0.1f * std::fabs(output) + std::fabs(output - u) * (output - u);
      // Recorded without the gear scale, since engine_load applies that itself; only the push
      // below carries it.
      thrusts.push_back(ThrustRecord{.part = i, .direction = n * f, .axis = n});
      const float scale = ratio(f * engine->differential * 3.5f, gear_ratio(*engine));
      pushes.push_back(PartPush{.part = i, .point = pose.position, .force = n * scale});
    } else if (const auto* fb = std::get_if<sim::FloatingBundlePart>(&part.data)) {
      if (!craft.in_water) continue;
      float width = 0, length_m = 0, drag = 0, mass = 0;
      if (fb->host_name) {
        // A named host whose box was not found gives no buoyancy; the body's own box serves only
        // bundles that name no host.
        if (!fb->host_box_found) continue;
        width = fb->host_width;
        length_m = fb->host_length;
        drag = fb->host_drag;
        mass = fb->host_mass;
      } else {
        if (!body.shaped || !body.box) continue;
        width = body.box->max.x - body.box->min.x;
        length_m = body.box->max.z - body.box->min.z;
        drag = body.drag;
        mass = body.mass;
      }
      const Vec3 at = pose.position;
      const double h = fb->hull_height;
      const double below = static_cast<double>(at.y) - h - static_cast<double>(craft.water_level);
      // Depth in hull heights, negative once the part is less than h above the water: with h 2,
      // the part 1 above the level gives (1 - 2) / 2 = -0.5.
      const double m = h == 0 || !std::isfinite(below / h) ? 0.0 : below / h;
      if (!(m < 0)) continue;
      const float pitch = part.bundle ? part.bundle->angle.y : 0.0f;
      // h * m is the depth in plain units again, so with no pitch a depth of 0.25 gives q 0.25, a
      // quarter of the way from minimum to maximum lift.
      const float q = std::clamp(static_cast<float>(-(pitch + h * m)), 0.0f, 1.0f);
      const float lift = fb->float_max_lift * q + fb->float_min_lift * (1.0f - q);
      // Stops at one hull height, so sinking deeper adds no more buoyancy.
      const float n = static_cast<float>(std::max(m, -1.0));
      const float vy = point_velocity(body, at).y;
      // The depth factor is 1 + 24n: 1 at the surface, 0 at n = -1/24 and -23 at full depth, where
      // it works against the vertical speed.
      const float damping = width * length_m * 100.0f * (25.0f * n + 1.0f - n) * ratio(drag, mass) * vy;
      const float fy = (-n) * lift * GRAVITY_MAGNITUDE / 9.82f + (std::isfinite(damping) ? damping : 0.0f);
      pushes.push_back(PartPush{.part = i, .point = at, .force = {0, std::isfinite(fy) ? fy : 0.0f, 0}});
      floating = true;
    } else if (const auto* wing = std::get_if<sim::WingPart>(&part.data)) {
      const bool has_parent = part.parent && *part.parent < poses.size();
      const sim::Mat3 p_rot = has_parent ? poses[*part.parent].child_frame : body.orientation;
      const Vec3 p = has_parent ? poses[*part.parent].child_position : body.position;
      // Built from the parent's frame rather than the pose, because the wing's offset must be
      // added before the parent's rotation.
      const Vec3 point = p + sim::multiply(p_rot, part.position + wing->position_offset);
      bool above = false;
      if (craft.in_water) {
        above = point.y > craft.water_level;
      } else {
        const std::optional<float> ground = probe.height(point.x, point.z);
        // Where the probe knows no ground, the wing counts as above it.
        above = !ground || point.y > *ground;
      }
      Vec3 v = point_velocity(body, point);
      if (above) v = v - body.medium_velocity;
      const float d = (wing->wing_lift + wing->flap_lift) * 1.5f;
      const Vec3 n = axis_of(pose.surface, 1);
      float lift = wing_lift(v, n, d);
      lift *= above ? 1.0f - std::clamp(point.y / ALTITUDE_FADE_M, 0.0f, 1.0f) : UNDERWATER_LIFT;
      lift = std::isfinite(lift) ? std::clamp(lift, -LIFT_LIMIT, LIFT_LIMIT) : 0.0f;
      // Negated because lift follows the sign of the flow along the normal: a wing sinking against
      // its normal has negative lift and is pushed up.
      pushes.push_back(PartPush{.part = i, .point = point, .force = n * -lift});
      if (wing->regulate_to_lift) {
        const Vec3 flow = axis_of(body.orientation, 2) * length(v);
        // The regulator judges the wing in a flow straight along the body's z axis at the present
        // speed, so sideslip and climb do not disturb it.
        const float own = wing_lift(flow, n, d);
        const sim::Mat3 w = sim::multiply(p_rot, part.rotation);
        const Vec3 unturned = axis_of(sim::axis_angle_matrix(w, axis_of(w, 0), -wing->pitch_offset), 1);
        const float at_rest = wing_lift(flow, unturned, d);
        // Lift carries the opposite sign of the push, so target plus own lift is the error. With
        // target 0.5, own -0.2 and a ratio of 0 the pitch is -1.5 * 0.3 = -0.45, which the next
        // prepare reads as input.
        float pitch = -1.5f * (*wing->regulate_to_lift + own + at_rest * wing->wing_to_regulator_ratio);
        pitch = std::isfinite(pitch) ? std::clamp(pitch, -1.0f, 1.0f) : 0.0f;
        regulators.emplace_back(i, pitch);
      }
    }
  }

  for (const auto& [i, pitch] : regulators) std::get<sim::WingPart>(craft.parts[i].data).regulator_pitch = pitch;
  // Must come before the wake check below, which reads these outputs: a stopped engine no longer
  // keeps the body awake.
  for (const auto& [i, output] : set_outputs) sim::engine_of(craft.parts[i])->state.output = output;
  for (const ThrustRecord& t : thrusts) engine_load(*sim::engine_of(craft.parts[t.part]), t.direction, t.axis);
  craft.floating = floating;

  const bool engine_awake = std::any_of(craft.parts.begin(), craft.parts.end(), [](const sim::CraftPart& p) {
    const sim::EnginePart* e = sim::engine_of(p);
    return e && std::fabs(e->state.output) >= WAKE_OUTPUT;
  });
  // A negative counter is left alone, so a running engine does not wake such a body.
  if (engine_awake && body.rest_counter >= 0) body.rest_counter = sim::REST_COUNTER_AWAKE;
  // The list of the last awake step, refilled in place: its entries name their parts by index, so refilling it
  // takes no storage once it has held as many.
  craft.forces.clear();
  // A resting body has its engine load, outputs and regulators updated all the same; only the
  // accelerations are withheld, and the force list stays empty.
  if (body.rest_counter <= 0) return;
  for (const PartPush& push : pushes) {
    body.accel = body.accel + push.force;
    // The lever arm runs from the offset centre, so a push through that point turns nothing.
    body.spin_accel = body.spin_accel + cross(push.point - body.position - body.centre_offset, push.force);
    craft.forces.push_back(sim::AppliedForce{.part = push.part, .point = push.point, .force = push.force});
  }
}

}  // namespace craft
