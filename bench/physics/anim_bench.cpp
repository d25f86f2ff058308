// The animation machinery on the demo game: both channels of 64 soldiers for one tick (µs per tick), one pose
// refresh of a soldier's skeleton (lower and upper animation, aim, compose; µs), and the machine's read against
// the whole level load, given as the counter "share_of_load" (the read's time over the load's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/soldier_anims.h"
#include "physics/anim/channel.h"
#include "physics/soldier_animation.h"
#include "sim/create/soldiers.h"
#include "vfs/vfs.h"

namespace {

constexpr size_t SOLDIERS = 64;

// Builds one soldier and copies its animation state 64 times. The copies keep their state from
// iteration to iteration, so each iteration is the next tick and not a repeat of the first.
void BM_ChannelsOf64Soldiers(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  auto soldier = create::build_soldier(level, gamemaker::DEMO_SOLDIER_1);
  // SkipWithError only marks the run as failed and does not leave the function, so the return is
  // needed before the pointers are followed.
  if (!soldier || !soldier->soldier_anim->machine) {
    state.SkipWithError("no demo soldier");
    return;
  }
  // m refers into the built soldier, which therefore has to live as long as the loop.
  const anim::AnimationStateMachine& m = *soldier->soldier_anim->machine;
  std::vector<sim::SoldierAnim> soldiers(SOLDIERS, *soldier->soldier_anim);
  std::vector<float> inputs(sim::INPUT_SLOTS, 0.0f);
  uint64_t tick = 0;
  for (auto _ : state) {
    // Soldiers take turns running, crouching and firing, so the channels change state as in play.
    for (size_t i = 0; i < soldiers.size(); ++i) {
      // The phase moves on every 30 ticks, one second at this step, and is offset by the soldier's
      // index. At tick 0 soldier 1 is in phase 1, at tick 30 in phase 2. With 64 soldiers each
      // phase always has 16, so the mix stays even.
      const uint64_t phase = (tick / 30 + i) % 4;
      // The one input vector serves all soldiers, so all three slots are written each time, zeros
      // included; otherwise one soldier's input would leak into the next.
      inputs[3] = phase == 1 ? 1.0f : 0.0f;
      inputs[29] = phase == 2 ? 1.0f : 0.0f;
      inputs[8] = phase == 3 ? 1.0f : 0.0f;
      const anim::InputView view{.values = inputs, .mask = (1u << 3) | (1u << 29) | (1u << 8)};
      sim::SoldierAnim& a = soldiers[i];
      // Both channels choose their transitions before either is advanced.
      benchmark::DoNotOptimize(anim::evaluate_transitions(a.lower, m, view));
      benchmark::DoNotOptimize(anim::evaluate_transitions(a.upper, m, view));
      anim::advance(a.lower, m, 1.0f / 30, "");
      anim::advance(a.upper, m, 1.0f / 30, "");
    }
    ++tick;
  }
}
BENCHMARK(BM_ChannelsOf64Soldiers)->Unit(benchmark::kMicrosecond);

// The files are read and decoded ahead of the loop, so only the posing is timed.
void BM_PoseRefresh(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  auto soldier = create::build_soldier(level, gamemaker::DEMO_SOLDIER_1);
  auto run = vfs::read(level.vfs, gamemaker::DEMO_ANIM_RUN);
  auto aim = vfs::read(level.vfs, "Animations/3P/Ub_Stand_Aim.baf");
  if (!soldier || !soldier->soldier_anim->skeleton || !run || !aim) {
    state.SkipWithError("no demo soldier or animations");
    return;
  }
  const auto lower = anim::read_baf(*run), upper = anim::read_baf(*aim);
  if (!lower || !upper) {
    state.SkipWithError("demo animations do not decode");
    return;
  }
  // A copy, so that posing leaves the built soldier's skeleton as it was.
  sim::Skeleton s = *soldier->soldier_anim->skeleton;
  float phase = 0;
  for (auto _ : state) {
    phase += 1.0f / 30;
    skeleton::pose(s, *lower, phase, 1.0f, true);
    skeleton::pose(s, *upper, phase, 0.5f, true);
    // Composing comes last, after both animations have been laid on the skeleton, and the aim
    // overrides are worked out from that posed skeleton.
    skeleton::compose(s, skeleton::aim_overrides(s, sim::Aim{.look_pitch_deg = 10, .look_yaw_deg = 5}), 0);
    benchmark::DoNotOptimize(s.world.data());
  }
}
BENCHMARK(BM_PoseRefresh)->Unit(benchmark::kMicrosecond);

// Measures the read twice: the loop gives the reported time, and a separate run after it gives the
// share. Timing ends with the loop, so the level load below doesn't count in the reported time.
void BM_MachineReadAgainstLevelLoad(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  double read_s = 0;
  for (auto _ : state) {
    auto m = anim::read_machines(level.registry.settings,
                                 [&](std::string_view path) { return vfs::read(level.vfs, path); });
    benchmark::DoNotOptimize(m.states.data());
  }
  // The level load, timed once against the reads above.
  const auto t0 = std::chrono::steady_clock::now();
  // The loop's own time isn't used here, so the read is timed again, as a mean of 20 to even out
  // single slow ones.
  const int reads = 20;
  for (int i = 0; i < reads; ++i) {
    auto m = anim::read_machines(level.registry.settings,
                                 [&](std::string_view path) { return vfs::read(level.vfs, path); });
    benchmark::DoNotOptimize(m.states.data());
  }
  const auto t1 = std::chrono::steady_clock::now();
  read_s = std::chrono::duration<double>(t1 - t0).count() / reads;
  const std::string game = level.game_dir;
  auto loaded = sim::load_level(game, gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest",
                                [](std::string_view) { return std::optional<std::string>(); });
  const auto t2 = std::chrono::steady_clock::now();
  if (!loaded) {
    state.SkipWithError("the demo level does not load");
    return;
  }
  // t1 ends the reads and starts the load. If 20 reads take 10 ms, read_s is 0.5 ms, and against a
  // load of 250 ms the share is 0.002.
  state.counters["share_of_load"] = read_s / std::chrono::duration<double>(t2 - t1).count();
}
BENCHMARK(BM_MachineReadAgainstLevelLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
