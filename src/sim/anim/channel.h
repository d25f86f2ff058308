// One animation channel of a soldier over the shared machine: its state, the playback of that state's first
// animation and its own random generator. Each tick the soldier step evaluates the transitions under the control
// inputs and then advances the playback with its automatic transitions. Neither call follows more transitions than
// the machine has states, so no cycle of states can hold a tick.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/anim/machine.h"

namespace anim {

enum class LoopMode : uint8_t { Once = 0, Looping = 1, None = 2 };

std::string_view name(LoopMode mode);

// The seconds `time_left` holds while no idle is due.
inline constexpr float IDLE_OFF_S = 1000.0f;

struct AnimChannel {
  std::optional<StateIndex> state;    // the current state
  std::optional<StateIndex> playing;  // the state whose playback values below are valid
  std::optional<StateIndex> pose;     // the channel's pose state, named "_pose_" in return and when-done names
  float anim_speed = 0;               // playback rate of the playing animation, lengths per second
  LoopMode loop_mode = LoopMode::None;
  uint64_t rng = 1;                   // the channel's random state
  float phase = 0;                    // position in the animation, lengths: 0 the start, 1 the end
  float blend = 0;                    // blend weight of the state's animation [0, 1]
  float resume_phase = 0;             // where a looping animation starts when entered
  float time_left = IDLE_OFF_S;       // seconds until an idle may be taken
  bool fire_held = false;             // the fire input was down at the last evaluation
};

// A soldier's control inputs as the transitions read them: input i is values[i] when i <= 54 and bit i of the
// mask is set, else 0.
struct InputView {
  std::span<const float> values;
  uint64_t mask = 0;
};

// A channel in `state`, which is also its pose.
inline AnimChannel initial_channel(StateIndex state) { return AnimChannel{.state = state, .pose = state}; }

}  // namespace anim
