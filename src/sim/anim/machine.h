// The soldiers' animation state machine: named states with their animations, transitions on control inputs,
// idles, random and automatic transitions, and the flags the soldier step reads. Read once per level from the
// scripts' "animationstatemachine" commands, then read-only and shared by every soldier. A state's position in
// `states` is its identity for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/rows.h"
#include "con-game/templates.h"
#include "formats/animation.h"

namespace anim {

using StateIndex = base::Row<struct AnimStateTag>;

// The c_asm flag bits of a state.
inline constexpr uint32_t ASM_LOOPING = 1;
inline constexpr uint32_t ASM_HIDE_WEAPON = 2;
inline constexpr uint32_t ASM_LOCK_FREE_LOOK = 4;
inline constexpr uint32_t ASM_SWIMMING = 8;
inline constexpr uint32_t ASM_CLIMBING = 16;
inline constexpr uint32_t ASM_CROUCHING = 32;
inline constexpr uint32_t ASM_LYING = 64;

// The fire input (c_PIFire), whose press restarts a play-once state.
inline constexpr uint64_t INPUT_FIRE = 8;

// Scripts are outside input: a machine never holds more states, nor a state more transitions, idles, random
// transitions or other-state pairs, than these. What a cap refuses is counted in `refused_commands`.
inline constexpr size_t MAX_STATES = 4096;
inline constexpr size_t MAX_STATE_LIST = 256;

struct AnimCondition {
  uint64_t input = 0;  // control-input index (PlayerInput)
  float min = 0;       // holds when min <= value <= max
  float max = 0;
};

struct AnimTransition {
  std::vector<AnimCondition> conditions;  // at most two; none always fires
  std::string target;                     // state name
};

struct StateAnimation {
  std::string file;     // path as written; empty for the placeholder before a first-person animation
  float speed = 0;      // animation lengths per second; negative plays backwards
  bool looping = false;
};

struct AnimState {
  std::string name;  // as first written (case kept)
  std::vector<AnimTransition> transitions;
  std::vector<StateAnimation> animations;  // at most two: slot 0 third person, slot 1 first person
  std::vector<std::string> idles;
  std::vector<std::string> random_transitions;
  std::vector<std::pair<std::string, std::string>> other_states;  // (lower-cased name, word as written)
  std::optional<std::string> return_to_state;       // "_pose_" (any case) is the channel's pose state
  std::optional<std::string> transition_when_done;  // likewise
  int32_t sound_trigger = -1;                       // a c_sst value
  uint32_t flags = 0;                               // ASM_* bits
  std::array<float, 3> speeds{1.0f, 1.0f, 1.0f};    // movement factors of the state
  float morph_factor = 5.0f;                        // blend-in rate per second
  bool transition_item = false;  // forwards to the state named by this name and the held item's name
};

using AnimationHandle = std::shared_ptr<const Animation>;

// Hashes a state name given as a std::string or a view, so that a lookup needs no string of its own.
struct StateNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct AnimationStateMachine {
  std::vector<AnimState> states;
  std::vector<std::vector<AnimationHandle>> state_animations;  // per state, beside its `animations`; null: none
  std::unordered_map<std::string, StateIndex, StateNameHash, std::equal_to<>> index;  // lower-cased name -> state
  uint64_t refused_commands = 0;  // commands a cap refused (MAX_STATES, MAX_STATE_LIST)
};

// Animation files by lower-cased path while the commands are read; null records a read or decode that failed.
using AnimationCache = std::unordered_map<std::string, AnimationHandle>;

// Reads one game file by its path as written (the level's file system in the game).
using AnimationReader = std::function<base::IoResult<base::Bytes>(std::string_view path)>;

// The machine from the registry's settings, in script order; settings of other namespaces are passed over.
AnimationStateMachine read_machines(std::span<const con::Property> commands, const AnimationReader& read);

const AnimState& state(const AnimationStateMachine& machine, StateIndex s);

std::optional<StateIndex> find_state(const AnimationStateMachine& machine, std::string_view name);

// The state of that name, created with the defaults (and the name as passed) when there is none.
StateIndex create_state(AnimationStateMachine& machine, std::string_view name);

// "copystate": the source state copied under its name with `pattern` replaced by `replacement`, its names and
// animation files rewritten the same way.
void copy_state(AnimationStateMachine& machine, StateIndex source, std::string_view replacement,
                std::string_view pattern, std::string_view file3p, float speed3p, std::string_view file1p,
                float speed1p, AnimationCache& cache, const AnimationReader& read);

// Adds one animation to a state (and its handle to `handles`), unless the state has two or the file does not read.
void load_animation(AnimState& state, std::vector<AnimationHandle>& handles, std::string_view file, float speed,
                    bool looping, AnimationCache& cache, const AnimationReader& read);

// Replaces every occurrence, left to right; false (and the text unchanged) when there is nothing to do.
bool replace_all(std::string& text, std::string_view pattern, std::string_view replacement);

// A command argument: a c_pi, c_sst or c_asm name, else a decimal number ("--x" read as "-x"); none otherwise.
std::optional<double> parse_value(std::string_view word);

// One value of an active kit part's mask properties as c_asm bits; 0 when it names nothing.
uint32_t mask_flag_by_name(std::string_view word);

}  // namespace anim
