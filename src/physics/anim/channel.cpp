// The channel's two steps. Both are bounded by the machine's state count: evaluation stops after that many
// changes of state, and an advance follows at most that many automatic transitions, so states whose when-done
// names lead back to each other, or a cycle of item or random transitions, end the call instead of recursing.
#include "physics/anim/channel.h"

#include "base/thread_scratch.h"
#include "base/unicode.h"

namespace anim {
namespace {

constexpr uint64_t RNG_MULTIPLIER = 0x5851F42D4C957F2DULL;
constexpr uint64_t RNG_INCREMENT = 0x14057B7EF767814FULL;
constexpr uint64_t LAST_INPUT = 54;
constexpr std::string_view POSE_NAME = "_pose_";

size_t choose(AnimChannel& channel, size_t n) {
  const uint32_t r = draw(channel);
  return r < n ? r : r % static_cast<uint32_t>(n);
}

bool present(const InputView& inputs, uint64_t i) {
  return i <= LAST_INPUT && ((inputs.mask >> i) & 1u) && i < inputs.values.size();
}

float value(const InputView& inputs, uint64_t i) {
  return present(inputs, i) ? inputs.values[static_cast<size_t>(i)] : 0.0f;
}

bool holds(const AnimTransition& t, const InputView& inputs) {
  for (const AnimCondition& c : t.conditions) {
    const float v = value(inputs, c.input);
    if (!(c.min <= v && v <= c.max)) return false;
  }
  return true;
}

// A play-once state restarts when the fire input is pressed anew, if one of its transitions looks at fire.
void fire_restart(AnimChannel& ch, const AnimState& s, const InputView& inputs, float speed_at_start) {
  if (ch.loop_mode != LoopMode::Once) return;
  bool watches_fire = false;
  for (const AnimTransition& t : s.transitions) {
    for (const AnimCondition& c : t.conditions) watches_fire = watches_fire || c.input == INPUT_FIRE;
  }
  if (!watches_fire) return;
  if (!present(inputs, INPUT_FIRE)) {
    ch.fire_held = false;
    return;
  }
  const bool held = value(inputs, INPUT_FIRE) > 0;
  if (held && !ch.fire_held) ch.phase = speed_at_start < 0 ? 1.0f : 0.0f;
  ch.fire_held = held;
}

// The state a return or when-done name leads to: the pose for "_pose_" (none when the channel has no pose).
std::optional<StateIndex> named(const AnimationStateMachine& m, const std::string& name,
                                std::optional<StateIndex> pose) {
  if (base::ascii_iequals(name, POSE_NAME)) return pose;
  return find_state(m, name);
}

// Starts the playback of state s, or moves the running one on.
void play(AnimChannel& ch, const AnimationStateMachine& m, StateIndex s, float dt) {
  const AnimState& st = state(m, s);
  if (ch.playing == s && ch.loop_mode != LoopMode::None) {
    ch.phase += ch.anim_speed * dt;
    ch.blend = std::min(1.0f, ch.blend + st.morph_factor * dt);
    return;
  }
  ch.playing = s;
  ch.time_left = static_cast<float>((draw(ch) & 3u) | 4u);  // 4 to 7 s
  if (st.animations.empty()) {
    ch.loop_mode = LoopMode::None;
    ch.phase = 100.0f;
    return;
  }
  const StateAnimation& a = st.animations[0];
  ch.anim_speed = a.speed;
  ch.loop_mode = a.looping ? LoopMode::Looping : LoopMode::Once;
  ch.blend = st.morph_factor > 1000.0f ? 1.0f : 0.0f;
  if (a.looping) {
    if (ch.resume_phase > 0) ch.phase = ch.resume_phase;
  } else {
    ch.phase = a.speed < 0 ? 1.0f : 0.0f;
  }
}

// What the automatic transitions of state s ask for: nothing (`stop`), or a move to `target`, the pose when it is
// none.
struct Automatic {
  bool stop = true;
  std::optional<StateIndex> target;
};

Automatic automatic(AnimChannel& ch, const AnimationStateMachine& m, StateIndex s, std::string_view item) {
  const AnimState& st = state(m, s);
  if (st.transition_when_done) {
    if (ch.phase >= 0 && ch.phase <= 1) return {};
    if (base::ascii_iequals(*st.transition_when_done, POSE_NAME)) return {.stop = false, .target = std::nullopt};
    if (auto t = find_state(m, *st.transition_when_done)) return {.stop = false, .target = t};
  }
  if (st.transition_item) {
    std::string name = st.name;
    name.append(item);
    return {.stop = false, .target = find_state(m, name)};
  }
  if (!st.random_transitions.empty()) {
    const std::string& name = st.random_transitions[choose(ch, st.random_transitions.size())];
    auto t = find_state(m, name);
    if (!t) return {};
    return {.stop = false, .target = t};
  }
  return {};
}

}  // namespace

uint32_t draw(AnimChannel& channel) {
  channel.rng = channel.rng * RNG_MULTIPLIER + RNG_INCREMENT;
  return static_cast<uint32_t>(channel.rng >> 33);
}

void set_state(AnimChannel& channel, StateIndex state) {
  if (channel.state == state) return;
  channel.state = state;
  channel.loop_mode = LoopMode::None;
  channel.time_left = IDLE_OFF_S;
}

void set_state_pair(const AnimationStateMachine& machine, std::string_view name, AnimChannel& lower,
                    AnimChannel& upper) {
  if (auto s = find_state(machine, name)) set_state(lower, *s);
  if (!name.starts_with("Lb_")) return;
  // The upper body's name is built in the thread's scratch, which keeps its room: a mod's long state names
  // would else allocate on every change of stance.
  struct UpperNameTag {};
  std::string& upper_name = base::thread_scratch<std::string, UpperNameTag>();
  upper_name.assign("Ub_");
  upper_name.append(name.substr(3));
  if (auto s = find_state(machine, upper_name)) set_state(upper, *s);
}

std::array<float, 3> evaluate_transitions(AnimChannel& ch, const AnimationStateMachine& m, const InputView& inputs) {
  if (!ch.state) return {0, 0, 0};
  const std::optional<StateIndex> playing = ch.playing;
  const std::optional<StateIndex> pose = ch.pose;
  const float speed_at_start = ch.anim_speed;
  for (size_t step = 0; step < m.states.size(); ++step) {
    const StateIndex s = *ch.state;
    const AnimState& st = state(m, s);
    if (playing != s) ch.time_left = IDLE_OFF_S;
    fire_restart(ch, st, inputs, speed_at_start);

    std::optional<StateIndex> next;
    for (const AnimTransition& t : st.transitions) {
      if (!holds(t, inputs)) continue;
      if ((next = find_state(m, t.target))) break;
    }
    if (!next && !st.transition_item && st.return_to_state) {
      next = named(m, *st.return_to_state, pose).value_or(s);
    }
    if (!next) next = s;
    if (*next == s && ch.time_left < 0) {
      // One of the idles that name a state, drawn without a list: the steady tick allocates nothing here.
      size_t count = 0;
      for (const std::string& idle : st.idles) count += find_state(m, idle) ? 1 : 0;
      if (count > 0) {
        size_t pick = choose(ch, count);
        for (const std::string& idle : st.idles) {
          const std::optional<StateIndex> found = find_state(m, idle);
          if (found && pick-- == 0) {
            next = *found;
            break;
          }
        }
      }
    }
    if (*next == s) break;
    set_state(ch, *next);
  }
  return state(m, *ch.state).speeds;
}

void advance(AnimChannel& ch, const AnimationStateMachine& m, float dt, std::string_view item) {
  // Each pass plays the current state; an automatic transition to another state starts a further pass, so the
  // new state's playback begins in the same tick. The passes are bounded by the machine's state count.
  for (size_t followed = 0; ch.state; ++followed) {
    const StateIndex s = *ch.state;
    play(ch, m, s, dt);
    ch.time_left -= dt;
    const Automatic next = automatic(ch, m, s, item);
    if (next.stop) return;
    if (!next.target && !ch.pose) return;
    const StateIndex to = next.target.value_or(*ch.pose);
    if (to == s) return;
    set_state(ch, to);
    if (ch.pose && to == *ch.pose) return;
    if (followed + 1 >= m.states.size()) return;
  }
}

}  // namespace anim
