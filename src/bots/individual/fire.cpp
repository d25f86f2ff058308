// The firing decisions. Every path of the firing decision writes its reason before it ends; the trigger may
// replace it with "pause", "cycle" or "no_class". Kit entries are searched in kit order, the first match counting;
// an entry beyond the ammunition list has no rounds.
#include "bots/individual/fire.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"

namespace life {
namespace {

using weapons::ItemClass;

void press(std::vector<sim::ControlInput>& out, uint64_t input) { out.push_back({.input = input, .value = 1.0f}); }

// Only records the wish; choose_item or weapon_upkeep presses the slot's key on later ticks until
// it runs out. The burst ends here because its count follows the magazine of the weapon being put
// away.
void request_slot(FireState& state, const sim::BotView& view, uint64_t slot) {
  state.request = SlotRequest{.slot = slot, .until = view.time + REQUEST_S};
  state.burst_left = 0;
}

// The rounds of kit entry i: magazine and all; none beyond the ammunition list.
std::optional<sim::AmmoSummary> ammo_of(const sim::BotView& view, size_t i) {
  if (i >= view.ammo.size()) return std::nullopt;
  return view.ammo[i];
}

std::optional<size_t> first_of_slot(const sim::BotView& view, uint64_t slot) {
  for (size_t i = 0; i < view.weapons.size(); ++i) {
    if (view.weapons[i].item_index == slot) return i;
  }
  return std::nullopt;
}

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The changing test of the firing decision: a wanted slot that the kit has and the hand does not hold.
bool wants_other_slot(const FireState& state, const sim::BotView& view) {
  // A wanted slot the kit lacks must not count as changing, or the firing decision would wait for
  // it without end. An unknown held weapon counts as a different slot.
  if (!state.wanted_slot || !first_of_slot(view, *state.wanted_slot)) return false;
  const std::optional<uint64_t> held = held_slot(view);
  return !held || *held != *state.wanted_slot;
}

float share_of_range(float distance, float range) {
  // A range under 1 is taken as 1, which avoids a division by zero. The argument order turns a NaN
  // distance into 0. Example: 75 m of 150 m gives 0.5.
  return std::min(1.0f, std::max(0.0f, distance / std::max(range, 1.0f)));
}

float alert_factor(const FireState& state, const sim::BotView& view) {
  return view.time < state.alert_until ? static_cast<float>(HIT_PAUSE_FACTOR) : 1.0f;
}

float log_normal_f(RandomStream& random, double spread) { return static_cast<float>(random.log_normal(spread)); }

// The larger of the two, the floor winning over a delay that is not a number.
float at_least(float value, float floor) { return value >= floor ? value : floor; }

}  // namespace

std::optional<uint64_t> held_slot(const sim::BotView& view) {
  if (!view.weapon_name) return std::nullopt;
  for (const sim::WeaponSummary& w : view.weapons) {
    if (w.name == *view.weapon_name) return w.item_index;
  }
  return std::nullopt;
}

// Falls back to the main slot even when the kit has neither weapon, so callers always get a slot
// to request.
uint64_t main_slot(const sim::BotView& view) {
  if (first_of_slot(view, SLOT_MAIN)) return SLOT_MAIN;
  if (first_of_slot(view, SLOT_PISTOL)) return SLOT_PISTOL;
  return SLOT_MAIN;
}

// Runs before the target choice and the trigger, so a hit counts in the same tick. The minimum
// only brings the reaction and the next shot forward to now and never delays them. A gain in
// health just moves the reference.
void note_health(FireState& state, float& last_health, const sim::BotView& view) {
  if (last_health - view.health > 0.001f) {
    state.alert_until = view.time + ALERT_S;
    state.react_until = std::min(state.react_until, view.time);
    state.next_shot = std::min(state.next_shot, view.time);
  }
  last_health = view.health;
}

void redraw_aim_offset(FireState& state, RandomStream& random) {
  // Yaw is drawn before pitch; changing the order or the number of draws shifts all later
  // decisions taken from this stream.
  const double yaw = random.normal();
  const double pitch = random.normal();
  state.aim_offset = {static_cast<float>(state.aim_spread * yaw), static_cast<float>(state.aim_spread * pitch)};
}

// The delay in seconds that a weapon class needs between shots whatever the distance. Classes with
// 0 make no draw, so they leave the random stream untouched.
float shot_delay_floor(ItemClass held, RandomStream& random) {
  switch (held) {
    case ItemClass::FireOnce: return at_least(4.8f * log_normal_f(random, 0.35), 2.9f);
    case ItemClass::Launcher: return at_least(8.0f * log_normal_f(random, 0.25), 6.7f);
    case ItemClass::Pistol: return at_least(1.2f * log_normal_f(random, 0.4), 0.4f);
    case ItemClass::Repeating:
    case ItemClass::Grenade:
    case ItemClass::Gear: return 0.0f;
  }
  return 0.0f;
}

// The delay of a careful shooter grows with distance: before the random factor a fire-once weapon
// takes 1.4 s at no distance, 1.8 s at half range and 2.2 s at full range. The other classes
// ignore the distance.
float aimed_shot_delay(ItemClass held, float distance, float range, RandomStream& random) {
  const float l = share_of_range(distance, range);
  switch (held) {
    case ItemClass::FireOnce: return at_least((0.8f * l + 1.4f) * log_normal_f(random, 0.25), 1.1f);
    case ItemClass::Pistol: return at_least((0.4f * l + 0.4f) * log_normal_f(random, 0.3), 0.3f);
    case ItemClass::Repeating:
    case ItemClass::Launcher:
    case ItemClass::Grenade:
    case ItemClass::Gear: return shot_delay_floor(held, random);
  }
  return shot_delay_floor(held, random);
}

// The first matching case wins, and a call takes at most one step: it presses one key or records
// one request. The order is a running request, a grenade or gear in hand, the return from the
// pistol, an empty magazine, the wanted slot, the pistol wish and last a grenade throw. A request
// recorded here is first pressed on the next tick.
void choose_item(FireState& state, const sim::BotView& view, RandomStream& random, std::vector<sim::ControlInput>& out,
                 ItemClass held, float distance) {
  const double now = view.time;
  if (state.request) {
    if (now < state.request->until) {
      press(out, INPUT_SLOT_BASE + state.request->slot);
      return;
    }
    state.request.reset();
  }
  const bool friend_held = state.reason_held && state.held_reason == reason::FRIEND;
  if (held == ItemClass::Grenade) {
    // The grenade is put away once its release time is over, when none are left, or, for a trained
    // bot, when a team-mate stands in the line of fire.
    const double release = state.grenade_release + (state.grenade_delay ? GRENADE_DELAY_S : 0.0);
    if (now >= release || (view.rounds == 0 && view.spare_rounds == 0) || (state.trained && friend_held)) {
      request_slot(state, view, main_slot(view));
    }
    return;
  }
  if (held == ItemClass::Gear) {
    const std::string_view name = view.weapon_name.value_or(std::string_view());
    // Ending up with gear other than the two packs sets the flag that rules out further grenade
    // requests below.
    if (!equal_ascii_nocase(name, "medpack") && !equal_ascii_nocase(name, "repairpack")) state.no_grenades = true;
    request_slot(state, view, main_slot(view));
    return;
  }
  if (held == ItemClass::Pistol && state.pistol_fallback) {
    if (const std::optional<size_t> main = first_of_slot(view, SLOT_MAIN)) {
      const std::optional<sim::AmmoSummary> a = ammo_of(view, *main);
      // Close to the target the main weapon must have a loaded magazine: with 0 in it and 60 spare
      // the bot keeps the pistol, while from PISTOL_CLOSE_M on it changes and can reload. The
      // widening keeps the sum from wrapping.
      if (a && uint64_t(a->in_magazine) + a->spare > 0 && (distance >= PISTOL_CLOSE_M || a->in_magazine != 0)) {
        request_slot(state, view, SLOT_MAIN);
        return;
      }
    }
  }
  if (view.rounds == 0) {
    const std::optional<size_t> pistol = first_of_slot(view, SLOT_PISTOL);
    // Near the target, drawing a loaded pistol comes before reloading the weapon in hand.
    if (held != ItemClass::Pistol && state.pistol_fallback && view.spare_rounds > 0 && distance < PISTOL_CLOSE_M &&
        pistol) {
      const std::optional<sim::AmmoSummary> a = ammo_of(view, *pistol);
      if (a && a->in_magazine > 0) {
        request_slot(state, view, SLOT_PISTOL);
        return;
      }
    }
    if (view.spare_rounds > 0) {
      press(out, INPUT_RELOAD);
      return;
    }
    if (held == ItemClass::Pistol) return;
    // The weapon has no rounds at all. With the pistol fallback on, the bot does not draw the
    // pistol for a target beyond PISTOL_FAR_M.
    if (pistol && !(state.pistol_fallback && distance > PISTOL_FAR_M)) request_slot(state, view, SLOT_PISTOL);
    return;
  }
  if (wants_other_slot(state, view)) {
    request_slot(state, view, *state.wanted_slot);
    return;
  }
  if (held != ItemClass::Pistol && !state.pistol_fallback && state.pistol_wish) {
    // The wish is used up by one request; left set, it would ask for the pistol again after each
    // return to the main weapon.
    state.pistol_wish = false;
    request_slot(state, view, SLOT_PISTOL);
    return;
  }
  const bool armour_target = state.has_target && std::find(state.grenade_only_rows.begin(),
                                                           state.grenade_only_rows.end(),
                                                           state.target_row) != state.grenade_only_rows.end();
  const float low = armour_target ? GRENADE_ARMOUR_MIN_M : state.trained ? GRENADE_TRAINED_MIN_M : GRENADE_MIN_M;
  // Written as a negated comparison, so a NaN distance also rules out the throw.
  if (state.no_grenades || !(distance < GRENADE_MAX_M) || distance < low || state.burst_left != 0 ||
      now < state.next_shot || now < state.react_until || (state.trained && friend_held)) {
    return;
  }
  // The draw is made only on ticks that pass all the tests above, so the chance applies to each
  // such tick rather than to the whole fight.
  if (state.grenade_chance > random.uniform()) {
    request_slot(state, view, SLOT_GRENADE);
    state.grenade_release = now + GRENADE_HOLD_S;
  }
}

void fire_at_target(FireState& state, const sim::BotView& view, RandomStream& random, bool& cycle_toggle,
                    std::vector<sim::ControlInput>& out, ItemClass held, float distance, bool aimed, float range) {
  const double now = view.time;
  // Comes before all the tests, so reloading and weapon changes go on while the bot still reacts,
  // aims or is held back.
  choose_item(state, view, random, out, held, distance);
  const bool changing = wants_other_slot(state, view);
  // Against a target that only grenades can hurt, no other weapon fires. choose_item has already
  // run, so it can still request the grenade.
  if (held != ItemClass::Grenade && state.has_target &&
      std::find(state.grenade_only_rows.begin(), state.grenade_only_rows.end(), state.target_row) !=
          state.grenade_only_rows.end()) {
    state.reason = now < state.react_until ? reason::REACTION : reason::ARMOUR;
    return;
  }
  if (now < state.react_until) {
    state.reason = reason::REACTION;
    return;
  }
  if (!aimed) {
    state.reason = reason::AIM;
    return;
  }
  if (state.reason_held) {
    state.reason = state.held_reason;
    return;
  }
  // Read after choose_item, so a request made in this very tick already keeps the trigger still.
  const bool requesting = state.request && now < state.request->until;
  state.reason = changing                  ? reason::CHANGING
                 : held == ItemClass::Grenade ? reason::GRENADE
                 : requesting              ? reason::REQUESTING
                 : view.rounds > 0         ? reason::TRIGGER
                                           : reason::EMPTY;
  if (changing) return;
  if (held == ItemClass::Grenade) {
    // Fire is pressed only in the last GRENADE_WINDOW_S before the release time and let go at that
    // time. From then on choose_item may put the grenade slot away.
    if (state.grenade_release - GRENADE_WINDOW_S <= now && now < state.grenade_release) press(out, INPUT_FIRE);
    return;
  }
  if (requesting || view.rounds == 0) return;
  suppress_fire(state, view, random, cycle_toggle, out, held, distance, range);
}

void suppress_fire(FireState& state, const sim::BotView& view, RandomStream& random, bool& cycle_toggle,
                   std::vector<sim::ControlInput>& out, ItemClass held, float distance, float range) {
  const double now = view.time;
  const float f = alert_factor(state, view);
  const float l = share_of_range(distance, range);
  if (held == ItemClass::Repeating && state.burst_left != 0) {
    // Rounds fired are read from the drop in the magazine since the last tick: from 28 to 25 with
    // 5 left in the burst leaves 2. Signed arithmetic makes a reload come out negative, which
    // leaves the burst as it is.
    const int64_t fired = int64_t(state.burst_rounds) - int64_t(view.rounds);
    if (fired > 0) {
      state.burst_left -= static_cast<uint32_t>(std::min<int64_t>(fired, state.burst_left));
      if (state.burst_left == 0) {
        // At half range and without a recent hit, the pause before the random factor is 1 s times
        // pause_scale for a careful bot and 2.25 s for any other.
        float pause = state.careful ? (1.5f * l + 0.25f) * f * state.pause_scale : (2.5f * l + 1.0f) * f;
        pause *= log_normal_f(random, 0.5);
        state.next_shot = now + pause;
        redraw_aim_offset(state, random);
        state.burst_rounds = view.rounds;
        state.reason = reason::PAUSE;
        return;
      }
    }
    state.burst_rounds = view.rounds;
    press(out, INPUT_FIRE);
    return;
  }
  // Sets the magazine count that the next burst is measured from, also while the pause still runs.
  state.burst_rounds = view.rounds;
  if (now < state.next_shot) {
    state.reason = reason::PAUSE;
    return;
  }
  switch (held) {
    case ItemClass::FireOnce:
    case ItemClass::Launcher:
    case ItemClass::Pistol: {
      // These weapons fire once per press, so the toggle alternates: one call presses the trigger,
      // the next lets it go and draws the delay. Without the call in between, the key would stay
      // down.
      const bool was_set = cycle_toggle;
      cycle_toggle = !cycle_toggle;
      if (!was_set) {
        press(out, INPUT_FIRE);
        return;
      }
      state.reason = reason::CYCLE;
      float delay = 0;
      if (state.careful && held != ItemClass::Launcher) {
        delay = aimed_shot_delay(held, distance, range, random);
      } else {
        const float spread = 0.5f * (2.5f * l + 1.0f) * f * log_normal_f(random, 0.5);
        // The distance pause cannot undercut the weapon's own delay. A launcher always comes
        // through here, and its delay of at least 6.7 s usually decides.
        delay = at_least(spread, shot_delay_floor(held, random));
      }
      state.next_shot = now + delay;
      redraw_aim_offset(state, random);
      return;
    }
    case ItemClass::Grenade:
    case ItemClass::Gear: state.reason = reason::NO_CLASS; return;
    case ItemClass::Repeating: break;
  }
  // A careful bot fires longer bursts close up: with burst_scale 1 the mean is 8.8 at no distance
  // and 2.8 at full range.
  const float mean = state.careful ? (1.0f - l) * 6.0f * state.burst_scale + 2.8f : 2.8f;
  const uint32_t cap = state.careful ? 19 : 11;
  const float u = random.uniform();
  // Turns a uniform draw into an exponential one: u = 0.5 with a mean of 2.8 gives about 1.94. The
  // lower bound keeps the logarithm finite when u reaches 1.
  const float n = -mean * std::log(std::max(1.0f - u, 0.000001f));
  // The added round makes each burst at least 1 long, since 0 means no burst is running. The
  // longest is 20 rounds for a careful bot and 12 for any other.
  state.burst_left = std::min(base::saturate_cast<uint32_t>(n), cap) + 1;
  press(out, INPUT_FIRE);
}

void vehicle_fire(FireState& state, const sim::BotView& view, RandomStream& random,
                  std::vector<sim::ControlInput>& out, bool aimed, bool blocked, float range, bool fire,
                  bool alt_fire) {
  const double now = view.time;
  if (!aimed || blocked || now < state.react_until) return;
  // The vehicle's weapons fire in half-second pulses that start at next_shot. The first tick past
  // a pulse draws the next start and fires nothing. A bot that is not aimed, is blocked or still
  // reacts returns above and leaves this timing alone.
  if (state.next_shot <= now && now < state.next_shot + 0.5) {
    if (fire) press(out, INPUT_FIRE);
    if (alt_fire) press(out, INPUT_ALT_FIRE);
    return;
  }
  if (now < state.next_shot + 0.5) return;
  const float s = share_of_range(state.has_target ? state.target_distance : 0.0f, range);
  // At half range the wait is 2.25 s times the random factor, counted from this tick and not from
  // the end of the pulse.
  state.next_shot = now + log_normal_f(random, 0.5) * (2.5f * s + 1.0f);
  redraw_aim_offset(state, random);
}

void weapon_upkeep(FireState& state, const sim::BotView& view, std::vector<sim::ControlInput>& out, ItemClass held) {
  // Without a target the burst and the held reason are dropped, so neither carries over into the
  // next fight.
  state.burst_left = 0;
  state.reason_held = false;
  if (view.rounds == 0 && view.spare_rounds > 0) {
    bool keep_pistol = false;
    if (held == ItemClass::Pistol && state.pistol_fallback) {
      if (const std::optional<size_t> main = first_of_slot(view, SLOT_MAIN)) {
        const std::optional<sim::AmmoSummary> a = ammo_of(view, *main);
        // An empty pistol is not reloaded while the main weapon still has rounds, because the step
        // below changes back to that weapon anyway.
        keep_pistol = a && uint64_t(a->in_magazine) + a->spare > 0;
      }
    }
    if (!keep_pistol) press(out, INPUT_RELOAD);
  }
  if (held == ItemClass::Pistol || held == ItemClass::Grenade || held == ItemClass::Gear) {
    // From a grenade or a pack the bot goes back to the pistol when its kit has no main weapon.
    const uint64_t slot = held == ItemClass::Pistol ? SLOT_MAIN : main_slot(view);
    // The slot key is pressed only during one second in four, for example throughout second 8 but
    // not in seconds 9 to 11.
    const int64_t second = base::saturate_cast<int64_t>(view.time);
    if (second % 4 == 0) press(out, INPUT_SLOT_BASE + slot);
  }
  // A request left over from a fight is still carried out here until it runs out.
  if (state.request) {
    if (view.time < state.request->until) {
      press(out, INPUT_SLOT_BASE + state.request->slot);
    } else {
      state.request.reset();
    }
  }
}

}  // namespace life
