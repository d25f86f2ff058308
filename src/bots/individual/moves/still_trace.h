// The still trace: how long a quiet bot on foot stands still, under which action and way state, and how many short
// stops it makes, summed in its fire recorder; the one bot chosen by CORVALISK_BOTS_ME also writes a "stillme"
// line each tick. It only reads the bot and the world and changes nothing but the recorder.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bots/body/path_graph.h"
#include "bots/individual/fire_trace.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace moves {

inline constexpr float STILL_SPEED = 0.5f;       // slower than this the bot stands [m/s]
inline constexpr double STOP_AFTER_MOVING_S = 0.5;  // a stop counts after this much moving ...
inline constexpr double STOP_MIN_S = 0.3;           // ... when it lasted at least this ...
inline constexpr double STOP_MAX_S = 3.0;           // ... and less than this
inline constexpr float NEAR_LABELS_M = 2.5f;        // the me line names the objects this close

// The life's way as the trace reads it.
struct StillWay {
  std::optional<body::GroundPoint> goal;      // where the way leads
  std::span<const body::WorldPoint> ahead;    // the way points still ahead
  double flight_until = 0;                    // [s]
};

// One tick of the trace (the caller passes the recorder only when the life has one). `bots_me` is the player
// whose "stillme" line is written.
void still_trace(fire_trace::FireRecorder& recorder, const sim::BotView& view, std::string_view action,
                 std::span<const sim::ControlInput> inputs, std::string_view suffix, const StillWay& way,
                 std::optional<uint64_t> bots_me);

// The tick's key: "{action}/{branch}/pushing" while a yaw or throttle input is not 0, else
// "{action}/{branch}/idle{suffix}".
std::string still_key(std::string_view action, std::string_view branch, std::span<const sim::ControlInput> inputs,
                      std::string_view suffix);

// The "stillme" line, newline included.
std::string still_line(const fire_trace::FireRecorder& recorder, const sim::BotView& view, std::string_view key,
                       std::span<const sim::ControlInput> inputs, const StillWay& way);

// The objects within `radius` of the view's position (the player's own soldier skipped), nearest first, each
// "{label}@{distance:.1}", joined by ","; empty when the player has no soldier.
std::string near_labels(const sim::BotView& view, sim::PlayerRow player, float radius);

}  // namespace moves
