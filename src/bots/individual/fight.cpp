// The fighting step in the life's order. On foot the aim frame is the soldier's eye frame; seated it is the
// frame of the seat's camera part, and the gun point the seat's position. A target that vanished mid-tick, an
// empty view list or a point that is not a number only leaves the bot without a target.
#include "bots/individual/fight.h"

#include "bots/individual/aim.h"
#include "bots/individual/air_gunner.h"
#include "bots/individual/fire.h"
#include "bots/individual/targets.h"
#include "bots/items/item_class.h"
#include "sim/env_switches.h"

namespace life {
namespace {

inline constexpr uint64_t SEED_MIX = 0xd1b54a32d192ed03;  // spreads the players' streams apart

bool fight_on_foot(Fighter& f, const sim::BotView& view, std::span<const sim::PlayerView> views,
                   std::vector<sim::ControlInput>& out) {
  FireState& s = f.state;
  enemy_candidates(s, view, view.eye, views, s.lists.enemies);
  if (s.field_of_view) {
    filter_candidates(s.lists.enemies, view,
                      s.has_target ? std::optional<sim::PlayerRow>(s.target_row) : std::nullopt, view.eye);
  }
  choose_target(s, view, f.random, view.eye, f.range, s.lists.enemies);
  const weapons::ItemClass held =
      weapons::item_class(view.weapon_name.value_or(std::string_view()),
                          view.fire_once ? weapons::ItemClass::FireOnce : weapons::ItemClass::Repeating);
  if (!s.has_target) {
    weapon_upkeep(s, view, out, held);
    return false;
  }
  const bool aimed = aim_at(s, out, view.axes, view.eye, s.target_point, FOOT_MAX_TURN, FOOT_PITCH_TOLERANCE);
  fire_check(s, view, aimed, s.target_point, views);
  fire_at_target(s, view, f.random, f.cycle_toggle, out, held, s.target_distance, aimed, f.range);
  return true;
}

bool fight_seated(Fighter& f, const sim::BotView& view, std::span<const sim::PlayerView> views,
                  std::vector<sim::ControlInput>& out) {
  FireState& s = f.state;
  const sim::SeatView& seat = *view.seat;
  const bool gunner_seat = seat.seat != 0 && craft::flies(seat.kind);
  if (!gunner_seat) {
    s.gunner_track.tag = GunnerTag::Off;
  } else if (s.gunner_track.tag == GunnerTag::Off) {
    s.gunner_track.tag = GunnerTag::Idle;
  }
  const sim::Vec3 gun = seat.seat_position;
  choose_target(s, view, f.random, gun, f.range, views);
  if (!s.has_target) return false;
  sim::Vec3 aim_point = s.target_point;
  bool fire = true;
  bool alt_fire = true;
  if (gunner_seat) {
    const AirAim air = air_target(s.gunner_track, view, seat, views, s, f.vehicle_scratch);
    if (air.secondary == Secondary::NoTarget) {
      fire = alt_fire = false;
    } else {
      aim_point = air.point;
      fire = air.fire_primary;
      alt_fire = air.secondary == Secondary::Fire;
    }
  }
  const bool aimed = aim_at(s, out, seat.seat_rotation, gun, aim_point, SEAT_MAX_TURN, SEAT_PITCH_TOLERANCE);
  friend_points_off_board(views, view, s.lists.mates);
  // An air gunner's lead point lies off his target, in the open sky; the hull test is for the target's own point.
  const bool blocked =
      friend_in_line(gun, aim_point, s.lists.mates) || (!gunner_seat && hull_between(view, gun, aim_point, s));
  vehicle_fire(s, view, f.random, out, aimed, blocked, f.range, fire, alt_fire);
  return true;
}

}  // namespace

Fighter new_fighter(uint64_t seed, sim::PlayerRow player) {
  Fighter f;
  f.random.state = seed ^ (player.value * SEED_MIX);
  f.state.armour_filter = true;
  if (sim::env_switches().fire_trace) {
    f.recorder = std::make_unique<fire_trace::FireRecorder>(seed, player.value);
  }
  return f;
}

bool fight(Fighter& fighter, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  if (view.sim == nullptr) return false;
  note_health(fighter.state, fighter.last_health, view);
  const std::vector<sim::PlayerView>& views = bot_api::player_views(view);
  return view.seat ? fight_seated(fighter, view, views, out) : fight_on_foot(fighter, view, views, out);
}

void observe(Fighter& fighter, const sim::BotView& view, std::string_view label,
             const std::vector<sim::ControlInput>& out) {
  if (!fighter.recorder) return;
  fire_trace::decide_fire(*fighter.recorder, view, "bots", fighter.state, label, fighter.range, out);
}

}  // namespace life
