// One weapon in its owner's hands: magazines, the timers of firing, reloading, ejecting, overheating and hiding,
// heat or charge, spread and zoom. Driven by the tick, by input events and by depot refills; each answers with
// what the caller must do next. The template is shared read-only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <memory>
#include <optional>
#include <vector>

#include "sim/firearms/firearm_template.h"
#include "sim/rows.h"

namespace firearms {

// Input codes of handle_input.
inline constexpr uint32_t CODE_FIRE = 6;
inline constexpr uint32_t CODE_ALT_FIRE = 7;
inline constexpr uint32_t CODE_EJECT = 8;
inline constexpr uint32_t CODE_RELOAD = 9;

// Seconds after a selection during which inputs are ignored: the f32 0.09999, not 0.1.
inline constexpr float SWITCH_LOCK_S = 0.09999f;

enum class WeaponEventKind : uint32_t {
  Nothing = 0,
  Shot = 1,          // the caller makes a shot
  Empty = 2,         // the weapon wants a reload (the caller sends the reload code)
  InputPassed = 3,   // only the callers' own: an input code passed on
  ChargeReleased = 4,
  LastRoundHidden = 5,
};
const char* name(WeaponEventKind kind);

struct WeaponEvent {
  WeaponEventKind kind = WeaponEventKind::Nothing;
  uint32_t code = 0;
  friend bool operator==(const WeaponEvent&, const WeaponEvent&) = default;
};

// The answers of one weapon tick, held in place: a tick gives at most a reload call, a delayed shot, a hidden last
// round and a charge's shot with its release, so a steady tick allocates nothing for them.
inline constexpr size_t MAX_TICK_EVENTS = 8;
struct WeaponEvents {
  std::array<WeaponEvent, MAX_TICK_EVENTS> items{};
  size_t count = 0;
  void push_back(WeaponEvent e) {
    if (count < items.size()) items[count++] = e;
  }
  const WeaponEvent* begin() const { return items.data(); }
  const WeaponEvent* end() const { return items.data() + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const WeaponEvent& operator[](size_t i) const { return items[i]; }
  operator std::span<const WeaponEvent>() const { return {items.data(), count}; }
};

struct WeaponState {
  std::optional<sim::ProjectileRef> strike_projectile;  // the projectile of this weapon's last strike
  std::vector<int32_t> magazines;                       // entry 0 in the weapon; −1 never runs out
  bool switch_lock = false;                             // inputs ignored while set
  float switch_lock_time = 0;
  std::shared_ptr<const FirearmTemplate> tmpl;
  uint64_t next_position = 0;                           // next firing position of an asynchronous weapon
  float reload_timer = 0;
  float eject_timer = 0;
  float interval_timer = 0;                             // the fire interval after a shot
  float overheat_timer = 0;
  float deviation = 0;                                  // spread of the next shot
  float fire_deviation = 0;
  float turn_deviation = 0;
  float speed_deviation = 0;
  float misc_deviation = 0;
  int32_t random_state = 0;                             // Lehmer state of the tracer count
  float clock = 0;                                      // seconds since creation
  float holster_time = 0;                               // carried unselected (charge weapons)
  float fire_press_time = -1.0f;
  float delay_timer = 0;
  float heat = 0;                                       // 0 to 1 and more; a charge weapon's charge
  float heat_at_shot = 0;
  float hide_timer = 0;
  int32_t tracer_countdown = 0;                         // projectiles until the next tracer
  float zoom = -1.0f;                                   // −1 not zoomed, 10000 zoomed
  int32_t rounds_left = 0;                              // towards an empty weapon (destroy_vehicle_when_empty)
  float alt_press_time = -1.0f;
  bool round_settled = true;                            // false from a shot until its round is taken
  bool fire_held = false;
  bool shot_pending = false;
  bool trigger = false;
  bool loaded = true;
  bool destroy_vehicle = false;                         // read and cleared by the vehicle step
  bool alt_held = false;
  bool eject_when_empty = false;
};

WeaponState new_weapon(std::shared_ptr<const FirearmTemplate> tmpl);
WeaponEvents tick(WeaponState& state, float dt);
WeaponEvent handle_input(WeaponState& state, uint32_t code, bool eject_when_empty);
// 0 no shot, 1 a shot is to be made now, 2 no rounds and the weapon reloads by itself.
int32_t try_fire(WeaponState& state, bool eject_when_empty);
void start_reload(WeaponState& state);
int32_t total_rounds(const WeaponState& state);
bool rounds_available(const WeaponState& state);
void consume_round(WeaponState& state);
// Puts up to `amount` rounds into the spare magazines; returns what did not fit.
uint32_t refill(WeaponState& state, uint32_t amount);
// The weapon is taken into the hand: the switch lock and the resets of a selection.
void select(WeaponState& state);
// The weapon is put away.
void put_away(WeaponState& state);

}  // namespace firearms
