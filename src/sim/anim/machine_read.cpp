// Reading the animation commands into the machine, in script order: states made and selected, their values,
// transitions and animations, and the copies that derive crouching, lying and first-person states from one written
// state. Nothing stops the read and nothing is reported: a command that does not fit is passed over.
#include "sim/anim/machine.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/unicode.h"
#include "sim/level.h"

namespace anim {
namespace {

constexpr std::string_view NAMESPACE = "animationstatemachine.";

// Parsed numbers are narrowed to 32 bits before any other conversion, as the game holds them.
std::optional<float> number(std::span<const std::string> args, size_t i) {
  if (i >= args.size()) return std::nullopt;
  auto v = parse_value(args[i]);
  if (!v) return std::nullopt;
  return static_cast<float>(*v);
}

// The speeds of a state's two animation slots, 0 for a slot that is empty.
std::pair<float, float> slot_speeds(const AnimState& s) {
  return {s.animations.size() > 0 ? s.animations[0].speed : 0.0f,
          s.animations.size() > 1 ? s.animations[1].speed : 0.0f};
}

// Appends to one of a state's lists unless it is full; a refused append is counted.
template <class T>
void append(AnimationStateMachine& m, std::vector<T>& list, T value) {
  if (list.size() >= MAX_STATE_LIST) {
    ++m.refused_commands;
    return;
  }
  list.push_back(std::move(value));
}

struct Reader {
  AnimationStateMachine machine;
  AnimationCache cache;
  const AnimationReader& read;
  StateIndex current{};
  bool valid = false;  // whether `current` may be used

  AnimState& cur() { return machine.states[static_cast<size_t>(current.value)]; }

  // The state named, created when new; none when the cap refuses a new state.
  std::optional<StateIndex> make(std::string_view name) {
    if (!find_state(machine, name) && machine.states.size() >= MAX_STATES) {
      ++machine.refused_commands;
      return std::nullopt;
    }
    return create_state(machine, name);
  }

  void command(std::string_view word, std::span<const std::string> a);
  void state_command(std::string_view word, std::span<const std::string> a);
};

void Reader::command(std::string_view word, std::span<const std::string> a) {
  if (word == "createstate") {
    if (a.empty()) return;
    if (auto s = make(a[0])) {
      current = *s;
      valid = true;
    }
  } else if (word == "setactivestate") {
    auto s = a.empty() ? std::nullopt : find_state(machine, a[0]);
    valid = s.has_value();
    if (s) current = *s;
  } else if (word == "set3panimationspeed" || word == "set1panimationspeed") {
    auto s = a.empty() ? std::nullopt : find_state(machine, a[0]);
    auto speed = number(a, 1);
    const size_t slot = word == "set3panimationspeed" ? 0 : 1;
    if (!s || !speed) return;
    auto& animations = machine.states[static_cast<size_t>(s->value)].animations;
    if (slot < animations.size()) animations[slot].speed = *speed;
  } else if (valid) {
    state_command(word, a);
  }
}

void Reader::state_command(std::string_view word, std::span<const std::string> a) {
  if (word == "copystate") {
    auto speed3p = number(a, 3), speed1p = number(a, 5);
    if (a.size() < 6 || !speed3p || !speed1p) return;
    copy_state(machine, current, a[0], a[1], a[2], *speed3p, a[4], *speed1p, cache, read);
  } else if (word == "copystate2") {
    if (a.empty()) return;
    const auto [s0, s1] = slot_speeds(cur());
    const std::string pattern = a.size() > 1 ? a[1] : std::string();
    copy_state(machine, current, a[0], pattern, a[0], s0, a[0], s1, cache, read);
  } else if (word == "setflag") {
    const float v = number(a, 0).value_or(0.0f);
    cur().flags |= v <= 0 ? 0u : base::saturate_cast<uint32_t>(v);
  } else if (word == "addidle") {
    if (!a.empty()) append(machine, cur().idles, std::string(a[0]));
  } else if (word == "clearallidles") {
    cur().idles.clear();
  } else if (word == "setspeed") {
    auto x = number(a, 0), y = number(a, 1), z = number(a, 2);
    if (x && y && z) cur().speeds = {*x, *y, *z};
  } else if (word == "addanimation") {
    auto speed = number(a, 1);
    if (a.size() < 2 || !speed) return;
    auto loop = number(a, 2);
    const bool looping = loop && *loop != 0.0f;
    load_animation(cur(), machine.state_animations[static_cast<size_t>(current.value)], a[0], *speed, looping, cache,
                   read);
  } else if (word == "returntostate") {
    cur().return_to_state = a.empty() ? std::nullopt : std::optional<std::string>(a[0]);
  } else if (word == "addtransitionwhendone") {
    cur().transition_when_done = a.empty() ? std::nullopt : std::optional<std::string>(a[0]);
  } else if (word == "setotherstate") {
    if (a.size() >= 2) append(machine, cur().other_states, std::pair(base::ascii_lower(a[0]), std::string(a[1])));
  } else if (word == "setmorphfactor") {
    if (auto v = number(a, 0)) cur().morph_factor = *v;
  } else if (word == "setsoundtrigger") {
    auto v = number(a, 0);
    cur().sound_trigger = v ? base::saturate_cast<int32_t>(*v) : -1;
  } else if (word == "addtransitionone") {
    auto input = number(a, 0), min = number(a, 1), max = number(a, 2);
    if (a.size() < 4 || !input || !min || !max) return;
    // The scripts write -1 and 1 for "no bound" on the side they give.
    const AnimCondition c{.input = base::saturate_cast<uint64_t>(*input),
                          .min = *min == -1.0f ? -999999.0f : *min,
                          .max = *max == 1.0f ? 999999.0f : *max};
    append(machine, cur().transitions, AnimTransition{.conditions = {c}, .target = std::string(a[3])});
  } else if (word == "addtolatesttransition") {
    auto input = number(a, 0), min = number(a, 1), max = number(a, 2);
    if (!input || !min || !max || cur().transitions.empty()) return;
    auto& conditions = cur().transitions.back().conditions;
    if (conditions.size() > 1) conditions.resize(1);
    conditions.push_back(AnimCondition{.input = base::saturate_cast<uint64_t>(*input), .min = *min, .max = *max});
  } else if (word == "addtransitionitem") {
    cur().transition_item = true;
  } else if (word == "addrandomtransition") {
    if (!a.empty()) append(machine, cur().random_transitions, std::string(a[0]));
  }
}

}  // namespace

const AnimState& state(const AnimationStateMachine& machine, StateIndex s) {
  return base::row(machine.states, s.value, "animation states");
}

std::optional<StateIndex> find_state(const AnimationStateMachine& machine, std::string_view name) {
  // The soldier step looks states up by name every tick: a name of ordinary length is lower-cased on the stack.
  const base::AsciiLowered lowered(name);
  auto it = machine.index.find(lowered.view());
  if (it == machine.index.end()) return std::nullopt;
  return it->second;
}

StateIndex create_state(AnimationStateMachine& machine, std::string_view name) {
  if (auto found = find_state(machine, name)) return *found;
  const StateIndex s(machine.states.size());
  machine.states.push_back(AnimState{.name = std::string(name)});
  machine.state_animations.emplace_back();
  machine.index.emplace(base::ascii_lower(name), s);
  return s;
}

void load_animation(AnimState& state, std::vector<AnimationHandle>& handles, std::string_view file, float speed,
                    bool looping, AnimationCache& cache, const AnimationReader& read) {
  if (state.animations.size() >= 2 || file.empty()) return;
  const std::string key = base::ascii_lower(file);
  auto cached = cache.find(key);
  if (cached == cache.end()) {
    AnimationHandle handle;
    if (auto bytes = read(file)) {
      if (auto decoded = read_baf(*bytes)) handle = std::make_shared<const Animation>(std::move(*decoded));
    }
    cached = cache.emplace(key, std::move(handle)).first;
  }
  if (!cached->second) return;
  // A first-person animation given first keeps slot 0 free for the third-person one, with a placeholder.
  if (state.animations.empty() && file.find("1p") != std::string_view::npos) {
    state.animations.push_back(StateAnimation{.file = {}, .speed = speed, .looping = looping});
    handles.push_back(nullptr);
  }
  state.animations.push_back(StateAnimation{.file = std::string(file), .speed = speed, .looping = looping});
  handles.push_back(cached->second);
}

void copy_state(AnimationStateMachine& machine, StateIndex source, std::string_view replacement,
                std::string_view pattern, std::string_view file3p, float speed3p, std::string_view file1p,
                float speed1p, AnimationCache& cache, const AnimationReader& read) {
  if (replacement == pattern) return;
  const AnimState& src = state(machine, source);
  std::string name = src.name;
  replace_all(name, pattern, replacement);

  AnimState copy = src;
  auto rewrite = [&](std::string& text) { replace_all(text, pattern, replacement); };
  for (AnimTransition& t : copy.transitions) rewrite(t.target);
  for (std::string& idle : copy.idles) rewrite(idle);
  if (copy.return_to_state) rewrite(*copy.return_to_state);
  if (copy.transition_when_done) rewrite(*copy.transition_when_done);
  for (auto& other : copy.other_states) rewrite(other.second);

  // The animations are loaded anew from the rewritten file names. A state with one animation whose copy is no
  // upper-body state takes the first-person file and speed for it.
  copy.animations.clear();
  std::vector<AnimationHandle> handles;
  const bool single = src.animations.size() == 1 && !base::ascii_lower(name).starts_with("ub_");
  const std::vector<StateAnimation> from = src.animations;
  if (!from.empty()) {
    std::string file = from[0].file;
    replace_all(file, pattern, single ? file1p : file3p);
    load_animation(copy, handles, file, single ? speed1p : speed3p, from[0].looping, cache, read);
  }
  if (from.size() > 1) {
    std::string file = from[1].file;
    replace_all(file, pattern, file1p);
    load_animation(copy, handles, file, speed1p, from[1].looping, cache, read);
  }
  if (copy.animations.empty() && !from.empty()) return;
  if (!find_state(machine, name) && machine.states.size() >= MAX_STATES) {
    ++machine.refused_commands;
    return;
  }

  const StateIndex dest = create_state(machine, name);
  copy.name = machine.states[static_cast<size_t>(dest.value)].name;  // a state keeps its name as first written
  machine.states[static_cast<size_t>(dest.value)] = std::move(copy);
  machine.state_animations[static_cast<size_t>(dest.value)] = std::move(handles);
}

AnimationStateMachine read_machines(std::span<const con::Property> commands, const AnimationReader& read) {
  Reader r{.machine = {}, .cache = {}, .read = read};
  for (const con::Property& c : commands) {
    const std::string word = base::ascii_lower(c.name);
    if (word.size() < NAMESPACE.size() || !word.starts_with(NAMESPACE)) continue;
    r.command(std::string_view(word).substr(NAMESPACE.size()), c.values);
  }
  return std::move(r.machine);
}

std::shared_ptr<const AnimationStateMachine> state_machines(const sim::Level& level) {
  return level.animations_.get([&] {
    return std::make_shared<const AnimationStateMachine>(
        read_machines(level.registry.settings, [&](std::string_view path) { return vfs::read(level.vfs, path); }));
  });
}

}  // namespace anim
