/*
 * Threads race for a slot that holds one value and for a cache that holds one value per key, and
 * counters show how often the builders ran. The slot builds once while other readers wait, and a
 * builder that throws leaves it empty. The cache can compute outside its lock, where threads may
 * repeat the work, or under it, where they cannot.
 */
#include "sim/once_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(OnceSlot, ManyThreadsAskingAtOnceBuildExactlyOnce) {
  sim::OnceSlot<std::vector<int>> slot;
  std::atomic<int> builds{0};
  // Holds the threads back until all are started, so that their calls overlap.
  std::atomic<bool> go{false};
  std::vector<const std::vector<int>*> seen(16);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      seen[i] = &slot.get([&] {
        ++builds;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // keep the others waiting on the build
        return std::vector<int>{1, 2, 3};
      });
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(builds, 1);
  for (auto* v : seen) {
    EXPECT_EQ(v, seen[0]) << "every reader sees the same value";
    EXPECT_EQ(*v, (std::vector<int>{1, 2, 3}));
  }
}

TEST(OnceSlot, AFailedBuildLeavesTheSlotForTheNextReader) {
  sim::OnceSlot<int> slot;
  EXPECT_THROW(slot.get([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
  EXPECT_EQ(slot.get([] { return 7; }), 7);
  // The slot is filled by now, so this builder does not run.
  EXPECT_EQ(slot.get([] { return 8; }), 7);
}

TEST(LockedCache, MissesComputeOutsideTheLockAndKeepOneValue) {
  const sim::LockedCache<float> radii;  // const to its readers, as the Level's caches are
  std::atomic<int> computing{0}, computed{0};
  std::vector<float> results(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      results[i] = radii.get_or_compute("tank", [&] {
        // If the lock were held here, the second thread could never raise the count to 2 and the
        // test would hang.
        ++computing;
        // Both threads reach the computation: neither holds the lock while computing.
        while (computing < 2) std::this_thread::yield();
        ++computed;
        return 1.0f + static_cast<float>(i);
      });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(computed, 2);
  // Each caller gets the value it computed itself, even the one whose value is not kept.
  EXPECT_EQ(results[0], 1.0f);
  EXPECT_EQ(results[1], 2.0f);
  EXPECT_EQ(radii.size(), 1u);
  // Which thread stores first is left open, so either value is right, but never -1.
  float kept = radii.get_or_compute("tank", [] { return -1.0f; });
  EXPECT_TRUE(kept == 1.0f || kept == 2.0f);
}

TEST(LockedCache, LockedComputationRunsOncePerKey) {
  const sim::LockedCache<int> boxes;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] { boxes.get_or_compute_locked("hut", [&] { return ++calls; }); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(boxes.get_or_compute_locked("hut", [] { return 99; }), 1);
}

}  // namespace
