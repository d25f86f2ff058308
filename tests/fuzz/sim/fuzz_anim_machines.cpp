// Reads an animation machine from arbitrary bytes: the part before the first zero byte is run as the animation
// states script, the rest is the content of every animation file the script names (a path with "missing" in it
// is not found). Then runs two channels from every state for a few ticks and poses the demo skeleton with every
// animation that decoded. None may crash or hang; the machine stays within its caps and the channels on its states.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/skeleton.h"
#include "gamemaker/soldier_anims.h"
#include "one_script.h"
#include "physics/anim/channel.h"
#include "sim/skeleton.h"

namespace {

constexpr std::string_view PATH = "animations/animationstates.con";
constexpr size_t MAX_STATES_RUN = 64;  // channels are run from this many states at most
constexpr int TICKS = 8;

[[noreturn]] void fail(const char* what) { sim_fuzz::fail("fuzz_anim_machines", what); }

const sim::Skeleton& demo_skeleton() {
  static const sim::Skeleton s = [] {
    auto file = anim::read_ske(gamemaker::demo_skeleton_bytes());
    if (!file) fail("the demo skeleton does not read");
    return skeleton::create(std::make_shared<const anim::SkeletonFile>(std::move(*file)),
                            {{.bone = gamemaker::DEMO_HEAD_BONE, .reach = 0.15f, .shift = 0.2f, .material = 1}},
                            -0.85f);
  }();
  return s;
}

}  // namespace

// The demo skeleton is made before the first input, so that no input pays for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)demo_skeleton();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sim_fuzz::MAX_SCRIPT_BYTES) return 0;
  const uint8_t* cut = std::find(data, data + size, uint8_t{0});
  const size_t script_size = static_cast<size_t>(cut - data);
  const base::Bytes animation(cut == data + size ? cut : cut + 1, data + size);
  const con::TemplateRegistry registry = sim_fuzz::run_script(PATH, data, script_size);

  const anim::AnimationStateMachine m =
      anim::read_machines(registry.settings, [&](std::string_view path) -> base::IoResult<base::Bytes> {
        if (path.find("missing") != std::string_view::npos) return base::io_error(base::IoKind::NotFound, "missing");
        return animation;
      });
  if (m.states.size() > anim::MAX_STATES) fail("more states than the cap");
  if (m.state_animations.size() != m.states.size() || m.index.size() != m.states.size()) fail("lists disagree");
  for (size_t i = 0; i < m.states.size(); ++i) {
    const anim::AnimState& s = m.states[i];
    if (s.animations.size() > 2 || m.state_animations[i].size() != s.animations.size()) fail("animation slots");
    if (s.transitions.size() > anim::MAX_STATE_LIST || s.idles.size() > anim::MAX_STATE_LIST) fail("state lists");
    for (const anim::AnimTransition& t : s.transitions) {
      if (t.conditions.size() > 2) fail("more than two conditions");
    }
  }

  // Inputs from the script's first bytes, so the fuzzer reaches the transitions.
  std::vector<float> inputs(55, 0.0f);
  uint64_t mask = 0;
  for (size_t i = 0; i < inputs.size() && i < script_size; ++i) {
    inputs[i] = static_cast<float>(data[i] % 3) - 1.0f;
    if (data[i] & 0x80) mask |= uint64_t{1} << i;
  }
  const anim::InputView view{.values = inputs, .mask = mask};
  for (size_t i = 0; i < std::min(m.states.size(), MAX_STATES_RUN); ++i) {
    anim::AnimChannel lower = anim::initial_channel(anim::StateIndex(i));
    anim::AnimChannel upper = anim::initial_channel(anim::StateIndex(m.states.size() - 1 - i));
    for (int t = 0; t < TICKS; ++t) {
      for (anim::AnimChannel* ch : {&lower, &upper}) {
        (void)anim::evaluate_transitions(*ch, m, view);
        anim::advance(*ch, m, 1.0f / 30, t % 2 ? "MP40" : "");
        if (!ch->state || ch->state->value >= m.states.size()) fail("a channel left the machine");
      }
    }
  }

  // Every animation that decoded poses the skeleton; the composed pose is tested against a segment.
  for (const auto& handles : m.state_animations) {
    for (const auto& handle : handles) {
      if (!handle) continue;
      for (float phase : {-0.5f, 0.0f, 0.37f, 1.0f, 2.5f}) {
        sim::Skeleton s = demo_skeleton();
        skeleton::pose(s, *handle, phase, phase < 0.5f ? 0.5f : 1.0f, phase > 0.3f);
        skeleton::compose(s, skeleton::aim_overrides(s, sim::Aim{.look_pitch_deg = phase, .lean = phase}), phase);
        (void)skeleton::segment_hit(s, sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}, {}, {-5, 0.8f, 0}, {10, 0, 0});
      }
      break;  // one animation a state: the files are all the same bytes
    }
  }
  return 0;
}
