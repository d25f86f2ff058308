// The weapon keys of a soldier. A medic's or engineer's fire key asks the tick for healing or repairing instead of
// firing while the kit has charge; an explosive pack's alternate fire hands over to the detonator.
#include "weapons/anim/soldier_weapon_keys.h"

#include <array>
#include <cmath>

#include "base/unicode.h"
#include "physics/anim/soldier_common.h"
#include "physics/anim/soldier_motion.h"
#include "weapons/soldier/firing.h"
#include "weapons/soldier/weapons.h"

namespace anim {
namespace {

using namespace detail;

inline constexpr uint64_t INPUT_RELOAD = 24;
inline constexpr uint64_t INPUT_ITEM_FIRST = 14;  // c_PIMenuSelect1 ... c_PIMenuSelect9 are 14 to 22
inline constexpr uint64_t INPUT_ITEM_LAST = 22;
// One tick queues at most one fire, one alternate fire, one reload and nine item keys, twelve in
// all. `fire_reload_tick` writes without a bounds check, so a further key needs a larger number
// here.
inline constexpr size_t MAX_KEY_EVENTS = 12;

bool named(const sim::SoldierAnim& s, std::string_view name) {
  return s.active_weapon && base::ascii_iequals(s.active_weapon->tmpl->name, name);
}

// A medical or repair kit works while its charge is above its reload time, taken to the nearest whole number.
bool charged(const firearms::WeaponState& w) {
  // A kit without magazines counts as empty.
  const int32_t charge = w.magazines.empty() ? 0 : w.magazines[0];
  return static_cast<double>(charge) > std::nearbyint(static_cast<double>(w.tmpl->reload_time));
}

// Codes 10 to 17 select items 1 to 8. Code 18 never selects an item: it opens the parachute, and
// only from the falling state, without asking about recoil or the weapon's timing.
void item_key(sim::SoldierAnim& s, uint32_t code) {
  if (code == CODE_PARACHUTE) {
    if (lower_is(s, "Lb_ParachuteFall")) set_parachute(s, true);
    return;
  }
  if (code < CODE_ITEM_FIRST || code > CODE_PARACHUTE) return;
  if (s.recoil_count > 0) return;
  if (s.active_weapon && !may_change(*s.active_weapon)) return;
  soldier::switch_weapon(s, static_cast<int32_t>(code - 9));
}

bool lying(const sim::SoldierAnim& s) { return (lower_flags(s) & ASM_LYING) != 0; }

}  // namespace

// A limit of -1 means none is set, and the interval timer must then have run out. Otherwise the
// change is allowed a little earlier: at a rate of fire of 2 and a limit of 0.2, from 1/2 - 0.2 =
// 0.3 downwards.
bool may_change(const firearms::WeaponState& w) {
  const float limit = w.tmpl->time_to_not_allow_change;
  if (limit != -1.0f) return w.interval_timer <= 1.0f / w.tmpl->rate_of_fire - limit;
  return w.interval_timer <= 0;
}

// Each event looks at the active weapon afresh, since an earlier one in the same list may have
// changed it.
void fire_reload(sim::SoldierAnim& soldier, std::span<const firearms::WeaponEvent> events, sim::BodyState& body,
                 float gravity, bool flag) {
  sim::SoldierAnim& s = soldier;
  for (firearms::WeaponEvent e : events) {
    uint32_t kind = static_cast<uint32_t>(e.kind);
    uint32_t code = e.code;
    if (kind == EVENT_KEY && (code == firearms::CODE_FIRE || code == firearms::CODE_ALT_FIRE)) {
      if (!s.active_weapon) continue;
      if (code == firearms::CODE_FIRE) {
        // The request does not replace the key, which still goes to the weapon below.
        if (named(s, "detonator") && may_fire(*s.active_weapon)) s.detonating = true;
      } else if (named(s, "expPack") && may_fire(*s.active_weapon)) {
        soldier::switch_weapon(s, soldier::DETONATOR_ITEM);
        // The key is used up by the switch; going on would put it to the weapon now in hand.
        continue;
      }
      // The weapon's answer takes the place of the key, so the switch below acts on the answer.
      const firearms::WeaponEvent answer = firearms::handle_input(*s.active_weapon, code, flag);
      kind = static_cast<uint32_t>(answer.kind);
      code = answer.code;
    }
    switch (kind) {
      case EVENT_SHOT:
        if (s.active_weapon) soldier::fire_action(s, body, gravity);
        break;
      case EVENT_RELOAD: {
        if (!s.active_weapon) break;
        const bool idle = !(s.active_weapon->reload_timer > 0);
        (void)firearms::handle_input(*s.active_weapon, firearms::CODE_RELOAD, flag);
        // The animation starts only when this event set the reload timer going, so pressing the
        // key during a reload does not restart it.
        if (idle && s.active_weapon && s.active_weapon->reload_timer > 0) {
          go(s, s.upper, lying(s) ? "Ub_LieReload" : "Ub_StandReload");
        }
        break;
      }
      case EVENT_KEY: item_key(s, code); break;
      case EVENT_FIRED: go(s, s.upper, lying(s) ? "Ub_LieFire" : "Ub_Fire"); break;
      case EVENT_SELECT_USABLE: soldier::select_usable(s); break;
      default: break;
    }
  }
}

void fire_reload_tick(sim::SoldierAnim& soldier, sim::BodyState& body, float gravity) {
  sim::SoldierAnim& s = soldier;
  // Cleared even for a soldier who is not controlled, so that no request outlasts its tick.
  s.healing = false;
  s.repairing = false;
  s.detonating = false;
  std::array<firearms::WeaponEvent, MAX_KEY_EVENTS> events{};
  size_t n = 0;
  if (s.controlled) {
    const auto key = [&](uint32_t kind, uint32_t code) {
      events[n++] = firearms::WeaponEvent{.kind = static_cast<firearms::WeaponEventKind>(kind), .code = code};
    };
    if (pressed(s, firearms::INPUT_FIRE)) {
      // `named` is false with empty hands, which keeps `charged` from reading a missing weapon.
      if (named(s, "medpack") && charged(*s.active_weapon)) {
        s.healing = true;
      } else if (named(s, "repairpack") && charged(*s.active_weapon)) {
        s.repairing = true;
      } else {
        key(EVENT_KEY, firearms::CODE_FIRE);
      }
    }
    if (pressed(s, firearms::INPUT_ALT_FIRE)) key(EVENT_KEY, firearms::CODE_ALT_FIRE);
    if (pressed(s, INPUT_RELOAD)) key(EVENT_RELOAD, 0);
    for (uint64_t i = INPUT_ITEM_FIRST; i <= INPUT_ITEM_LAST; ++i) {
      // Input 14 becomes code 10 and so item 1; input 22 becomes 18, the parachute.
      if (pressed(s, i)) key(EVENT_KEY, static_cast<uint32_t>(i - 4));
    }
  }
  fire_reload(s, std::span<const firearms::WeaponEvent>(events.data(), n), body, gravity,
              s.spawned && s.player_controlled);
}

}  // namespace anim
