// The animation channel's steps: its random draws, state changes, transitions under the inputs and the playback
// with its automatic transitions. Each call is bounded by the machine's state count.
#pragma once

#include <array>
#include <string_view>

#include "sim/anim/channel.h"

namespace anim {

// One step of the channel's random generator; the number drawn is the state's top 31 bits.
uint32_t draw(AnimChannel& channel);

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
