// The weapon state's operations: the tick, input events, fire attempts, reloads and refills. A shot's
// round is taken when its fire interval or a reload ends, never in the fire attempt itself.
#include "sim/firearms/weapon_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "sim/firearms/random.h"

namespace firearms {
namespace {

// Runs a weapon as a set of timers that tick counts down and input events start. handle_input
// turns a key code into a fire attempt, zoom, eject or reload; try_fire only starts the interval,
// and consume_round later takes the round from the front magazine, which is the loaded one.
// round_settled tells whether the last shot's round has been taken, so that a reload can take it
// first. A magazine holding −1 never runs down, and with mag_type 1 the magazine is a charge that
// tick refills.
int32_t clamp_i32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool has_magazine(const WeaponState& s) { return !s.magazines.empty(); }
int32_t loaded_rounds(const WeaponState& s) { return s.magazines.empty() ? 0 : s.magazines.front(); }

// rounds_left counts down by one; when it was already at 1 or below the weapon is out, which may doom its vehicle.
void count_down_rounds_left(WeaponState& s) {
  if (s.rounds_left - 1 > 0) {
    s.rounds_left -= 1;
  } else {
    s.rounds_left = 0;
    if (s.tmpl->destroy_vehicle_when_empty) s.destroy_vehicle = true;
  }
}

// For these weapons heat is the charge of the coming shot. A fire press during the interval sets
// it to 1, and without this reset heat_step would release that charge once the interval is over.
void empty_charge(WeaponState& s) {
  if (s.tmpl->velocity_from_heat) {
    s.heat = 0;
    s.trigger = false;
  }
}

void end_reload(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  // The outstanding round must come off the old magazine before the swap, or the new one would pay
  // for it. consume_round also ends the interval, so tick does not take the round a second time.
  if (!s.round_settled) {
    s.round_settled = true;
    consume_round(s);
  }
  if (t.mag_type == 1) return;
  if (t.mag_count == -1) {
    if (has_magazine(s)) s.magazines.front() = t.mag_size;
  } else if (s.magazines.size() >= 2) {
    // The front magazine is dropped with whatever rounds it still holds; a last magazine without a
    // spare stays as it is.
    s.magazines.erase(s.magazines.begin());
  }
  s.loaded = loaded_rounds(s) > 0;
}

void reload_code(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  if (s.reload_timer > 0 || s.eject_timer > 0 || s.interval_timer > 0) return;
  // A reload helps when the magazine is not full and there is a spare or an endless supply.
  // Failing that, an unsettled round still asks for one, because end_reload settles it.
  bool useful = has_magazine(s) ? s.magazines.front() != t.mag_size && (s.magazines.size() > 1 || t.mag_count == -1)
                                : t.mag_size != 0 && t.mag_count == -1;
  int32_t total = total_rounds(s);
  if (useful && total != 0) {
    start_reload(s);
  } else if (!s.round_settled) {
    start_reload(s);
  }
}

WeaponEvent fire_code(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  // Noted before the guards, so a refused press still counts as holding the key: tick keeps
  // fire_held while the press time equals the clock, and the first tick without a new press
  // releases it.
  s.fire_press_time = s.clock;
  if (s.fire_held || s.reload_timer > 0 || s.overheat_timer > 0) return {};
  if (t.mag_type == 1 && has_magazine(s) && s.magazines.front() > 0) {
    int64_t left = int64_t{s.magazines.front()} - base::round_even_saturate<int32_t>(t.rate_of_fire);
    s.magazines.front() = clamp_i32(std::max<int64_t>(left, 0));
  }
  if (t.velocity_from_heat) s.heat = 1.0f;
  s.trigger = true;
  if (s.interval_timer > 0 || t.auto_fire) return {};
  // The cast ties try_fire's return numbers to the enum's values, so the two must change together.
  return {.kind = static_cast<WeaponEventKind>(try_fire(s, s.eject_when_empty))};
}

void alt_fire_code(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  s.alt_press_time = s.clock;
  if (s.alt_held) return;
  if (t.velocity_from_heat) {
    s.trigger = true;
    return;
  }
  if (t.zoom_fov < 0) return;
  // Zooming out is tested before the timers, so it works during a reload or overheating while
  // zooming in does not.
  if (s.zoom > 0) {
    s.zoom = -1.0f;
    return;
  }
  if (s.reload_timer > 0 || s.overheat_timer > 0) return;
  if (t.unzoom_between_fire_time == 0 || (t.unzoom_between_fire_time > 0 && s.interval_timer <= 0)) {
    s.zoom = 10000.0f;
  }
}

void heat_step(WeaponState& s, WeaponEvents& events) {
  const FirearmTemplate& t = *s.tmpl;
  if (t.velocity_from_heat) {
    if (s.shot_pending || s.interval_timer > 0 || s.reload_timer > 0) return;
    // Each tick with the trigger set adds charge and clears it; the first tick without it fires.
    // At heat_per_shot 0.1, four ticks of alternate fire give 0.4, and make_shot then uses 0.4 of
    // the velocity.
    if (s.trigger) {
      s.heat = std::min(s.heat + t.heat_per_shot, 1.0f);
      s.trigger = false;
    } else if (s.heat > 0.01f) {
      events.push_back({.kind = static_cast<WeaponEventKind>(try_fire(s, s.eject_when_empty))});
      events.push_back({.kind = WeaponEventKind::ChargeReleased});
    }
    return;
  }
  if (s.interval_timer <= 0 && s.overheat_timer <= 0) s.heat = std::max(s.heat - t.cooling_per_tick, 0.0f);
}

}  // namespace

const char* name(WeaponEventKind kind) {
  switch (kind) {
    case WeaponEventKind::Nothing: return "nothing";
    case WeaponEventKind::Shot: return "shot";
    case WeaponEventKind::Empty: return "empty";
    case WeaponEventKind::InputPassed: return "input passed";
    case WeaponEventKind::ChargeReleased: return "charge released";
    case WeaponEventKind::LastRoundHidden: return "last round hidden";
  }
  return "?";
}



bool rounds_available(const WeaponState& s) {
  return has_magazine(s) && (s.magazines.front() > 0 || s.magazines.front() == -1);
}

void consume_round(WeaponState& s) {
  if (s.tmpl->mag_type != 1 && has_magazine(s) && s.magazines.front() > 0) {
    s.magazines.front() -= 1;
    count_down_rounds_left(s);
  }
  s.interval_timer = 0;
  empty_charge(s);
}

int32_t try_fire(WeaponState& s, bool eject_when_empty) {
  const FirearmTemplate& t = *s.tmpl;
  s.eject_when_empty = eject_when_empty;
  s.trigger = false;
  // A charge weapon is exempt because heat 1 is its full charge. For others the timer is started
  // once, so repeated attempts do not prolong the overheating.
  if (s.heat >= 1.0f && !t.velocity_from_heat) {
    if (s.overheat_timer <= 0) s.overheat_timer = t.overheat_delay;
    return 0;
  }
  // The delay runs only while a shot is pending: the first attempt marks it, tick counts down and
  // calls again, and that second call gets past here and rearms the delay for the next shot.
  if (s.delay_timer > 0) {
    s.shot_pending = true;
    return 0;
  }
  s.delay_timer = t.fire_delay;
  if (t.projectile_missing) return 0;
  int32_t result = 0;
  if (rounds_available(s)) {
    s.interval_timer = 1.0f / t.rate_of_fire;
    float sum = s.fire_deviation + t.fire_dev[1];
    // A cap that is not a number means no cap.
    s.fire_deviation = std::isnan(t.fire_dev[0]) ? sum : std::min(sum, t.fire_dev[0]);
    s.heat_at_shot = s.heat;
    s.heat = t.velocity_from_heat ? 0.0f : s.heat + t.heat_per_shot;
    result = 1;
  } else if (t.auto_reload) {
    result = 2;
  } else {
    return 0;
  }
  s.hide_timer = t.hide_time;
  return result;
}

void start_reload(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  if (t.mag_size == 0 || t.mag_type == 1) return;
  // The caller is not told of a refusal; the reload timer simply stays where it was.
  if (t.reload_empty_only && has_magazine(s) && s.magazines.front() > 0) return;
  s.reload_timer = t.reload_time;
  if (s.zoom > 0 && t.zoom_fov >= 0) s.zoom = -1.0f;
}

WeaponEvent handle_input(WeaponState& s, uint32_t code, bool eject_when_empty) {
  s.eject_when_empty = eject_when_empty;
  if (s.switch_lock) return {};
  switch (code) {
    case CODE_FIRE: return fire_code(s);
    case CODE_ALT_FIRE: alt_fire_code(s); break;
    case CODE_EJECT:
      if (s.eject_timer <= 0 && s.interval_timer <= 0) {
        s.eject_timer = s.tmpl->eject_clip_time;
        s.loaded = false;
      }
      break;
    case CODE_RELOAD: reload_code(s); break;
    default: break;
  }
  return {};
}

WeaponEvents tick(WeaponState& s, float dt) {
  const FirearmTemplate& t = *s.tmpl;
  WeaponEvents events;
  if (t.mag_type == 1 && has_magazine(s)) {
    int64_t charged = int64_t{s.magazines.front()} + base::saturate_cast<int32_t>(t.reload_time);
    s.magazines.front() = clamp_i32(std::min<int64_t>(charged, t.mag_size));
  }
  if (t.fire_once) {
    if (s.clock != s.fire_press_time && s.fire_held && s.zoom > 0 && t.unzoom_between_fire_time > 0 &&
        t.zoom_fov >= 0) {
      s.zoom = -1.0f;
    }
    // This must run before the clock advances below, since presses handled since the last tick
    // carry the present clock value.
    s.fire_held = s.clock == s.fire_press_time;
  }
  if (t.alt_fire_once) s.alt_held = s.clock == s.alt_press_time;
  if (s.reload_timer > 0) {
    s.reload_timer -= dt;
    if (s.reload_timer <= 0) end_reload(s);
  }
  if (s.eject_timer > 0) s.eject_timer = std::max(s.eject_timer - dt, 0.0f);
  if (s.interval_timer > 0) {
    s.interval_timer -= dt;
    if (s.interval_timer <= 0) {
      s.round_settled = true;
      consume_round(s);
    }
  }
  if (s.overheat_timer > 0) s.overheat_timer -= dt;
  s.clock += dt;
  // The loaded flag makes this happen once per emptied magazine, as ejecting clears it and
  // end_reload sets it again when there are rounds.
  if (s.eject_when_empty && s.interval_timer <= 0 && t.eject_clip_time > 0 && s.loaded && s.eject_timer <= 0 &&
      loaded_rounds(s) <= 0) {
    s.eject_when_empty = false;
    if (!s.switch_lock) {
      s.eject_timer = t.eject_clip_time;
      s.loaded = false;
    }
  }
  if (t.auto_reload && s.eject_timer <= 0 && s.reload_timer <= 0 && s.interval_timer <= 0 && has_magazine(s) &&
      s.magazines.front() == 0) {
    events.push_back({.kind = WeaponEventKind::Empty});
  }
  if (s.shot_pending && s.delay_timer > 0) {
    s.delay_timer -= dt;
    if (s.delay_timer <= 0) {
      int32_t fired = try_fire(s, s.eject_when_empty);
      // Cleared after the attempt, so the delay try_fire has just rearmed waits for the next
      // press.
      s.shot_pending = false;
      if (fired == 1) events.push_back({.kind = WeaponEventKind::Shot});
    }
  }
  if (s.hide_timer > 0) {
    s.hide_timer -= dt;
    if (s.hide_timer <= 0) {
      s.hide_timer = 0;
      // The last round of a delayed weapon is taken here, ahead of the interval's end; zeroing the
      // interval keeps tick from taking it again.
      if (t.fire_delay > 0 && loaded_rounds(s) == 1 && has_magazine(s)) {
        s.round_settled = true;
        if (t.mag_type != 1) {
          s.magazines.front() = 0;
          count_down_rounds_left(s);
        }
        s.interval_timer = 0;
        empty_charge(s);
        events.push_back({.kind = WeaponEventKind::LastRoundHidden});
      }
    }
  }
  heat_step(s, events);
  // During the lock handle_input drops presses without noting them, so the held flags have lapsed.
  // Setting them again makes a key held through the switch count as old until it is let go.
  if (s.switch_lock && s.clock - s.switch_lock_time >= SWITCH_LOCK_S) {
    s.switch_lock = false;
    if (t.fire_once) {
      s.fire_held = true;
      s.fire_press_time = s.clock;
    }
    if (t.alt_fire_once) {
      s.alt_held = true;
      s.alt_press_time = s.clock;
    }
  }
  return events;
}

// Returns what did not fit. With several magazines only the spares are filled, never the loaded
// one: size 30, count 3, magazines 12 and 20 and an amount of 25 give 12, 30 and 15, with 0
// returned.
uint32_t refill(WeaponState& s, uint32_t amount) {
  const FirearmTemplate& t = *s.tmpl;
  if (amount == 0 || t.mag_size == 0 || t.mag_size == -1 || t.mag_count <= 0) return amount;
  if (s.magazines.empty()) s.magazines.push_back(0);
  const int64_t size = t.mag_size;
  if (t.mag_count == 1) {
    int64_t now = int64_t{s.magazines.front()} + amount;
    if (now > size) {
      s.magazines.front() = t.mag_size;
      return static_cast<uint32_t>(now - size);
    }
    s.magazines.front() = static_cast<int32_t>(now);
    return 0;
  }
  // The reader caps mag_count, so this never makes more than MAX_MAGAZINES magazines.
  const size_t count = static_cast<size_t>(std::min(t.mag_count, MAX_MAGAZINES));
  int64_t left = amount;
  for (size_t i = 1; i < count; ++i) {
    if (i >= s.magazines.size()) s.magazines.push_back(0);
    if (s.magazines[i] >= t.mag_size) continue;
    int64_t now = int64_t{s.magazines[i]} + left;
    if (now > size) {
      s.magazines[i] = t.mag_size;
      left = now - size;
    } else {
      s.magazines[i] = static_cast<int32_t>(now);
      return 0;
    }
  }
  return static_cast<uint32_t>(left);
}

void select(WeaponState& s) {
  const FirearmTemplate& t = *s.tmpl;
  s.switch_lock = true;
  s.switch_lock_time = s.clock;
  s.delay_timer = t.fire_delay;
  s.shot_pending = false;
  s.hide_timer = 0;
  if (t.fire_once) {
    s.fire_held = true;
    s.fire_press_time = s.clock;
  }
  if (t.alt_fire_once) {
    s.alt_held = true;
    s.alt_press_time = s.clock;
  }
  if (t.velocity_from_heat) s.heat = 0;
  if (t.mag_type == 1 && has_magazine(s)) {
    // Makes up for the ticks missed while holstered, at 30 a second: 2 s with a reload_time of 1
    // adds 60, up to mag_size.
    int64_t charge = base::round_even_saturate<int32_t>(
        static_cast<double>(s.holster_time) * static_cast<double>(t.reload_time) * 30.0);
    s.magazines.front() = clamp_i32(std::min<int64_t>(int64_t{s.magazines.front()} + charge, t.mag_size));
    s.holster_time = 0;
  }
}

void put_away(WeaponState& s) {
  if (s.tmpl->zoom_fov >= 0) s.zoom = -1.0f;
}

}  // namespace firearms
