// One step of the whole game world. The phases run in one fixed order, since later phases read what earlier ones
// wrote in the same step: removal and projectile-end stamps, the bots, the soldier clocks, the advance of time,
// the object step with rest, contacts, collision damage and seats, projectiles, support actions, supply depots,
// object requests, queued damages, the minimum-players gate, the round rules with the players' phase and the
// round result (or the restart countdown), and last the destruction step and the vehicles' upkeep. Rows are never
// removed or moved while a tick runs; the tick runs on the simulation thread and is never re-entered.
#pragma once

#include <cstdint>

#include "sim/sim.h"

namespace sim {

// Advances `sim` by one tick of sim.dt. `step_objects_late` moves the object step from before the rest and
// contact passes to after the seat pass and is handed on to the projectile step; the server passes false.
void tick(Sim& sim, bool step_objects_late = false);

// The phases the tick runs that belong to the tick itself, each in its own file.
void bot_phase(Sim& sim);
void collision_damage(Sim& sim);
// Its three steps: the walk over the contact logs (the damages that need no answer, and the questions in
// `collision_asks`), the damage rules' answers, and the damages applied in the walk's order.
void collision_walk(Sim& sim);
void answer_collisions(Sim& sim);
void apply_collisions(Sim& sim);
void players_phase(Sim& sim);
void apply_queued_damage(Sim& sim);
void minimum_players_gate(Sim& sim);
void spawn_pass(Sim& sim);
void support_actions(Sim& sim);
void object_requests(Sim& sim);
// Whether each soldier's active kit parts may fire this tick: nothing static within 5 m over his body.
void kit_parts_test(Sim& sim);

// A bot's input value as a client's axis arrives: twelve bits over -16..16, rounded to hundredths, for the axes
// (indices 0 to 5); other inputs keep their value.
float quantize_bot_input(uint64_t index, float value);

// The player soldier answerable for a row: a soldier played by a player himself; a vehicle's driver when a player
// drives it, else a player soldier who left it less than 2 s ago.
std::optional<ObjectRow> answerable(const Sim& sim, ObjectRow row);

// Values a soldier's death and spawn use.
inline constexpr float OUT_OF_AREA_GRACE_S = 10.0f;   // seconds outside before the damage starts
inline constexpr float OUT_OF_AREA_DAMAGE_PER_S = 5.0f;
inline constexpr uint8_t CAUSE_OUT_OF_AREA = 8;
inline constexpr float RESPAWN_DELAY_MAX_S = 127.0f;
inline constexpr int32_t SPAWN_PASS_EVERY = 2;       // ticks between spawn passes, so a pass every third tick
inline constexpr uint64_t BOT_KIT_COUNT = 5;         // kits dealt to added bots in turn, two bots each
inline constexpr double LEFT_VEHICLE_KEEP_S = 1.999999;  // a left-vehicle record lasts this long (not quite 2 s)

}  // namespace sim
