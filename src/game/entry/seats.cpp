// Seat search, entering, changing and clearing seats, and placing seated soldiers. The search walks rows, seats
// and entry points in order and keeps the first of equally near seats, so the same world always gives the same
// seat.
#include "game/entry/entry.h"

#include <cmath>

#include "base/numbers.h"
#include "base/white_space.h"
#include "con-game/templates.h"
#include "physics/soldier_animation.h"
#include "sim/frames.h"
#include "sim/level.h"

namespace entry {
namespace {

// Distance rounded to centimetres, halves away from zero.
float rounded_distance(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  const float length = std::sqrt(base::dot(d, d));
  return std::round(length * 100.0f) / 100.0f;
}

bool can_take_seats(const sim::ControlObject& o, sim::Side team) {
  if (o.removed || o.in_vehicle) return false;
  if (o.armour && o.armour->destroyed) return false;
  return o.team == sim::Side::None || o.team == team;
}

// The first value of "setforwardmod" as a 32-bit float; none when missing or unreadable.
std::optional<float> forward_mod(const sim::Level& level, std::string_view template_name) {
  const con::Template* tmpl = level.registry.find("objecttemplate", template_name);
  if (!tmpl) return std::nullopt;
  auto values = tmpl->get("setforwardmod");
  if (!values || values->empty()) return std::nullopt;
  return base::parse_f32(base::trim_white_space((*values)[0]));
}

}  // namespace

bool pressed(const sim::SoldierAnim& anim, uint64_t index) {
  if (index >= 64 || !((anim.input_mask >> index) & 1u)) return false;
  return index < anim.inputs.size() && anim.inputs[static_cast<size_t>(index)] > 0.5f;
}

std::optional<SeatRef> nearest_free_seat(const base::Table<sim::ControlObject, sim::ControlObjectTag>& objects,
                                         Vec3 point, sim::Side team, float radius, bool use_point_radius) {
  std::optional<SeatRef> best;
  float best_d = 0;
  for (uint64_t r = 0; r < objects.size(); ++r) {
    const sim::ControlObject& o = objects[ObjectRow(r)];
    if (!can_take_seats(o, team)) continue;
    for (uint64_t k = 0; k < o.seats.size(); ++k) {
      if (base::row(o.occupants, k, "occupants")) continue;
      for (const sim::SeatEntryPoint& e : o.seats[static_cast<size_t>(k)].entry_points) {
        const Vec3 world = o.mover.body.position + sim::multiply(o.mover.body.orientation, e.position);
        const float d = rounded_distance(world, point);
        const float limit = use_point_radius ? e.radius : radius;
        if (!(d <= radius * radius && d < limit)) continue;
        if (!best || d < best_d) {
          best = SeatRef{.vehicle = ObjectRow(r), .seat = k};
          best_d = d;
        }
      }
    }
  }
  return best;
}

std::optional<SeatRef> seat_in_reach(const sim::Sim& sim, ObjectRow soldier) {
  const sim::ControlObject& s = sim.control_objects[soldier];
  return nearest_free_seat(sim.control_objects, s.mover.body.position, s.team, USE_SEARCH_RADIUS_M, true);
}

void enter_seat(sim::Sim& sim, ObjectRow soldier, ObjectRow vehicle, uint64_t seat) {
  {
    sim::ControlObject& s = sim.control_objects[soldier];
    s.in_vehicle = vehicle;
    s.seat = seat;
    s.seat_changed_at = sim.time;
    s.seat_request.reset();
    // The soldier is hit as he sits: his skeleton posed with the seat's two states.
    const sim::ControlObject& v = sim.control_objects[vehicle];
    const sim::SeatTemplate& taken = base::row(v.seats, seat, "seats");
    if (s.soldier_anim && taken.animation) {
      auto posed = soldier::posed_skeleton(*s.soldier_anim, taken.animation->lower_body,
                                           taken.animation->upper_body, taken.animation->half_body);
      if (posed) s.soldier_anim->skeleton = std::move(*posed);
    }
  }
  const sim::Side team = sim.control_objects[soldier].team;
  sim::ControlObject& v = sim.control_objects[vehicle];
  const std::optional<float> forward = forward_mod(sim.level, v.template_name);
  base::row(v.occupants, seat, "occupants") = soldier;
  v.team = team;
  if (forward && *forward > 0)
    v.mover.body.velocity =
        Vec3{v.mover.body.orientation[6], v.mover.body.orientation[7], v.mover.body.orientation[8]} * *forward;
  if (v.mover.body.rest_counter == 0) v.mover.body.rest_counter = 100;
  if (seat == 0) {
    v.driver = soldier;
    // Parts that roll only while occupied roll now.
    for (sim::MoverPart& p : v.mover.parts) {
      if (p.contact_flag & sim::GRIP_ROLL_WHEN_OCCUPIED) p.contact_flag = sim::GRIP_ROLL_WHILE_DRIVEN;
    }
    // A new driver restarts an engine that overheated.
    for (sim::CraftPart& p : v.mover.craft.parts) {
      if (sim::EnginePart* e = sim::engine_of(p)) e->state.overheated = false;
    }
  }
  // The seated pose of the animation is set by the soldier's animation code once it exists; the seat's two state
  // names are kept on the seat for it.
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) place_in_seat(sim, ObjectRow(r));
}

void change_seat(sim::Sim& sim, ObjectRow soldier, ObjectRow vehicle, uint64_t seat, bool may_request) {
  const sim::ControlObject& v = sim.control_objects[vehicle];
  sim::ControlObject& s = sim.control_objects[soldier];
  if (seat >= v.seats.size() || seat == s.seat) {
    s.seat_request.reset();
    return;
  }
  if (!base::row(v.occupants, seat, "occupants")) {
    clear_seat(sim.control_objects, vehicle, s.seat);
    enter_seat(sim, soldier, vehicle, seat);
  } else if (may_request) {
    s.seat_request = sim::SeatRequest{.seat = seat, .time = sim.time};
  }
}

void place_in_seat(sim::Sim& sim, ObjectRow row) {
  const sim::ControlObject& s = sim.control_objects[row];
  if (!s.in_vehicle) return;
  const sim::ControlObject& v = sim.control_objects[*s.in_vehicle];
  if (s.seat >= v.seats.size()) return;
  const Vec3 position = v.mover.body.position +
                        sim::multiply(v.mover.body.orientation, v.seats[static_cast<size_t>(s.seat)].seat_position);
  const Mat3 rotation = v.mover.body.orientation;
  sim::ControlObject& placed = sim.control_objects[row];
  placed.mover.body.position = position;
  placed.mover.body.orientation = rotation;
}

}  // namespace entry
