// Leaving a vehicle: the exit point of a seat, the clearance test of a restricted exit against the level's
// obstacles and the other vehicles, the switch into a second vehicle, the ejection into a new object, and the use
// and seat keys that lead to all of these.
#include <cmath>
#include <cstdio>

#include "game/entry/entry.h"
#include "physics/soldier_animation.h"
#include "sim/create/object_factory.h"
#include "sim/env_switches.h"
#include "sim/frames.h"
#include "sim/level.h"
#include "sim/obstacle/segment_tests.h"
#include "sim/obstacles.h"
#include "weapons/anim/soldier_weapon_keys.h"
#include "weapons/damage.h"

namespace entry {
namespace {

constexpr float CLEARANCE_MARGIN_M = 1.0f;  // objects within their radius plus this get the mesh test
constexpr uint32_t SKIPPED_MATERIAL = 90;   // faces the clearance test passes over

// Distance from `centre` to the closest point of the segment a→b (its start when it has no length).
float segment_distance(Vec3 centre, Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const float length2 = base::dot(d, d);
  float t = 0;
  if (length2 > 0) t = std::fmin(std::fmax(base::dot(centre - a, d) / length2, 0.0f), 1.0f);
  const Vec3 closest = a + d * t;
  const Vec3 off = centre - closest;
  return std::sqrt(base::dot(off, off));
}

// The clearance test meets an obstacle's finer mesh (its second when it has several), from the front only, and
// passes over faces of material 90, as the other segment queries against the level's obstacles do.
bool meshes_hit(const std::vector<std::shared_ptr<const sim::CollisionMesh>>& meshes, const Mat3& rotation,
                Vec3 position, Vec3 scale, Vec3 a, Vec3 b) {
  const auto& mesh = meshes.size() > 1 ? meshes[1] : meshes.front();
  return mesh && obstacle::segment_any(*mesh, rotation, position, scale, a, b - a, false, SKIPPED_MATERIAL);
}

bool has_skeleton(const sim::ControlObject& o) { return o.soldier_anim && o.soldier_anim->skeleton; }

void print_seat(std::optional<SeatRef> seat) {
  if (seat) {
    std::fprintf(stderr, "Some((%llu, %llu))", static_cast<unsigned long long>(seat->vehicle.value),
                 static_cast<unsigned long long>(seat->seat));
  } else {
    std::fprintf(stderr, "None");
  }
}

}  // namespace

bool settled(const sim::SoldierAnim& anim) {
  if (anim.recoil_count != 0) return false;
  // After a shot the soldier waits "timetonotallowchange" seconds, or the whole fire interval when it is not set.
  return !anim.active_weapon || anim::may_change(*anim.active_weapon);
}

bool exit_clear(const sim::Sim& sim, ObjectRow vehicle, const sim::SeatTemplate& seat, Vec3 probe) {
  const sim::ControlObject& v = sim.control_objects[vehicle];
  const create::Transform frame = seat.restricted_exit.value_or(create::Transform{});
  const Vec3 w = v.mover.body.position + sim::multiply(v.mover.body.orientation, frame.position);
  const Vec3 e = v.mover.body.position + sim::multiply(v.mover.body.orientation, create::point_in(frame, probe));
  if (auto obstacles = sim::static_obstacles(sim.level)) {
    for (const sim::Obstacle& o : *obstacles) {
      if (segment_distance(o.centre, w, e) > o.radius + CLEARANCE_MARGIN_M || o.meshes.empty()) continue;
      if (meshes_hit(o.meshes, o.rotation, o.position, o.scale, w, e)) return false;
    }
  }
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const sim::ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (ObjectRow(r) == vehicle || o.removed || o.in_vehicle) continue;
    // A soldier's capsules reach past his bounding radius (which may be 0), so only objects tested part by part
    // are first passed over by distance.
    if (!has_skeleton(o) && segment_distance(o.mover.body.position, w, e) > o.mover.radius + CLEARANCE_MARGIN_M) {
      continue;
    }
    if (!skeleton::soldier_segment_hit(o, w, e - w).empty()) return false;
  }
  return true;
}

std::optional<Vec3> exit_location(const sim::Sim& sim, ObjectRow vehicle, uint64_t seat_number) {
  const sim::ControlObject& v = sim.control_objects[vehicle];
  const sim::SeatTemplate& seat = base::row(v.seats, seat_number, "seats");
  if (seat.sub_position) {
    const Vec3 p = *seat.sub_position;
    const float height = v.mover.body.position.y + (sim::at(v.mover.body.orientation, 1, 0) * p.x +
                                                    sim::at(v.mover.body.orientation, 1, 1) * p.y +
                                                    sim::at(v.mover.body.orientation, 1, 2) * p.z);
    if (sim.level.world.water_level_m() > height) return std::nullopt;
  }
  if (!seat.restricted_exit) return seat.exit_point;
  const Vec3 probe = seat.exit_location;
  if (exit_clear(sim, vehicle, seat, {probe.x, probe.y + 0.5f, probe.z})) return seat.exit_point;
  const Vec3 mirrored{-probe.x, probe.y + 0.5f, probe.z};
  if (exit_clear(sim, vehicle, seat, mirrored)) return create::point_in(*seat.restricted_exit, mirrored);
  return std::nullopt;
}

void exit_vehicle(sim::Sim& sim, ObjectRow soldier, ObjectRow vehicle) {
  const uint64_t k = sim.control_objects[soldier].seat;
  const bool destroy = sim.control_objects[vehicle].destroy_on_exit;
  if (const std::optional<SeatRef> target = sim.control_objects[soldier].switch_on_exit;
      target && target->vehicle != vehicle) {
    const sim::ControlObject& v2 = sim.control_objects[target->vehicle];
    const bool intact = !v2.armour || !v2.armour->destroyed;
    if (!v2.removed && !v2.in_vehicle && intact && target->seat < v2.occupants.size() &&
        !v2.occupants[static_cast<size_t>(target->seat)]) {
      sim::ControlObject& s = sim.control_objects[soldier];
      s.switch_on_exit.reset();
      clear_seat(sim.control_objects, vehicle, k);
      s.in_vehicle.reset();
      s.seat_request.reset();
      if (destroy) damage::damage_soldier(sim, vehicle, CERTAIN_DESTRUCTION, damage::CAUSE_CERTAIN_DESTRUCTION);
      enter_seat(sim, soldier, target->vehicle, target->seat);
      return;
    }
  }
  clear_seat(sim.control_objects, vehicle, k);
  const Vec3 local = exit_location(sim, vehicle, k)
                         .value_or(base::row(sim.control_objects[vehicle].seats, k, "seats").exit_point);
  const sim::ControlObject& v = sim.control_objects[vehicle];
  const float speed_mod = base::row(v.seats, k, "seats").exit_speed_mod;
  const Vec3 position = v.mover.body.position + sim::multiply(v.mover.body.orientation, local);
  const Mat3 rotation = v.mover.body.orientation;
  const Vec3 velocity = v.mover.body.velocity * speed_mod;
  sim::ControlObject& s = sim.control_objects[soldier];
  s.in_vehicle.reset();
  s.seat_request.reset();
  s.seat_changed_at = sim.time;
  s.left_vehicle = vehicle;
  s.left_at = sim.time;
  s.mover.body.orientation = rotation;
  s.mover.body.position = position;
  s.mover.body.velocity = velocity;
  sim::clear_motion(s.mover.body);
  if (destroy) damage::damage_soldier(sim, vehicle, CERTAIN_DESTRUCTION, damage::CAUSE_CERTAIN_DESTRUCTION);
}

void carrier_escapes(sim::Sim& sim) {
  if (sim.carrier_escapes.empty()) return;
  // An exit can destroy a vehicle left behind whose riders then join the list: it is walked by index.
  for (size_t i = 0; i < sim.carrier_escapes.size(); ++i) {
    const sim::CarrierEscape e = sim.carrier_escapes[i];
    if (!sim.control_objects.contains(e.rider) || sim.control_objects[e.rider].in_vehicle != e.vehicle) continue;
    exit_vehicle(sim, e.rider, e.vehicle);
  }
  sim.carrier_escapes.clear();
}

bool eject_to_vehicle(sim::Sim& sim, ObjectRow vehicle, uint64_t seat, std::string_view template_name, Vec3 position,
                      const Mat3& rotation) {
  const sim::ControlObject& v = sim.control_objects[vehicle];
  if (seat >= v.occupants.size() || !v.occupants[static_cast<size_t>(seat)]) return false;
  const ObjectRow soldier = *v.occupants[static_cast<size_t>(seat)];
  const std::optional<sim::ObjectRef> made = create::create_object(sim, template_name, position, rotation);
  if (!made || !std::holds_alternative<ObjectRow>(*made)) return false;
  const ObjectRow target = std::get<ObjectRow>(*made);
  exit_vehicle(sim, soldier, vehicle);
  enter_seat(sim, soldier, target, 0);
  sim.control_objects[soldier].switch_on_exit = SeatRef{.vehicle = vehicle, .seat = seat};
  return true;
}

void handle_input(sim::Sim& sim, ObjectRow soldier) {
  {
    const sim::ControlObject& s = sim.control_objects[soldier];
    if (!s.soldier_anim || s.removed || !s.soldier_anim->player_controlled || !s.soldier_anim->controlled) return;
  }
  const double t = sim.time;
  if (const std::optional<ObjectRow> vehicle = sim.control_objects[soldier].in_vehicle) {
    for (uint64_t key = INPUT_SEAT_FIRST; key <= INPUT_SEAT_LAST; ++key) {
      if (pressed(*sim.control_objects[soldier].soldier_anim, key)) {
        change_seat(sim, soldier, *vehicle, key - INPUT_SEAT_FIRST, true);
        return;
      }
    }
    if (const std::optional<sim::SeatRequest> request = sim.control_objects[soldier].seat_request) {
      if (t - request->time < SEAT_REQUEST_S) {
        change_seat(sim, soldier, *vehicle, request->seat, false);
        if (!sim.control_objects[soldier].soldier_anim) return;
      } else {
        sim.control_objects[soldier].seat_request.reset();
      }
    }
  }
  const sim::ControlObject& s = sim.control_objects[soldier];
  if (!pressed(*s.soldier_anim, INPUT_USE)) return;
  if (s.seat_changed_at && t - *s.seat_changed_at < USE_REPEAT_S) return;
  if (s.in_vehicle) {
    const ObjectRow vehicle = *s.in_vehicle;
    if (exit_location(sim, vehicle, s.seat)) exit_vehicle(sim, soldier, vehicle);
    return;
  }
  if (!settled(*s.soldier_anim)) return;
  const std::optional<SeatRef> found = seat_in_reach(sim, soldier);
  if (sim::env_switches().ai_debug_entry) {
    std::fprintf(stderr, "use %llu %.2f asks ", static_cast<unsigned long long>(soldier.value), t);
    print_seat(s.wanted_seat);
    std::fprintf(stderr, " found ");
    print_seat(found);
    std::fprintf(stderr, "\n");
  }
  if (found) enter_seat(sim, soldier, found->vehicle, found->seat);
}

}  // namespace entry
