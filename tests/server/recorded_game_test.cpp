// The recorded game replayed: every step's snapshots, all clients together, hashed and compared with the hashes
// kept in recorded_game_golden.inc, so a change to how snapshots are made that changes one byte of one snapshot
// fails here, at the first step it touches. To record the hashes anew (only for a change meant to alter the
// bytes), run this test with CORVALISK_RECORD_GOLDEN set to the path of the .inc file to write.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recorded_game.h"
#include "replica/encoding.h"

namespace {

constexpr uint64_t GOLDEN[] = {
#include "recorded_game_golden.inc"
};

// FNV-1a over the step's payloads in the order sent, each as its slot, its length and its bytes.
uint64_t step_hash(const std::vector<std::pair<uint64_t, std::vector<uint8_t>>>& payloads) {
  uint64_t h = 0xcbf29ce484222325u;
  auto mix = [&](uint8_t b) { h = (h ^ b) * 0x100000001b3u; };
  for (const auto& [slot, bytes] : payloads) {
    for (int i = 0; i < 8; ++i) mix(static_cast<uint8_t>(slot >> (8 * i)));
    for (int i = 0; i < 8; ++i) mix(static_cast<uint8_t>(static_cast<uint64_t>(bytes.size()) >> (8 * i)));
    for (uint8_t b : bytes) mix(b);
  }
  return h;
}

TEST(RecordedGame, EverySnapshotIsTheRecordedBytes) {
  server::testing::RecordedGame game;
  std::vector<uint64_t> hashes;
  size_t snapshots = 0, deferred = 0, catching_up = 0, bytes = 0;
  for (uint64_t i = 0; i < server::testing::RECORDED_STEPS; ++i) {
    const auto payloads = game.play_one();
    for (const auto& [slot, payload] : payloads) {
      auto delta = replica::decode(payload);
      ASSERT_TRUE(delta) << delta.error().text();
      ASSERT_LE(payload.size(), game.game->packet_bytes);
      snapshots += 1;
      bytes += payload.size();
      deferred += delta->deferred_objects.empty() ? 0 : 1;
      catching_up += delta->catching_up ? 1 : 0;
    }
    hashes.push_back(step_hash(payloads));
  }
  // The game is worth recording: snapshots cut to the budget and clients catching up both happen.
  EXPECT_GT(snapshots, 20000u);
  EXPECT_GT(deferred, 0u);
  EXPECT_GT(catching_up, 0u);
  if (const char* path = std::getenv("CORVALISK_RECORD_GOLDEN")) {
    std::FILE* out = std::fopen(path, "w");
    ASSERT_TRUE(out);
    std::fprintf(out, "// The hash of each step's snapshots in the recorded game (recorded_game_test.cpp).\n");
    for (uint64_t h : hashes) std::fprintf(out, "0x%016llxu,\n", static_cast<unsigned long long>(h));
    std::fclose(out);
    GTEST_SKIP() << "recorded " << hashes.size() << " steps, " << snapshots << " snapshots, " << bytes << " bytes";
  }
  ASSERT_EQ(hashes.size(), std::size(GOLDEN));
  for (size_t i = 0; i < hashes.size(); ++i) {
    ASSERT_EQ(hashes[i], GOLDEN[i]) << "the snapshots of step " << i << " differ from the recording";
  }
}

}  // namespace
