// Small operations of a bot's life: steering while falling, eight-way stepping, boat steering and the shore test,
// lying down, the fire readiness test, the row and corridor tests and the vehicle reach test. Each changes only
// what it is handed: the life's record or the list of inputs it appends to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/walker_state.h"
#include "bots/individual/life.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr uint64_t INPUT_USE = 10;           // c_PIUse
inline constexpr uint64_t INPUT_SELECT_1 = 14;      // c_PIMenuSelect1: the driver's seat
inline constexpr uint64_t INPUT_SELECT_9 = 22;      // c_PIMenuSelect9: the parachute
inline constexpr uint64_t INPUT_PITCH = 1;          // c_PIPitch
inline constexpr float LOWEST_HEIGHT = -3.4028235e38f;  // the height off the terrain

enum class ShoreAnswer : uint8_t { GoOn = 0, Done = 1, Leave = 2, PassengerDone = 3 };

// The signed heading error [rad] toward the ground offset (dx, dz) for a bot facing (fx, fz).
float heading_error(float fx, float fz, float dx, float dz);
// The ground under (x, z): the higher of the terrain and the water level (a NaN water level ignored).
float ground_at(const sim::BotView& view, float x, float z);

// Whether the bot's body lies so far under the water's surface that he swims (a swimmer floats 0.4 m under it).
bool swimming(const sim::BotView& view);

// Steering toward `target` while falling, into `out` (emptied first); false when no glide applies.
bool glide(const sim::BotView& view, sim::Vec3 target, std::vector<sim::ControlInput>& out);
// Throttle and yaw stepping toward the offset in one of eight directions without turning.
void step_toward(float fx, float fz, body::GroundPoint offset, std::vector<sim::ControlInput>& out);
// Rudder and throttle of a boat toward `goal`, backing out when it has stood for 6 s.
void boat_steer(const sim::BotView& view, const sim::SeatView& seat, std::vector<sim::ControlInput>& out,
                body::GroundPoint goal, walker::WalkerState& walker);
// The shore test of a vehicle on water (`object`: the vehicle's object view, none when it has none).
ShoreAnswer shore_check(ShoreState& shore, const sim::BotView& view, const sim::SeatView& seat,
                        const bot_api::SoldierView* object, std::vector<sim::ControlInput>& out,
                        std::vector<uint64_t>& refused);
// Lies down at most every 2 s and never while lying.
void lie_down(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out);
// Whether the bot may fire now.
bool fire_ready(const Life& life, double t);
// Whether some team-mate stands in the corridor from `from` to `to`.
bool corridor_any(std::span<const sim::PlayerView> players, const sim::BotView& view, sim::Vec3 from, sim::Vec3 to);
// Whether the bot cannot walk to the object.
bool vehicle_unreachable(const sim::BotView& view, const bot_api::SoldierView& object);

}  // namespace life
