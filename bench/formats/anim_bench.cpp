// Skeleton and animation decoding, and sampling packed channels the way posing a soldier does: every channel of
// every animated bone at one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "formats/animation.h"
#include "formats/skeleton.h"
#include "gamemaker/anim_writer.h"
#include "gamemaker/soldier_anims.h"

namespace {

// An animation of `bones` bones over `frames` frames, its values drifting so that runs of both kinds occur.
std::vector<uint8_t> animation_bytes(uint32_t bones, uint32_t frames) {
  std::mt19937 rng(42);
  std::vector<gamemaker::BafBoneSpec> specs(bones);
  for (auto& bone : specs) {
    bone.name_field = "Bip01 Bone";
    for (auto& channel : bone.frames) {
      int16_t v = static_cast<int16_t>(rng());
      for (uint32_t f = 0; f < frames; ++f) {
        if (rng() % 3 == 0) v = static_cast<int16_t>(v + static_cast<int16_t>(rng() % 64) - 32);
        channel.push_back(v);
      }
    }
  }
  return gamemaker::baf_bytes(frames, 15, specs);
}

void BM_ReadSkeleton(benchmark::State& state) {
  const auto bytes = gamemaker::demo_skeleton_bytes();
  for (auto _ : state) benchmark::DoNotOptimize(anim::read_ske(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSkeleton);

void BM_ReadAnimation(benchmark::State& state) {
  const auto bytes = animation_bytes(20, static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(anim::read_baf(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadAnimation)->Arg(30)->Arg(300);

// One pose: 20 bones × 7 channels at a frame late in the animation, where the run walk is longest.
void BM_SamplePose(benchmark::State& state) {
  const uint32_t frames = static_cast<uint32_t>(state.range(0));
  const auto animation = anim::read_baf(animation_bytes(20, frames)).value();
  for (auto _ : state) {
    float sum = 0;
    for (uint64_t b = 0; b < animation.bones.size(); ++b) {
      for (uint32_t c = 0; c < anim::CHANNELS; ++c) sum += animation.channel_value(b, frames - 1, c);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SamplePose)->Arg(30)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
