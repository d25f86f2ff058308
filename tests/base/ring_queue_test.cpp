#include "base/ring_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>

namespace base {
namespace {

void expect_same(const RingQueue<uint64_t>& q, const std::deque<uint64_t>& model) {
  ASSERT_EQ(q.size(), model.size());
  for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(q[i], model[i]) << "element " << i;
}

// Pushes and pops in random runs keep the order of a deque across every wrap of the ring and every growth.
TEST(RingQueue, KeepsFirstInFirstOutAcrossWrapsAndGrowth) {
  struct Case {
    size_t room;     // room given ahead
    int push_bias;   // pushes in 10 steps
  };
  const Case cases[] = {{0, 5}, {0, 6}, {3, 5}, {64, 4}, {1, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << ", bias " << c.push_bias);
    RingQueue<uint64_t> q;
    q.reserve(c.room);
    std::deque<uint64_t> model;
    std::mt19937 random(7);
    uint64_t next = 0;
    for (int step = 0; step < 5000; ++step) {
      if (model.empty() || static_cast<int>(random() % 10) < c.push_bias) {
        q.push_back(next);
        model.push_back(next++);
      } else {
        ASSERT_EQ(q.front(), model.front());
        q.pop_front();
        model.pop_front();
      }
      expect_same(q, model);
    }
  }
}

// A queue that never holds more than its room keeps its block: filling and emptying it forever takes no more.
TEST(RingQueue, KeepsItsRoomWhileItHoldsNoMore) {
  RingQueue<uint64_t> q;
  q.reserve(5);
  const size_t room = q.capacity();
  ASSERT_EQ(room, 5u);
  for (uint64_t round = 0; round < 100; ++round) {
    for (uint64_t i = 0; i < 1 + round % 5; ++i) q.push_back(round * 10 + i);
    while (!q.empty()) q.pop_front();
  }
  EXPECT_EQ(q.capacity(), room);
  for (uint64_t i = 0; i < 6; ++i) q.push_back(i);
  EXPECT_EQ(q.capacity(), 10u) << "a push into a full ring doubles it";
  for (uint64_t i = 0; i < 6; ++i) EXPECT_EQ(q[i], i);
}

TEST(RingQueue, ClearEmptiesAndKeepsTheRoom) {
  RingQueue<uint64_t> q;
  for (uint64_t i = 0; i < 20; ++i) q.push_back(i);
  const size_t room = q.capacity();
  q.clear();
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.capacity(), room);
  q.push_back(42);
  EXPECT_EQ(q.front(), 42u);
}

}  // namespace
}  // namespace base
