// The weapon keys of the soldier step. Key events are built in a fixed array, so a tick's weapon handling holds
// nothing on the heap; the held weapon is looked up afresh for every event, since an item key may switch it.
#include "sim/anim/fire_reload.h"

#include <array>
#include <string>

#include "base/numbers.h"
#include "base/unicode.h"
#include "sim/anim/soldier_motion.h"
#include "sim/skeleton.h"
#include "sim/soldier/firing.h"
#include "sim/soldier/weapons.h"

namespace anim {
namespace {

using firearms::WeaponEvent;
using firearms::WeaponEventKind;

bool pressed(const sim::SoldierAnim& s, uint64_t input) {
  return input < sim::INPUT_SLOTS && ((s.input_mask >> input) & 1u) != 0 && input < s.inputs.size() &&
         s.inputs[input] > 0.5f;
}

bool lying(const sim::SoldierAnim& s) { return (lower_flags(s) & ASM_LYING) != 0; }

bool lower_in(const sim::SoldierAnim& s, std::string_view name) {
  if (!s.machine || !s.lower.state) return false;
  const std::optional<StateIndex> st = find_state(*s.machine, name);
  return st && *st == *s.lower.state;
}

// When the machine has no state of the chosen name, the upper channel keeps what it was playing.
void play_upper(sim::SoldierAnim& s, std::string_view stand, std::string_view lie) {
  if (!s.machine) return;
  if (const std::optional<StateIndex> st = find_state(*s.machine, lying(s) ? lie : stand)) set_state(s.upper, *st);
}

// A medic's or engineer's pack works while its first magazine holds more than its "reloadtime" in rounds.
bool pack_works(const firearms::WeaponState& w) {
  // A pack without magazines counts as holding 0 rounds. With a reload time of 3, a magazine of 4
  // still works and one of 3 does not.
  const int32_t loaded = w.magazines.empty() ? 0 : w.magazines.front();
  return loaded > base::round_even_saturate<int32_t>(w.tmpl->reload_time);
}

// The item keys wait for the held weapon: until "timetonotallowchange" before its fire interval ends, or the whole
// interval when that is not set.
bool may_change_item(const sim::SoldierAnim& s) {
  if (s.recoil_count > 0) return false;
  if (!s.active_weapon) return true;
  const firearms::FirearmTemplate& t = *s.active_weapon->tmpl;
  // At a rate of fire of 2 and a value of 0.2 the limit is 0.5 - 0.2 = 0.3, so a timer of 0.3 lets
  // the item change and 0.4 refuses it. At -1 the timer has to be down to 0.
  const float limit = t.time_to_not_allow_change == -1.0f ? 0.0f : 1.0f / t.rate_of_fire - t.time_to_not_allow_change;
  return s.active_weapon->interval_timer <= limit;
}

void item_key(sim::SoldierAnim& s, uint32_t code) {
  if (code >= CODE_ITEM_FIRST && code <= CODE_ITEM_LAST) {
    // Codes 10 to 17 become items 1 to 8, as 9 is taken off. The parachute key below does not wait
    // for the weapon.
    if (may_change_item(s)) soldier::switch_weapon(s, static_cast<int32_t>(code - (CODE_ITEM_FIRST - 1)));
  } else if (code == CODE_PARACHUTE && lower_in(s, "Lb_ParachuteFall")) {
    set_parachute(s, true);
  }
}

void reload(sim::SoldierAnim& s, bool eject_when_empty) {
  if (!s.active_weapon) return;
  // Comparing the timer before and after the call starts the animation only when this key began
  // the reload, so holding the key does not restart it.
  const float before = s.active_weapon->reload_timer;
  (void)firearms::handle_input(*s.active_weapon, firearms::CODE_RELOAD, eject_when_empty);
  if (before <= 0 && s.active_weapon->reload_timer > 0) play_upper(s, "Ub_StandReload", "Ub_LieReload");
}

}  // namespace

bool may_fire(const firearms::WeaponState& w) {
  if (w.fire_held || w.reload_timer > 0 || w.eject_timer > 0 || w.overheat_timer > 0) return false;
  if (w.interval_timer > 0 && w.interval_timer < 1.0f / w.tmpl->rate_of_fire) return false;
  // A first magazine of -1 passes as loaded, while 0 refuses the shot.
  return w.magazines.empty() || w.magazines.front() > 0 || w.magazines.front() == -1;
}

void fire_reload_tick(sim::SoldierAnim& s, sim::BodyState& body, float gravity) {
  s.healing = false;
  s.repairing = false;
  s.detonating = false;
  // The writes below have no bounds check, so a further key needs a larger MAX_KEY_EVENTS.
  std::array<WeaponEvent, MAX_KEY_EVENTS> events;
  size_t n = 0;
  if (s.controlled) {
    if (pressed(s, INPUT_FIRE)) {
      const firearms::WeaponState* w = s.active_weapon ? &*s.active_weapon : nullptr;
      if (w && base::ascii_iequals(w->tmpl->name, "medpack") && pack_works(*w)) {
        s.healing = true;
      } else if (w && base::ascii_iequals(w->tmpl->name, "repairpack") && pack_works(*w)) {
        s.repairing = true;
      } else {
        events[n++] = {.kind = WeaponEventKind::InputPassed, .code = firearms::CODE_FIRE};
      }
    }
    if (pressed(s, INPUT_ALT_FIRE)) events[n++] = {.kind = WeaponEventKind::InputPassed, .code = firearms::CODE_ALT_FIRE};
    // The reload key uses the same event as a weapon's own report of being empty, so both end in
    // reload().
    if (pressed(s, INPUT_RELOAD)) events[n++] = {.kind = WeaponEventKind::Empty};
    for (uint64_t i = INPUT_MENU_SELECT_1; i <= INPUT_MENU_SELECT_9; ++i) {
      // Inputs 14 to 22 become codes 10 to 18, the range item_key expects.
      if (pressed(s, i)) events[n++] = {.kind = WeaponEventKind::InputPassed, .code = static_cast<uint32_t>(i - 4)};
    }
  }
  fire_reload(s, std::span<const WeaponEvent>(events.data(), n), body, gravity, s.spawned && s.player_controlled);
}

void fire_reload(sim::SoldierAnim& s, std::span<const WeaponEvent> events, sim::BodyState& body, float gravity,
                 bool eject_when_empty) {
  // Each event is taken by value, since a fire key is replaced below by the weapon's answer to it.
  for (WeaponEvent e : events) {
    if (e.kind == WeaponEventKind::InputPassed &&
        (e.code == firearms::CODE_FIRE || e.code == firearms::CODE_ALT_FIRE)) {
      if (!s.active_weapon) continue;
      firearms::WeaponState& w = *s.active_weapon;
      if (e.code == firearms::CODE_FIRE) {
        // The request is decided before the key reaches the weapon, because may_fire reads the
        // held flag and timers that the weapon is handed to work on.
        if (base::ascii_iequals(w.tmpl->name, "detonator") && may_fire(w)) s.detonating = true;
      } else if (base::ascii_iequals(w.tmpl->name, "expPack") && may_fire(w)) {
        // The pack's alternate fire hands over to the detonator.
        soldier::switch_weapon(s, soldier::DETONATOR_ITEM);
        // The key ends here: `w` was bound before the switch and must not be used after it.
        continue;
      }
      e = firearms::handle_input(w, e.code, eject_when_empty);
    }
    switch (e.kind) {
      case WeaponEventKind::Nothing: break;
      case WeaponEventKind::Shot:
        // A caller can pass this event in directly, without the weapon check above, so it is
        // tested again here.
        if (s.active_weapon) soldier::fire_action(s, body, gravity);
        break;
      case WeaponEventKind::Empty: reload(s, eject_when_empty); break;
      case WeaponEventKind::InputPassed: item_key(s, e.code); break;
      case WeaponEventKind::ChargeReleased:
        if (s.active_weapon) play_upper(s, "Ub_Fire", "Ub_LieFire");
        break;
      case WeaponEventKind::LastRoundHidden:
        if (s.active_weapon) soldier::select_usable(s);
        break;
    }
  }
}

void raise_weapon(sim::SoldierAnim& s, std::string_view name) {
  if (name == s.item_name) return;
  // The name is stored before the state is looked up, so an item without a raise state is not
  // tried again on the next call.
  s.item_name.assign(name);
  if (!s.machine) return;
  const uint32_t flags = lower_flags(s);
  // Lying is tested first and wins if both flags are set.
  const std::string_view prefix = (flags & ASM_LYING)       ? "Ub_LieRaiseWeapon"
                                  : (flags & ASM_CROUCHING) ? "Ub_CrouchRaiseWeapon"
                                                            : "Ub_StandRaiseWeapon";
  std::string wanted(prefix);
  wanted += name;
  const std::optional<StateIndex> st = find_state(*s.machine, wanted);
  if (!st) return;
  set_state(s.upper, *st);
  // A step of zero seconds sets up the playback of the new state without moving time on, so the
  // pose below can be taken at once.
  advance(s.upper, *s.machine, 0.0f, "");
  if (!s.skeleton || !s.upper.state || s.upper.loop_mode == LoopMode::None) return;
  // The state is read back from the channel instead of from `st`, since advancing may follow an
  // automatic transition.
  const auto& handles = s.machine->state_animations[static_cast<size_t>(s.upper.state->value)];
  // The first handle is null when slot 0 is only the placeholder before a first-person animation.
  if (handles.empty() || !handles.front()) return;
  skeleton::pose(*s.skeleton, *handles.front(), s.upper.phase, s.upper.blend, s.upper.loop_mode == LoopMode::Looping);
}

}  // namespace anim
