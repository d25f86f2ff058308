// Trimming the Sim's history logs: a log longer than 2 x keep falls back to its newest keep entries in their order,
// its capacity to 2 x keep, and its base (when it has one) grows by the number dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "sim/level.h"
#include "sim/sim.h"

namespace {

template <class Entry>
std::vector<Entry>& entries(std::vector<Entry>& log) {
  return log;
}
template <class Entry>
std::vector<Entry>& entries(sim::BasedLog<Entry>& log) {
  return log.entries;
}

// Calls f(name, log, base) for every history log; base is null for the logs without one.
template <class F>
void each_log(sim::Sim& s, F f) {
  f("damage_log", s.damage_log.entries, &s.damage_log.base);
  f("blast_log", s.blast_log.entries, &s.blast_log.base);
  f("hit_log", s.hit_log.entries, &s.hit_log.base);
  f("hit_log2", s.hit_log2, static_cast<uint64_t*>(nullptr));
  f("blast_effect_log", s.blast_effect_log, static_cast<uint64_t*>(nullptr));
  f("respawn_log", s.respawn_log, static_cast<uint64_t*>(nullptr));
  f("kit_pickups", s.kit_pickups, static_cast<uint64_t*>(nullptr));
  f("spawn_log", s.spawn_log.entries, &s.spawn_log.base);
  f("player_events", s.player_events.entries, &s.player_events.base);
  f("radio_log", s.radio_log.entries, &s.radio_log.base);
  f("supply_log", s.supply_log, static_cast<uint64_t*>(nullptr));
}

// Fills a log with n entries whose ticks number them 0 .. n - 1.
template <class Entry>
void fill(std::vector<Entry>& log, uint64_t n) {
  log.clear();
  for (uint64_t i = 0; i < n; ++i) {
    Entry e{};
    e.tick = i;
    log.push_back(e);
  }
}

TEST(TrimHistory, LengthAgainstTwiceKeepDecides) {
  struct Case {
    uint64_t length;
    uint64_t keep;
    uint64_t kept;     // entries left
    uint64_t dropped;  // added to the base
  };
  const Case cases[] = {
      {8192, 4096, 8192, 0},  // at most 2 x keep: left alone
      {8193, 4096, 4096, 4097},
      {20000, 4096, 4096, 15904},
      {0, 4096, 0, 0},
      {3, 1, 1, 2},
      {2, 1, 2, 0},
  };
  for (const Case& c : cases) {
    sim::Level level;
    sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
    each_log(s, [&](const std::string&, auto& log, uint64_t* base) {
      fill(log, c.length);
      if (base) *base = 7;
    });

    sim::trim_history(s, c.keep);

    each_log(s, [&](const std::string& name, auto& log, uint64_t* base) {
      SCOPED_TRACE(name + " of " + std::to_string(c.length) + " with keep " + std::to_string(c.keep));
      ASSERT_EQ(log.size(), c.kept);
      // The newest entries remain, oldest first.
      for (uint64_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i].tick, c.length - c.kept + i);
      if (base) {
        EXPECT_EQ(*base, 7 + c.dropped);
      }
      if (c.dropped > 0) {
        EXPECT_EQ(log.capacity(), 2 * c.keep);
      }
    });
  }
}

TEST(TrimHistory, LogLeftAloneKeepsItsReservedCapacity) {
  sim::Level level;
  sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
  each_log(s, [](const std::string&, auto& log, uint64_t*) {
    log.reserve(10000);
    fill(log, 8192);
  });
  sim::trim_history(s, 4096);
  each_log(s, [](const std::string& name, auto& log, uint64_t* base) {
    SCOPED_TRACE(name);
    EXPECT_EQ(log.size(), 8192u);
    EXPECT_GE(log.capacity(), 10000u);
    if (base) {
      EXPECT_EQ(*base, 0u);
    }
  });
}

TEST(TrimHistory, KeepZeroEmptiesEveryLogAndCountsItsEntries) {
  sim::Level level;
  sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
  uint64_t length = 0;
  each_log(s, [&](const std::string&, auto& log, uint64_t*) { fill(log, length++); });  // 0, 1, 2 ...

  sim::trim_history(s, 0);

  uint64_t expected_base = 0;
  each_log(s, [&](const std::string& name, auto& log, uint64_t* base) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(log.capacity(), 0u);
    if (base) {
      EXPECT_EQ(*base, expected_base);
    }
    ++expected_base;
  });
}

TEST(TrimHistory, LogsAreTrimmedEachOnItsOwn) {
  sim::Level level;
  sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
  fill(s.damage_log.entries, 9);
  fill(s.radio_log.entries, 4);
  fill(s.supply_log, 5);

  sim::trim_history(s, 2);

  EXPECT_EQ(s.damage_log.entries.size(), 2u);
  EXPECT_EQ(s.damage_log.entries.front().tick, 7u);
  EXPECT_EQ(s.damage_log.base, 7u);
  EXPECT_EQ(s.radio_log.entries.size(), 4u);
  EXPECT_EQ(s.radio_log.base, 0u);
  EXPECT_EQ(s.supply_log.size(), 2u);
  EXPECT_EQ(s.supply_log.front().tick, 3u);

  // A second trim counts on from the first: absolute numbers stay base + position.
  fill(s.damage_log.entries, 5);
  sim::trim_history(s, 2);
  EXPECT_EQ(s.damage_log.base, 10u);
}

TEST(TrimHistory, KeepTooLargeToDoubleLeavesEveryLogAlone) {
  sim::Level level;
  sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
  each_log(s, [](const std::string&, auto& log, uint64_t*) { fill(log, 3); });
  for (uint64_t keep : {uint64_t{1} << 63, std::numeric_limits<uint64_t>::max()}) {
    sim::trim_history(s, keep);
    each_log(s, [](const std::string& name, auto& log, uint64_t* base) {
      SCOPED_TRACE(name);
      EXPECT_EQ(log.size(), 3u);
      if (base) {
        EXPECT_EQ(*base, 0u);
      }
    });
  }
}

}  // namespace
