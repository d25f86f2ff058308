// Firing decisions of one bot: the item choice, the decision to fire at the held target, the trigger with its
// bursts and pauses, the pulses of a vehicle's weapon and the upkeep outside a fight. They press by appending
// control inputs to the tick's list and write their reason into the FireState; draws come from the bot's stream
// in the order each operation names.
#pragma once

#include <vector>

#include "bots/individual/fire_state.h"
#include "bots/individual/random.h"
#include "bots/items/item_class.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr double REQUEST_S = 0.1;            // a slot request is pressed this long
inline constexpr double GRENADE_HOLD_S = 1.5;       // a grenade leaves the hand so long after its request
inline constexpr double GRENADE_WINDOW_S = 0.6;     // fire is pressed during the last part of the hold
inline constexpr double GRENADE_DELAY_S = 0.2;      // the longer hold of `grenade_delay`
inline constexpr float GRENADE_MAX_M = 28.0f;       // no throw at or beyond
inline constexpr float GRENADE_ARMOUR_MIN_M = 8.0f; // the lower limit against a target only grenades hurt
inline constexpr float GRENADE_TRAINED_MIN_M = 15.0f;
inline constexpr float GRENADE_MIN_M = 10.0f;
inline constexpr float PISTOL_CLOSE_M = 5.0f;       // the pistol fallback's close range
inline constexpr float PISTOL_FAR_M = 15.0f;        // beyond this an out-of-rounds rifle keeps its slot (fallback)
inline constexpr double HIT_PAUSE_FACTOR = 0.3;     // pauses and delays while alert
inline constexpr double ALERT_S = 3.0;              // a hit keeps the bot alert so long

// The firing decision at the held target (the state's target distance, this tick's aim answer, the engagement
// range). Writes `reason`; may press fire, reload, slot keys.
void fire_at_target(FireState& state, const sim::BotView& view, RandomStream& random, bool& cycle_toggle,
                    std::vector<sim::ControlInput>& out, weapons::ItemClass held, float distance, bool aimed,
                    float range);
// The item choice that the firing decision starts with.
void choose_item(FireState& state, const sim::BotView& view, RandomStream& random, std::vector<sim::ControlInput>& out,
                 weapons::ItemClass held, float distance);
// The trigger: bursts for repeating weapons, shot and cycle for single shots. Called by the firing decision and,
// with the distance to a remembered point, directly by the life to suppress.
void suppress_fire(FireState& state, const sim::BotView& view, RandomStream& random, bool& cycle_toggle,
                   std::vector<sim::ControlInput>& out, weapons::ItemClass held, float distance, float range);
// The pulses of a vehicle weapon: fire and alt fire as asked while a pulse runs.
void vehicle_fire(FireState& state, const sim::BotView& view, RandomStream& random,
                  std::vector<sim::ControlInput>& out, bool aimed, bool blocked, float range, bool fire,
                  bool alt_fire);
// Outside a fight: ends the burst, reloads an empty magazine, goes back to the main weapon one second in four.
void weapon_upkeep(FireState& state, const sim::BotView& view, std::vector<sim::ControlInput>& out,
                   weapons::ItemClass held);

// The next-shot delay of careful mode, and the floor of every single-shot delay [s].
float aimed_shot_delay(weapons::ItemClass held, float distance, float range, RandomStream& random);
float shot_delay_floor(weapons::ItemClass held, RandomStream& random);

// New aim offsets: four draws, yaw then pitch.
void redraw_aim_offset(FireState& state, RandomStream& random);

// The life's hit test each tick: when the health share dropped by more than 0.001 since the last tick, the bot is
// alert for 3 s and its reaction wait and current pause end now. `last_health` is the life's, updated here.
void note_health(FireState& state, float& last_health, const sim::BotView& view);

// The slot of the held weapon: the first kit entry whose name is the held name; none when unknown.
std::optional<uint64_t> held_slot(const sim::BotView& view);

// The slot a bot goes back to from a grenade, a pack or its pistol: the main weapon's (3) when the kit carries
// one, else the pistol's (2) when it carries that (a medic's or an engineer's kit may have no main weapon, and
// a bot that asked for a slot no item holds would keep the empty grenade or the pack in hand), else 3.
uint64_t main_slot(const sim::BotView& view);

}  // namespace life
