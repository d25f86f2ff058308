// The air gunner's target and lead. The seat's primary gun fires on "c_PIFire", its secondary on "c_PIAltFire";
// a gun counts only with a projectile speed of 30 m/s or more and rounds (or an endless magazine).
#include "bots/individual/air_gunner.h"

#include <cmath>

#include "bots/individual/pilot/intercept.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace life {
namespace {

using sim::Vec3;

// Takes the first part in seat order that counts, not the best one. The result points into the
// seat's part list, so it must not outlive the seat view.
const sim::PartView* first_gun(const sim::SeatView& seat, uint64_t input) {
  for (const sim::PartView& p : seat.parts) {
    if (p.fire_input != input || p.no_velocity || !(p.velocity >= GUNNER_MIN_SPEED)) continue;
    // Summed in 64 bits, so adding two large counts cannot wrap round to an empty gun.
    if (p.endless || uint64_t(p.in_magazine) + p.spare > 0) return &p;
  }
  return nullptr;
}

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }

}  // namespace

AirAim air_target(GunnerTrack& track, const sim::BotView& view, const sim::SeatView& seat,
                  std::span<const sim::PlayerView> views, const FireState& held, bot_api::SoldierView& scratch) {
  const sim::PartView* primary = first_gun(seat, INPUT_FIRE);
  const sim::PartView* secondary = first_gun(seat, INPUT_ALT_FIRE);
  if (!primary && !secondary) return AirAim{};
  const bool primary_only = primary && !secondary;
  const Vec3 g = seat.seat_position;
  const double now = view.time;

  const sim::PlayerView* chosen = nullptr;
  float chosen_d = 0;
  craft::VehicleKind chosen_kind = craft::VehicleKind::Fixed;
  float chosen_radius = 0;
  for (const sim::PlayerView& v : views) {
    if (v.team == view.team || !v.in_vehicle || !v.vehicle_known) continue;
    const float d = length(v.position - g);
    if (!(d < GUNNER_REACH_M)) continue;
    // Equal distances go to the lower player index, so the choice does not depend on the order of
    // the views.
    if (chosen && !(d < chosen_d || (d == chosen_d && v.player < chosen->player))) continue;
    if (!bot_api::soldier_view(view, v.vehicle, scratch) || !craft::flies(scratch.kind)) continue;
    // The sight ray runs last, only for an aircraft that would replace the current choice. Without
    // a simulation nobody is chosen.
    if (view.sim == nullptr || sim::sight_blocked(view.sim->level, g, v.position)) continue;
    chosen = &v;
    chosen_d = d;
    // Copied out because the next candidate refills the scratch view.
    chosen_kind = scratch.kind;
    chosen_radius = scratch.size;
  }

  // Going idle makes the next sighting start a fresh track instead of averaging across the gap.
  if (!chosen) {
    track.tag = GunnerTag::Idle;
    if (!held.has_target) return AirAim{};
    AirAim aim{.point = held.target_point, .fire_primary = primary != nullptr, .secondary = Secondary::Hold};
    if (!primary_only) {
      for (const sim::PlayerView& v : views) {
        if (v.player != held.target_row) continue;
        if (v.vehicle_known && bot_api::soldier_view(view, v.vehicle, scratch) &&
            scratch.size >= GUNNER_FALLBACK_BIG_M) {
          aim.secondary = Secondary::Fire;
        }
        break;
      }
    }
    return aim;
  }

  if (track.tag == GunnerTag::Tracking && track.row == chosen->player) {
    const double dt = now - track.last_time;
    // Also keeps a zero time step away from the division below.
    if (!(dt < GUNNER_SAMPLE_S)) {
      const Vec3 fresh = (chosen->position - track.last_position) * static_cast<float>(1.0 / dt);
      // The first measured velocity is taken whole, since averaging it with the initial zero would
      // halve it. Later ones are blended: 40 m/s followed by 60 gives 50.
      track.velocity = track.first_time == track.last_time ? fresh : (track.velocity + fresh) * 0.5f;
      track.last_position = chosen->position;
      track.last_time = now;
    }
  } else {
    track = GunnerTrack{.tag = GunnerTag::Tracking, .row = chosen->player, .first_time = now,
                        .last_position = chosen->position, .last_time = now, .velocity = {}};
  }

  const sim::PartView& gun = primary ? *primary : *secondary;
  // Carries the last sample forward to now: 0.05 s after it, a craft at 40 m/s is placed 2 m
  // further on.
  const Vec3 p = track.last_position + track.velocity * static_cast<float>(now - track.last_time);
  const pilot::InterceptSolution lead = pilot::intercept(g, seat.velocity, p, track.velocity, gun.velocity, 0.0f);
  // With no intercept the aim falls on the craft itself and the primary holds, while the secondary
  // is still decided below.
  AirAim aim{.point = lead.found ? lead.aim : p, .fire_primary = primary != nullptr && lead.found != 0};
  if (primary_only) {
    aim.secondary = Secondary::Hold;
  } else {
    // A track just started has zero velocity and therefore counts as slow.
    const bool big_or_slow = chosen_kind == craft::VehicleKind::Helicopter ||
                             chosen_kind == craft::VehicleKind::Airship || chosen_radius >= GUNNER_BIG_M ||
                             length(track.velocity) < GUNNER_SLOW;
    aim.secondary = big_or_slow ? Secondary::Fire : Secondary::Hold;
  }
  return aim;
}

}  // namespace life
