// The difference's sections and the application's rules on small hand-made Replicas: what is sent without a
// baseline, single-step moves, wrapping quaternion components, part lists that grow and shrink, seats left,
// values that are not numbers, placed objects moved and gone, cut snapshots and shrinking player tables.
#include "replica/delta.h"

#include <gtest/gtest.h>

#include <limits>

#include "replica/quantise.h"
#include "replica_gen.h"

namespace replica {
namespace {

// Tests in this part compare two hand-made Replicas with diff, check which fields the ReplicaDelta
// carries, and often pass it to apply with the same baseline to get the new state back. An
// optional field that is empty in a delta means unchanged, so apply takes it from the baseline.
// Others write a delta by hand to reach cases such as unsorted rows. NaN serves the one value that
// differs even from itself.
const float NaN = std::numeric_limits<float>::quiet_NaN();

ReplicaObject tank() {
  return ReplicaObject{.template_name = "Sherman",
                       .position = {10, 2, -5},
                       .rotation = {0, 0, 0, 32767},
                       .parts = {{0, 0, 0}, {1.5f, 0, 0}},
                       .hit_points = 100.0f,
                       .team = 1,
                       .serial = 7};
}

// Players, names and inputs are parallel lists with one entry per player. The player's soldier is
// object row 1, seated in the tank at row 0. Placed objects carry their own row numbers, here 2
// and 5, in ascending order with gaps.
Replica world() {
  Replica r{.tick = 100};
  r.players = {ReplicaPlayer{.team = 1, .soldier = 1}};
  r.names = {"Pvt"};
  r.inputs = {std::nullopt};
  r.objects = {tank(), ReplicaObject{.template_name = "USSoldier", .team = 1, .vehicle = 0, .seat = 2,
                                     .hidden = true, .serial = 8}};
  r.placed = {ReplicaPlaced{.row = 2, .template_name = "kit"}, ReplicaPlaced{.row = 5, .template_name = "kit"}};
  return r;
}

TEST(ReplicaDiff, WithoutBaselineEverythingIsSentButEmptySections) {
  Replica r = world();
  ReplicaDelta d = diff(r, nullptr);
  EXPECT_FALSE(d.base_tick);
  EXPECT_TRUE(d.settings.has_value());  // the defaults too
  EXPECT_FALSE(d.round);                // all zero, as the empty Replica
  EXPECT_FALSE(d.ctf);                  // no flags or objectives, no captures
  EXPECT_FALSE(d.conquest);
  EXPECT_EQ(d.players.size(), 1u);
  EXPECT_EQ(d.names.size(), 1u);
  EXPECT_EQ(d.inputs.size(), 1u);  // absent inputs still differ from a missing row
  EXPECT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(d.placed.size(), 2u);
  // Equals the Replica's own tick, which world() sets to 100.
  EXPECT_EQ(d.events_until, 100u);
}

TEST(ReplicaDiff, OneStepAlongXIsTheOnlyChange) {
  Replica base = world();
  Replica now = base;
  now.tick = 101;
  // One position step is 1/1024, and 10 + 1/1024 is exact in a float, so the delta is the whole
  // number 1.
  now.objects[0].position.x = 10.0f + 1.0f / 1024.0f;
  ReplicaDelta d = diff(now, &base);
  ASSERT_EQ(d.objects.size(), 1u);
  const ObjectDelta& o = d.objects[0];
  EXPECT_EQ(o.row, 0u);
  EXPECT_EQ(o.position, (std::array<int32_t, 3>{1, 0, 0}));
  EXPECT_FALSE(o.template_name || o.rotation || o.velocity || o.spin || o.parts || o.hit_points || o.team ||
               o.vehicle || o.seat || o.hidden || o.serial);
  EXPECT_EQ(d.base_tick, 100u);
  // Settings equal to the baseline's are left out, unlike in the test above, where there is no
  // baseline to hold them.
  EXPECT_FALSE(d.settings);
}

TEST(ReplicaDiff, QuaternionComponentFromTopToBottom) {
  Replica base = world(), now = world();
  base.objects[0].rotation = {32767, 0, 0, 0};
  now.objects[0].rotation = {-32768, 0, 0, 0};
  ReplicaDelta d = diff(now, &base);
  ASSERT_EQ(d.objects.size(), 1u);
  // The difference, -32768 - 32767 = -65535, does not fit 16 bits, so it is carried in an int32;
  // adding it to 32767 gives -32768 back.
  EXPECT_EQ(d.objects[0].rotation, (std::array<int32_t, 4>{-65535, 0, 0, 0}));
  EXPECT_EQ(apply(&base, d).objects[0].rotation, now.objects[0].rotation);
}

TEST(ReplicaDiff, PartListsGrowAndShrink) {
  struct Case {
    std::vector<Vec3> before, after;
    uint16_t count;
    size_t changed;
  };
  // A part the baseline lacks is compared with zero. In the last case three parts are added, but
  // only the one at 0.25 is listed as changed; the count alone brings in the two zero ones.
  // Shrinking needs no changed entries, as the count cuts off the tail.
  const Case cases[] = {
      {{{0, 0, 0}, {1.5f, 0, 0}}, {{0, 0, 0}, {1.5f, 0, 0}, {0, 0, 0}}, 3, 0},  // only the count
      {{{0, 0, 0}, {1.5f, 0, 0}, {2, 2, 2}}, {{0, 0, 0}}, 1, 0},
      {{{0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.25f, 0, 0}}, 4, 1},
  };
  for (const Case& c : cases) {
    Replica base = world(), now = world();
    base.objects[0].parts = c.before;
    now.objects[0].parts = c.after;
    ReplicaDelta d = diff(now, &base);
    ASSERT_EQ(d.objects.size(), 1u);
    ASSERT_TRUE(d.objects[0].parts);
    EXPECT_EQ(d.objects[0].parts->part_count, c.count);
    EXPECT_EQ(d.objects[0].parts->changed.size(), c.changed);
    EXPECT_EQ(apply(&base, d).objects[0].parts, c.after);
  }
}

TEST(ReplicaDiff, SoldierLeavingItsVehicle) {
  Replica base = world(), now = world();
  now.objects[1].vehicle.reset();
  now.objects[1].seat = 0;
  now.objects[1].hidden = false;
  ReplicaDelta d = diff(now, &base);
  ASSERT_EQ(d.objects.size(), 1u);
  const ObjectDelta& o = d.objects[0];
  // The field is an optional within an optional: the outer one tells that the vehicle changed, the
  // inner one holds the new value or none.
  ASSERT_TRUE(o.vehicle);
  EXPECT_FALSE(o.vehicle->has_value());  // changed to absent
  EXPECT_EQ(o.seat, 0u);
  EXPECT_EQ(o.hidden, false);
  Replica after = apply(&base, d);
  EXPECT_FALSE(after.objects[1].vehicle);
  EXPECT_FALSE(after.objects[1].hidden);
}

TEST(ReplicaDiff, HitPointsThatAreNotANumberAreSentEveryTime) {
  Replica base = world();
  base.objects[0].hit_points = NaN;
  Replica now = base;
  // Both sides hold the same bits, yet the comparison finds them unequal, so the field goes out
  // again; the tank's other fields stay out.
  ReplicaDelta d = diff(now, &base);
  ASSERT_EQ(d.objects.size(), 1u);
  ASSERT_TRUE(d.objects[0].hit_points && d.objects[0].hit_points->has_value());
  EXPECT_TRUE(std::isnan(**d.objects[0].hit_points));
  EXPECT_FALSE(d.objects[0].position);
}

TEST(ReplicaDiff, PlacedObjectsMovedAndGone) {
  Replica base = world(), now = world();
  now.placed[0].position.x = 1.0f / 1024.0f;  // row 2 moved one step
  now.placed.erase(now.placed.begin() + 1);    // row 5 gone
  now.placed.push_back({.row = 9, .template_name = "crate"});
  ReplicaDelta d = diff(now, &base);
  ASSERT_EQ(d.placed.size(), 2u);
  EXPECT_EQ(d.placed[0].row, 2u);
  EXPECT_EQ(d.placed[1].row, 9u);
  // Row 5 is in the baseline but not in the new state, so it must be named, or apply would keep
  // it.
  EXPECT_EQ(d.placed_gone, (std::vector<uint32_t>{5}));
  Replica after = apply(&base, d);
  EXPECT_EQ(after.placed, now.placed);
}

TEST(ReplicaApply, PlacedEntriesEndOnceInAscendingRow) {
  Replica base = world();
  // The counts match world(); left at zero they would cut the player and object lists.
  ReplicaDelta d{.tick = 101, .player_count = 1, .object_count = 2};
  // Out of order on purpose: apply has to sort the rows, and the new row 2 must replace the
  // baseline's instead of standing beside it.
  d.placed = {{.row = 7, .template_name = "new"}, {.row = 2, .template_name = "moved"}, {.row = 0}};
  d.placed_gone = {5};
  Replica after = apply(&base, d);
  ASSERT_EQ(after.placed.size(), 3u);
  EXPECT_EQ(after.placed[0].row, 0u);
  EXPECT_EQ(after.placed[1].template_name, "moved");
  EXPECT_EQ(after.placed[2].row, 7u);
}

TEST(ReplicaApply, ACutDeltaKeepsTheBaselineOfWhatItLeftOut) {
  Replica base = world();
  Replica now = base;
  now.tick = 101;
  now.objects[0].position = {11, 2, -5};
  now.objects[1].serial = 9;
  ReplicaDelta d = diff(now, &base);
  ASSERT_EQ(d.objects.size(), 2u);
  // What remains is the entry for row 1, now first in the list; apply goes by its row field, not
  // its place.
  d.objects.erase(d.objects.begin());  // the budget left the tank out
  d.deferred_objects = {0};
  Replica held = apply(&base, d);
  EXPECT_EQ(held.objects[0].position, base.objects[0].position);
  EXPECT_EQ(held.objects[1].serial, 9u);
  EXPECT_EQ(held.deferred_objects, (std::vector<uint32_t>{0}));
  // The next snapshot, against what the client now holds, sends the rest.
  ReplicaDelta next = diff(now, &held);
  ASSERT_EQ(next.objects.size(), 1u);
  // The baseline is what the client holds, with the tank still at x = 10, so the full move to 11
  // is sent: 1 m is 1024 steps.
  EXPECT_EQ(next.objects[0].position, (std::array<int32_t, 3>{1024, 0, 0}));
  EXPECT_EQ(testing::bits(apply(&held, next)), testing::bits(now));
}

TEST(ReplicaApply, CountsTruncateAndGrowTheRowLists) {
  Replica base = world();
  base.players.resize(3);
  base.names.resize(3);
  base.inputs.resize(3);
  ReplicaDelta d{.tick = 101, .player_count = 1, .object_count = 4};
  // Row 3 lies past the baseline's two objects. Row 2 gets no entry at all and must come out as a
  // default object.
  d.objects.push_back(ObjectDelta{.row = 3, .parts = PartsChange{.part_count = 2, .changed = {{.index = 1}}}});
  Replica after = apply(&base, d);
  // One player count cuts all three parallel lists from 3 to 1.
  EXPECT_EQ(after.players.size(), 1u);
  EXPECT_EQ(after.names.size(), 1u);
  EXPECT_EQ(after.inputs.size(), 1u);
  ASSERT_EQ(after.objects.size(), 4u);
  EXPECT_EQ(after.objects[2], ReplicaObject{});
  EXPECT_EQ(after.objects[3].parts.size(), 2u);
  EXPECT_EQ(after.settings, ServerSettings{});
}

TEST(ReplicaApply, TheDeltaOfIdenticalReplicasKeepsTheBaselineButItsAssemblyFields) {
  Replica base = world();
  base.deferred_players = {3};
  base.catching_up = true;
  // The same Replica stands on both sides, so its deferred players and catching_up flag are set in
  // the new state too, and diff still doesn't carry them over.
  ReplicaDelta d = diff(base, &base);
  Replica after = apply(&base, d);
  EXPECT_TRUE(after.deferred_players.empty());
  EXPECT_FALSE(after.catching_up);
  // With the two fields put back, equal bits show that nothing else was lost or altered.
  after.deferred_players = {3};
  after.catching_up = true;
  EXPECT_EQ(testing::bits(after), testing::bits(base));
}

}  // namespace
}  // namespace replica
