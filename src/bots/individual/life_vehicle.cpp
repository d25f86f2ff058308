// The life step of a bot seated in a vehicle: when to leave (timer, bail-out, wreck, stall, a sapper task), the
// pilot bodies for flying vehicles, the seat change to a free driver's seat, the vehicle's weapons, the shore and
// boat steering on water and the driver on land. Leaving is a c_PIUse press whose value alternates, so that the
// game sees a fresh press at every attempt. The activity label keeps the last on-foot stage's.
#include <algorithm>
#include <cmath>

#include "bots/body/ground_tests.h"
#include "bots/individual/aim.h"
#include "bots/individual/air_gunner.h"
#include "bots/individual/driver.h"
#include "bots/individual/fire.h"
#include "bots/individual/flag_goal.h"
#include "bots/individual/life_internal.h"
#include "bots/individual/small_ops.h"
#include "bots/individual/targets.h"
#include "bots/individual/pilot/combat.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace life {
namespace {

using craft::VehicleKind;

inline constexpr double NEVER_LEAVE_S = 1000000.0;
inline constexpr uint8_t DRIVE_TO_POINT = 0;  // a driver's objective that is no flag to take: arrival at 25 m
inline constexpr std::string_view TRANSPORTS[] = {"hanomag", "halftrack", "willy", "kubel"};

char lowered(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

// Whether the name holds one of the transport names, ASCII capitals lowered.
bool transport(std::string_view name) {
  return std::any_of(std::begin(TRANSPORTS), std::end(TRANSPORTS), [&](std::string_view t) {
    return std::search(name.begin(), name.end(), t.begin(), t.end(),
                       [](char a, char b) { return lowered(a) == b; }) != name.end();
  });
}

double leave_delay(Life& life, const sim::SeatView& seat) {
  const bool keep = life.tuning.switch_a;
  if (life.clock.fixed_seat) return life.rng.log_normal(1.1) * (keep ? 18.0 : 9.0);
  if (keep) return NEVER_LEAVE_S;
  if (transport(seat.name)) return life.rng.log_normal(0.9) * 24.0;
  return NEVER_LEAVE_S;
}

pilot::Combat pilot_combat(const FireState& c) {
  return pilot::Combat{.has_target = c.has_target, .target_row = c.target_row, .target_is_player = true,
                       .target_point = c.target_point, .target_distance = c.target_distance,
                       .react_until = c.react_until, .reaction_time = c.reaction_time,
                       .aim_spread = c.aim_spread};
}

void take_back(FireState& c, const pilot::Combat& p) {
  c.has_target = p.has_target;
  c.target_row = p.target_row;
  c.target_point = p.target_point;
  c.target_distance = p.target_distance;
  c.react_until = p.react_until;
}

// Seat change and the pilot bodies; true when the list is the result.
bool flying_and_seats(Life& life, const sim::BotView& view, const sim::SeatView& seat,
                      const bot_api::SoldierView* object, std::span<const sim::PlayerView> players,
                      std::vector<sim::ControlInput>& out) {
  if (object && !life.shore.on_water && seat.seat != 0 && !life.board) {
    if (object->free && !object->still) {
      out.push_back({INPUT_SELECT_1, 1.0f});
      return true;
    }
    return false;
  }
  if (seat.seat != 0 || !craft::flies(seat.kind)) return false;
  pilot::Combat combat = pilot_combat(life.combat);
  if (seat.kind == VehicleKind::Airship && life.pilot.airship_mode) {
    pilot::fly_airship(life.pilot, view, seat, out, life.rng, life.player);
  } else if (seat.kind == VehicleKind::Helicopter) {
    pilot::fly_helicopter(life.pilot, view, seat, out, players, life.rng, combat, life.player);
  } else if (life.world &&
             pilot::fly(life.pilot, view, seat, out, players, life.rng, combat, *life.world, life.player)) {
    leave(life, out);
  }
  take_back(life.combat, combat);
  return true;
}

void weapons_of(Life& life, const sim::BotView& view, const sim::SeatView& seat, float range,
                std::span<const sim::PlayerView> players, std::vector<sim::ControlInput>& out) {
  FireState& c = life.combat;
  const sim::Vec3 gun = seat.seat_position;
  choose_target(c, view, life.rng, gun, range, players);
  if (!c.has_target) return;
  sim::Vec3 aim = c.target_point;
  const float d = c.target_distance;
  bool fire = true, alt_fire = true;
  const bool far_ship = seat.kind == VehicleKind::Ship && d > 100.0f;
  if (far_ship) {
    aim.y += d * d * 0.5f * 9.81f / 62500.0f;  // the drop of a 250 m/s shell over d
  } else if (craft::flies(seat.kind) && seat.seat != 0) {
    const AirAim air = air_target(c.gunner_track, view, seat, players, c, life.lists.air_scratch);
    if (air.secondary == Secondary::NoTarget) {
      fire = alt_fire = false;
    } else {
      aim = air.point;
      fire = air.fire_primary;
      alt_fire = air.secondary == Secondary::Fire;
    }
  }
  const bool aimed = aim_at(c, out, seat.seat_rotation, gun, aim, 6.0f, 10.0f);
  bool blocked = far_ship && corridor_any(players, view, gun, aim);
  if (!blocked) {
    friend_points(players, view, c.lists.mates);
    blocked = friend_in_line(gun, aim, c.lists.mates);
  }
  // An air gunner's lead point lies off his target, in the open sky; the hull test is for the target's own point.
  const bool air_gunner = craft::flies(seat.kind) && seat.seat != 0;
  if (!blocked && !air_gunner) blocked = hull_between(view, gun, aim, c);
  vehicle_fire(c, view, life.rng, out, aimed, blocked, range, fire, alt_fire);
}

}  // namespace

void in_vehicle(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  const sim::SeatView& seat = *view.seat;
  const double t = view.time;
  life.clock.seated_s = 0;
  const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
  float range = life.tuning.range_m;
  if (seat.kind == VehicleKind::Ship) range = std::max(range, 700.0f);
  const bot_api::SoldierView* object =
      bot_api::soldier_view(view, seat.vehicle, life.lists.vehicle_view) ? &life.lists.vehicle_view : nullptr;
  const sim::Vec3 p = seat.position;
  if (!life.clock.leave_at) {
    life.clock.fixed_seat = object && object->still;
    std::optional<float> h;
    if (view.sim != nullptr) h = body::terrain_height(view.sim->level, p.x, p.z);
    const float water = view.sim ? static_cast<float>(view.sim->level.world.water_level) : 0.0f;
    life.shore.on_water = static_cast<uint8_t>(seat.kind) >= static_cast<uint8_t>(VehicleKind::Ship) && h &&
                          *h < water - 0.5f;
    life.clock.boarded_at = t;
    life.clock.leave_at = t + leave_delay(life, seat);
  }
  const bool flying = craft::flies(seat.kind);
  if (object && object->health < 0.35f && flying && p.y - ground_at(view, p.x, p.z) > 40.0f) {
    leave(life, out);
    return;
  }
  if (life.leave_vehicle) {
    leave(life, out);
    return;
  }
  const bool tipped = !flying && seat.rotation[4] < 0.25f;
  const bool wrecked = !flying && object && object->health < 0.2f;
  bool go = tipped || wrecked;
  if (!flying && seat.seat == 0 && !life.clock.fixed_seat && !life.shore.on_water) {
    walker::WalkerState& w = life.walker;
    if (std::hypot(p.x - w.anchor[0], p.z - w.anchor[1]) > 3.0f) {
      w.anchor = {p.x, p.z};
      w.anchor_at = t;
    }
    if (t - w.anchor_at > 25.0) go = go || t > w.wake_at;
  }
  if (go || sapper::leave_check(life.sapper, view, seat)) {
    leave(life, out);
    return;
  }
  if (flying_and_seats(life, view, seat, object, players, out)) return;
  weapons_of(life, view, seat, range, players, out);
  if (t >= *life.clock.leave_at && !life.combat.has_target) {
    if (life.clock.fixed_seat && t - life.marks.goal_chosen_at > 10.0) add_row(life.vehicle.leave_alone, seat.vehicle.value);
    leave(life, out);
    return;
  }
  if (life.shore.on_water) {
    const ShoreAnswer r = shore_check(life.shore, view, seat, object, out, life.vehicle.leave_alone);
    if (r == ShoreAnswer::Leave) {
      leave(life, out);
      return;
    }
    if (r == ShoreAnswer::PassengerDone) return;
    const FlagGoal goal = flag_goal(life, view);
    if (goal.kind == GoalKind::None || r == ShoreAnswer::Done) return;
    boat_steer(view, seat, out, {goal.point.x, goal.point.z}, life.walker);
    return;
  }
  if (seat.seat != 0 || life.clock.fixed_seat) return;
  if (t < life.stay_until) {
    out.push_back({INPUT_THROTTLE, 0.0f});
    return;
  }
  const FlagGoal goal = flag_goal(life, view);
  if (goal.kind == GoalKind::None || !life.world) return;
  const driver::DriveParts parts{.random = life.rng, .tuning = life.vehicle_tuning, .world = *life.world,
                                 .way = life.walker.way, .walk = life.walk};
  driver::Objective objective{.kind = static_cast<uint8_t>(goal.kind), .point = {goal.point.x, goal.point.z},
                              .radius = goal.radius};
  // A sapper on his way to his mine spots drives to the first of them, where the vehicle stop lets him out once he
  // slows within 70 m. The flag he mines for lies 40 to 85 m beyond them, on the enemy's side: a vehicle that
  // stopped at that flag would keep him in it until his mines' time ran out.
  if (life.sapper.phase == sapper::Phase::LayMines && !life.sapper.data.spots.empty()) {
    objective = driver::Objective{.kind = DRIVE_TO_POINT, .point = life.sapper.data.spots.front(), .radius = 0};
  }
  driver::drive(life.vehicle, view, seat, out, parts, life.combat.has_target, objective);
}

}  // namespace life
