// The per-tick vehicle step before the forces: the bundles' axes, the engines' throttle, heat and gears, the
// landing gear and the cameras, and the poses of the parts. Parts are walked in list order, so a parent's pose is
// always ready before its children's.
#include "physics/craft_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/craft_readers.h"
#include "sim/frames.h"
#include "sim/geometry.h"
#include "world/ground.h"

namespace craft {
namespace {

using sim::Vec3;

// Advances a vehicle's parts by one tick and works out where they stand. In prepare, landing gear
// is surveyed first, then each bundle gets its inputs and moves through advance_axis, with engines
// and gear adding their own rules. part_poses turns the resulting angles into frames that the
// forces and the bots' queries use too. The work lists on the craft are shared with the forces
// step, which refills the poses, so their contents hold only until the next refill.
float& axis_value(Vec3& v, size_t i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Moves `value` toward `target` by at most `step`, never past it; a NaN target leaves it.
float approach(float value, float target, float step) {
  if (std::isnan(target)) return value;
  if (value < target) return std::min(value + step, target);
  if (value > target) return std::max(value - step, target);
  return value;
}

float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

void engine_step(sim::CraftPart& part, sim::EnginePart& engine, float dt, float& listed_output) {
  sim::RotationalBundle& b = *part.bundle;
  sim::EngineState& s = engine.state;
  // Set before the axes advance, so a self-propelled engine runs at full input whatever the
  // controls say.
  if (engine.engine_type & sim::ENGINE_SELF_PROPELLED) b.input.z = 1.0f;
  for (size_t i = 0; i < 3; ++i) {
    if (axis_value(b.max_speed, i) != 0) advance_axis(b, i, dt);
  }
  if (s.gear_timer > 0) s.gear_timer = std::max(0.0f, s.gear_timer - ratio(dt, engine.gear_change_time));
  // True while the input pulls against the present output; inputs within 0.1 of zero do not count.
  s.reversing = (b.input.z < -0.1f && s.output > 0) || (b.input.z > 0.1f && s.output < 0);
  s.rpm_share = b.max_rotation.x > 0 ? finite_or_zero(ratio(b.angle.x, b.max_rotation.x)) : 0.0f;
  float out = 0;
  if (s.running && !s.overheated) {
    // Output moves a twentieth of the way each step and settles at twice the throttle share less
    // load. With share 0.5 and no load it goes from 0 to 0.025 and on toward 1. A stopped or
    // overheated engine falls to 0 at once.
    out = s.output + 0.05f * (ratio(b.angle.z, b.max_rotation.z) - s.load - 0.5f * s.output);
    out = std::clamp(finite_or_zero(out), -1.0f, 1.2f);
  }
  if (engine.heat_increment > 0) {
    // Heat changes by a fixed amount per step, not per second: an increment of 0.01 and cooling of
    // 0.004 add 0.006 a step at output 1.
    s.heat += engine.heat_increment * std::fabs(out) - engine.cooling_factor;
    if (s.heat < 1) {
      if (s.heat < 0) s.heat = 0;  // also takes -inf
    } else {
      // At or above 1, and a NaN heat too: the engine cuts out.
      s.overheated = true;
      out = 0;
      s.heat = 1;
    }
  }
  s.output = out;
  // Refreshes the shared list, so landing gear later in the parts list sees this step's output and
  // gear earlier in it sees the last one.
  listed_output = out;
  if (s.output > engine.gear_up && s.gear_timer == 0 && s.gear < engine.number_of_gears) s.gear += 1;
  if (engine.gear_down > s.output && s.gear > 1) s.gear -= 1;
  s.last_load = s.load;
  // The load was used above for the output. It starts again from zero so that thrust and wheel
  // demands of this tick form a fresh value.
  s.load = 0;
  s.load_samples = 0;
}

void landing_gear_step(sim::RotationalBundle& b, sim::LandingGearPart& gear, const GearSurvey* entry,
                       const std::vector<float>& outputs, float dt) {
  // Gear without a survey entry counts as infinitely high, so it cannot be lowered by the height
  // test.
  const float height = entry ? entry->height : std::numeric_limits<float>::infinity();
  // With no engine above it, the gear takes its own lowering threshold as input, so the engine
  // half of the lowering test always passes and height decides.
  const float engine = entry && entry->engine ? outputs[*entry->engine] : gear.gear_down_engine_input;
  if (gear.gear_down_engine_input >= engine && gear.gear_down_height > height) gear.retracted = false;
  // Tested after lowering, so raising wins when both conditions hold.
  if (height > gear.gear_up_height && engine >= gear.gear_up_engine_input) gear.retracted = true;
  const float command = gear.retracted ? 1.0f : -1.0f;
  b.input = {command, command, command};
  for (size_t i = 0; i < 3; ++i) advance_axis(b, i, dt);
}

}  // namespace

std::optional<float> GroundProbe::height(float x, float z) const {
  if (!ground) return std::nullopt;
  return ground->height_normal(x, z).height_m;
}

// Gives 0 for a zero divisor, for non-finite arguments and for a quotient that overflows, so
// callers can divide by part settings without a check.
float ratio(float numerator, float divisor) {
  if (divisor == 0 || !std::isfinite(divisor) || !std::isfinite(numerator)) return 0;
  const float q = numerator / divisor;
  return std::isfinite(q) ? q : 0.0f;
}

// Moves one axis in a fixed order: input to command, direction from the sign of the acceleration,
// then angle or speed, and limits last.
void advance_axis(sim::RotationalBundle& b, size_t i, float dt) {
  const float input = axis_value(b.input, i);
  float& excess = axis_value(b.excess, i);
  float command = input;
  if (b.remember_excess_input) {
    // Input beyond 1 is saved for later steps. An input of 5 commands 1 and keeps 4; with no input
    // next step it commands 1 again and keeps 3. The store is bounded at 40.
    const float e = std::clamp(input + excess, -40.0f, 40.0f);
    const float c = std::clamp(e, -1.0f, 1.0f);
    if (input * excess < 0) {
      // Reversing the input drops what was saved, so the axis answers at once instead of first
      // working off the old direction.
      excess = 0;
    } else {
      command = c;
      excess = e - c;
    }
  } else {
    excess = 0;
  }
  const float acceleration = axis_value(b.acceleration, i);
  // A negative acceleration reverses the control. A zero one gives a zero step as well, so the
  // speed keeps its value instead of falling to 0.
  if (acceleration < 0) {
    command = -command;
  } else if (!(acceleration > 0)) {
    command = 0;
  }
  const float step = std::fabs(acceleration) * dt;
  float& angle = axis_value(b.angle, i);
  if (b.automatic_reset) {
    // Here the angle itself follows the command and returns to 0 when the input is released; the
    // step is in degrees, 5 for an acceleration of 100 and a dt of 0.05.
    angle = approach(angle, command * axis_value(b.max_rotation, i), step);
  } else {
    float& speed = axis_value(b.speed, i);
    speed = approach(speed, command * axis_value(b.max_speed, i), step);
    angle += speed * dt + axis_value(b.continous_rotation_speed, i) * dt;
  }
  const float lo = axis_value(b.min_rotation, i);
  const float hi = axis_value(b.max_rotation, i);
  // Both limits at 0 mean a free axis, which wraps instead of stopping: 190 becomes -170. One turn
  // is taken off per call.
  if (lo != 0 || hi != 0) {
    angle = std::max(lo, std::min(angle, hi));
  } else if (angle > 180) {
    angle -= 360;
  } else if (angle < -180) {
    angle += 360;
  }
}

std::vector<PartPose> part_poses(const std::vector<sim::CraftPart>& parts, const sim::Mat3& base_rotation,
                                 sim::Vec3 base_position, bool rotate_engines, bool rotate_cameras) {
  std::vector<PartPose> poses;
  part_poses(parts, base_rotation, base_position, rotate_engines, rotate_cameras, poses);
  return poses;
}

// Poses come out in list order, one for each part. A parent index that is not yet posed is ignored
// and the part hangs from the base instead.
void part_poses(const std::vector<sim::CraftPart>& parts, const sim::Mat3& base_rotation, sim::Vec3 base_position,
                bool rotate_engines, bool rotate_cameras, std::vector<PartPose>& poses) {
  using K = sim::CraftPartKind;
  poses.clear();
  poses.reserve(parts.size());
  for (const sim::CraftPart& part : parts) {
    const bool has_parent = part.parent && *part.parent < poses.size();
    const sim::Mat3 p_rot = has_parent ? poses[*part.parent].child_frame : base_rotation;
    const Vec3 p = has_parent ? poses[*part.parent].child_position : base_position;
    const sim::Mat3 w = sim::multiply(p_rot, part.rotation);
    PartPose pose{.surface = w, .child_frame = w};
    Vec3 origin = part.position;
    bool turned_engine = false;
    if (!part.bundle) {
      // No bundle: the part sits as placed.
    } else if (const auto* wing = std::get_if<sim::WingPart>(&part.data)) {
      // Only the flap's share of the lift turns the wing surface: with flap lift 1 and wing lift
      // 3, an angle of 20 tilts it by 5 less the offset. Children follow the full 20.
      const float flap = ratio(wing->flap_lift, wing->flap_lift + wing->wing_lift);
      const float a = part.bundle->angle.y * flap - wing->pitch_offset;
      pose.surface = sim::multiply(w, sim::rotation_from_angles(0, a, 0));
      pose.child_frame = sim::multiply(w, sim::rotation_from_angles(0, part.bundle->angle.y, 0));
    } else if (const auto* engine = std::get_if<sim::EnginePart>(&part.data);
               engine && (!rotate_engines || (engine->engine_type & sim::ENGINE_WHEELS))) {
      // Wheeled engines and engines asked not to turn keep their placement.
    } else if (part.kind == K::Camera && !rotate_cameras) {
      // The camera keeps its placed rotation but its pivot still counts, so its position matches
      // that of a camera at angle 0.
      origin = part.position + sim::multiply(part.rotation, part.pivot);
    } else {
      const sim::Vec3 a = part.bundle->angle;
      const sim::Mat3 rb = sim::rotation_from_angles(a.x, a.y, a.z);
      pose.surface = sim::multiply(w, rb);
      pose.child_frame = pose.surface;
      // The pivot is turned by the bundle before being added, so the part swings about its placed
      // position rather than spinning in place.
      origin = part.position + sim::multiply(part.rotation, sim::multiply(rb, part.pivot));
      turned_engine = part.kind == K::Engine;
    }
    pose.position = p + sim::multiply(p_rot, origin);
    pose.child_position = pose.position;
    if (turned_engine) {
      // An engine's spin does not pass on to what hangs from it.
      pose.child_frame = w;
      pose.child_position = p + sim::multiply(p_rot, part.position);
    }
    poses.push_back(pose);
  }
}

std::vector<GearSurvey> gear_survey(const sim::Craft& craft, const std::vector<PartPose>& poses,
                                    const GroundProbe& probe) {
  std::vector<GearSurvey> out;
  gear_survey(craft, poses, probe, out);
  return out;
}

void gear_survey(const sim::Craft& craft, const std::vector<PartPose>& poses, const GroundProbe& probe,
                 std::vector<GearSurvey>& out) {
  out.clear();
  const float inf = std::numeric_limits<float>::infinity();
  for (uint64_t i = 0; i < craft.parts.size() && i < poses.size(); ++i) {
    if (craft.parts[i].kind != sim::CraftPartKind::LandingGear) continue;
    const Vec3 at = poses[i].position;
    const std::optional<float> ground = probe.height(at.x, at.z);
    const float above_ground = ground ? at.y - *ground : inf;
    const float above_water = craft.in_water ? at.y - craft.water_level : inf;
    // Height is measured to whichever surface is nearer: ground 30 below and water 12 below give
    // 12. A NaN water height leaves the ground alone to decide.
    GearSurvey entry{.part = i, .height = std::isnan(above_water) ? above_ground : std::min(above_ground, above_water)};
    // Stops at the nearest engine up the parent links; without one the entry's engine stays unset.
    for (std::optional<uint64_t> up = craft.parts[i].parent; up && *up < craft.parts.size();
         up = craft.parts[*up].parent) {
      if (craft.parts[*up].kind == sim::CraftPartKind::Engine) {
        entry.engine = *up;
        break;
      }
    }
    out.push_back(entry);
  }
}

// Poses, survey and outputs are taken before any part moves, so gear heights rest on the angles of
// the previous step. Later, engines overwrite their own entries in the outputs as the walk reaches
// them.
void prepare(sim::Craft& craft, const sim::BodyState& body, float dt, const GroundProbe& probe) {
  using K = sim::CraftPartKind;
  // The step reads the input vectors and never writes them.
  const sim::InputVector& inputs = craft.inputs;
  const std::vector<sim::InputVector>& group_inputs = craft.group_inputs;
  std::vector<GearSurvey>& survey = craft.work.survey;
  survey.clear();
  const bool has_gear =
      std::any_of(craft.parts.begin(), craft.parts.end(), [](const sim::CraftPart& p) { return p.kind == K::LandingGear; });
  if (has_gear) {
    part_poses(craft.parts, body.orientation, body.position, false, true, craft.work.poses);
    gear_survey(craft, craft.work.poses, probe, survey);
  }
  std::vector<float>& outputs = craft.work.outputs;
  outputs.assign(craft.parts.size(), 0.0f);
  for (size_t i = 0; i < craft.parts.size(); ++i) {
    if (const sim::EnginePart* e = sim::engine_of(craft.parts[i])) outputs[i] = e->state.output;
  }
  for (size_t i = 0; i < craft.parts.size(); ++i) {
    sim::CraftPart& part = craft.parts[i];
    if (!part.bundle) continue;
    sim::RotationalBundle& b = *part.bundle;
    // A group without its vector reads as an empty one: every input 0.
    const sim::InputVector* vector = part.group == 0                         ? &inputs
                                     : part.group - 1 < group_inputs.size() ? &group_inputs[part.group - 1]
                                                                            : nullptr;
    auto value = [&](uint64_t index) { return vector && index < vector->size() ? (*vector)[index] : 0.0f; };
    for (size_t a = 0; a < 3; ++a) axis_value(b.input, a) = b.input_axis[a] ? value(*b.input_axis[a]) : 0.0f;
    switch (part.kind) {
      case K::Wing: {
        auto& wing = std::get<sim::WingPart>(part.data);
        // Replaces the pilot's input with the pitch that the forces step left on the wing in an
        // earlier tick.
        if (wing.regulate_to_lift) b.input.y = wing.regulator_pitch;
        advance_axis(b, 1, dt);
        break;
      }
      case K::Engine: engine_step(part, std::get<sim::EnginePart>(part.data), dt, outputs[i]); break;
      case K::FloatingBundle:
        if (b.max_speed.y > 0) advance_axis(b, 1, dt);
        break;
      case K::Camera:
        if (b.toggle_mouse_look && !(value(11) > 0.5f)) {
          // While input 11 is not above 0.5 the view swings back by a quarter each step, from 40
          // to 30 to 22.5, and its speed is cleared so that it does not drift on afterwards.
          b.angle = b.angle * 0.75f;
          b.speed = {};
        } else {
          for (size_t a = 0; a < 3; ++a) {
            if (b.input_axis[a] && axis_value(b.max_speed, a) != 0) advance_axis(b, a, dt);
          }
        }
        break;
      case K::LandingGear: {
        const GearSurvey* entry = nullptr;
        for (const GearSurvey& s : survey) {
          if (s.part == i) entry = &s;
        }
        landing_gear_step(b, std::get<sim::LandingGearPart>(part.data), entry, outputs, dt);
        break;
      }
      case K::RotationalBundle:
        for (size_t a = 0; a < 3; ++a) advance_axis(b, a, dt);
        break;
      case K::Firearms: break;
    }
  }
}

// Reads the gear curve at the gear's percentage of all gears, blending two neighbouring entries.
// Gear 1 of 3 is 33.3, so entry 33 weighs about 0.67 and entry 34 about 0.33.
float gear_ratio(const sim::EnginePart& engine) {
  const float s = ratio(static_cast<float>(engine.state.gear), static_cast<float>(engine.number_of_gears)) * 100.0f;
  const float rounded = std::round(std::max(s, 0.0f));
  const size_t k = rounded >= 100.0f ? 100 : static_cast<size_t>(rounded);
  const size_t i0 = std::min<size_t>(k, 100);
  // Capped so that the upper entry never passes index 100, which the last gear reaches.
  const size_t i1 = std::min<size_t>(k, 99) + 1;
  const float t = s - static_cast<float>(i0);
  const EngineCurve& g = gear_curve();
  return (1.0f - t) * g[i0] + t * g[i1];
}

float torque_share(const sim::EnginePart& engine) {
  const float s = 100.0f * std::min(finite_or_zero(std::fabs(engine.state.output)), 1.0f);
  // Stopping at 99 keeps k + 1 inside the curve. At full output s is 100, so t is 1 and the result
  // is entry 100 exactly.
  const size_t k = std::min<size_t>(static_cast<size_t>(std::round(s)), 99);
  const float t = s - static_cast<float>(k);
  const EngineCurve& c = torque_curve();
  return (1.0f - t) * c[k] + t * c[k + 1];
}

}  // namespace craft
