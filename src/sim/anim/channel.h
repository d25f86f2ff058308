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

// One step of the channel's random generator; the number drawn is the state's top 31 bits.
uint32_t draw(AnimChannel& channel);

// A channel in `state`, which is also its pose.
AnimChannel initial_channel(StateIndex state);

// Changes the state (disarming the idle count and the playback) unless the channel is already in it.
void set_state(AnimChannel& channel, StateIndex state);

// The lower channel to the state `name`, and for an "Lb_" name the upper channel to the matching "Ub_" state;
// names that are not found leave their channel as it is.
void set_state_pair(const AnimationStateMachine& machine, std::string_view name, AnimChannel& lower,
                    AnimChannel& upper);

// Follows the transitions under the inputs, the return state and the idles; the final state's movement speeds
// (zeros for a channel without a state).
std::array<float, 3> evaluate_transitions(AnimChannel& channel, const AnimationStateMachine& machine,
                                          const InputView& inputs);

// Moves the playback on by dt seconds and takes the automatic transitions (when done, item, random), starting
// the playback of each new state in the same call. `item` is the name of the held weapon item, maybe empty.
void advance(AnimChannel& channel, const AnimationStateMachine& machine, float dt, std::string_view item);

}  // namespace anim
