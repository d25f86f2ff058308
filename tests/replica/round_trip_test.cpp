// Seeded round trips over thousands of (baseline, current) pairs shaped as captures, saturated and not-a-number
// values included: applying the difference to the baseline rebuilds the current Replica bit for bit, identical
// Replicas differ in nothing, the computed size is the encoded size, and the decoded payload applies alike.
#include <gtest/gtest.h>

#include <random>

#include "replica/delta.h"
#include "replica/encoding.h"
#include "replica_gen.h"

namespace replica {
namespace {

using testing::bits;
using testing::bytes_of;
using testing::GenOptions;
using testing::mutated;
using testing::random_replica;

constexpr int PAIRS = 3000;

// Where two byte strings first differ, so a failure shows the place rather than two long dumps.
std::optional<size_t> first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return i;
  }
  if (a.size() != b.size()) return n;
  return std::nullopt;
}

// Encodes, checks the size functions against the bytes, decodes and checks the decoded delta encodes the same.
ReplicaDelta through_the_wire(const ReplicaDelta& d, uint64_t seed) {
  std::vector<uint8_t> bytes = bytes_of(d);
  EXPECT_EQ(delta_size(d), bytes.size()) << "seed " << seed;
  size_t objects = 0;
  for (const ObjectDelta& o : d.objects) objects += item_size(o);
  ReplicaDelta without = d;
  without.objects.clear();
  EXPECT_EQ(delta_size(without) + objects, bytes.size()) << "seed " << seed;
  auto back = decode(bytes);
  EXPECT_TRUE(back.has_value()) << "seed " << seed << ": " << (back ? "" : back.error().text());
  if (!back) return d;
  EXPECT_EQ(bytes_of(*back), bytes) << "seed " << seed;
  return *back;
}

TEST(ReplicaRoundTrip, ApplyingTheDifferenceRebuildsTheCurrentReplicaBitForBit) {
  for (uint64_t seed = 1; seed <= PAIRS; ++seed) {
    std::mt19937_64 rng(seed);
    const GenOptions options{.nan = true};
    Replica baseline = random_replica(rng, options);
    // Some baselines are what a cut snapshot left: rows deferred, still catching up.
    if (seed % 3 == 0) baseline.deferred_objects = {1, 4}, baseline.catching_up = true;
    Replica current = seed % 5 == 0 ? random_replica(rng, options) : mutated(baseline, rng, options);

    ReplicaDelta d = diff(current, &baseline);
    ASSERT_EQ(first_difference(bits(apply(&baseline, d)), bits(current)), std::nullopt) << "seed " << seed;
    ReplicaDelta wired = through_the_wire(d, seed);
    ASSERT_EQ(first_difference(bits(apply(&baseline, wired)), bits(current)), std::nullopt) << "seed " << seed;

    ReplicaDelta fresh = diff(current, nullptr);
    ASSERT_TRUE(fresh.settings.has_value());
    ASSERT_EQ(first_difference(bits(apply(nullptr, fresh)), bits(current)), std::nullopt) << "seed " << seed;
    through_the_wire(fresh, seed);
  }
}

TEST(ReplicaRoundTrip, IdenticalReplicasGiveAnEmptyDelta) {
  for (uint64_t seed = 1; seed <= PAIRS; ++seed) {
    std::mt19937_64 rng(seed);
    // Values that are not numbers never equal themselves, so they are left out here.
    Replica r = random_replica(rng, GenOptions{.nan = false});
    ReplicaDelta d = diff(r, &r);
    EXPECT_TRUE(d.players.empty() && d.names.empty() && d.inputs.empty() && d.objects.empty()) << seed;
    EXPECT_TRUE(d.placed.empty() && d.placed_gone.empty()) << seed;
    EXPECT_FALSE(d.conquest || d.ctf || d.round || d.settings) << seed;
    EXPECT_EQ(d.player_count, r.players.size());
    EXPECT_EQ(d.object_count, r.objects.size());
    Replica again = apply(&r, d);
    EXPECT_EQ(bits(again), bits(r)) << seed;
  }
}

}  // namespace
}  // namespace replica
