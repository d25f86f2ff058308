// A baseline held as a capture and the rows a cut snapshot left out stands for the Replica the client holds:
// made whole it is what applying the cut snapshot gives, and the next difference against it, made from the
// capture's shared difference, is the difference against that whole Replica, byte for byte. Seeded pairs shaped
// as captures, not-a-number values and lists that grow and shrink included, over two cut snapshots in a row.
#include <gtest/gtest.h>

#include <random>

#include "replica/delta_view.h"
#include "replica/patch.h"
#include "replica_gen.h"

namespace replica {
namespace {

using testing::bits;
using testing::bytes_of;
using testing::GenOptions;
using testing::mutated;
using testing::random_replica;

constexpr int PAIRS = 1500;

// A snapshot of `d` that carries every count and placed change but leaves out rows at random.
struct CutView {
  std::vector<const ObjectChange*> objects;
  std::vector<const PlayerEntry*> players;
  std::vector<const NameEntry*> names;
  std::vector<const InputsEntry*> inputs;
  std::vector<const ReplicaPlaced*> placed;
  DeltaView view;

  CutView(const Diff& d, std::mt19937_64& rng) {
    std::bernoulli_distribution keep(0.6);
    for (const ObjectChange* e : d.objects) if (keep(rng)) objects.push_back(e);
    for (const auto& e : d.players) if (keep(rng)) players.push_back(&e);
    for (const auto& e : d.names) if (keep(rng)) names.push_back(&e);
    for (const auto& e : d.inputs) if (keep(rng)) inputs.push_back(&e);
    placed.assign(d.placed.begin(), d.placed.end());
    view = DeltaView{.tick = d.tick, .base_tick = d.base_tick, .conquest = d.conquest, .players = players,
                     .player_count = d.player_count, .names = names, .inputs = inputs,
                     .object_count = d.object_count, .objects = objects, .catching_up = keep(rng),
                     .events_until = d.tick, .ctf = d.ctf, .placed = placed, .placed_gone = d.placed_gone,
                     .round = d.round, .settings = d.settings};
  }
};

// The Replica as the client keeps it, without the lists that only say what the last snapshot left out.
std::vector<uint8_t> held_bits(Replica r) {
  r.deferred_objects.clear();
  r.deferred_players.clear();
  return bits(r);
}

TEST(PatchedBaseline, StandsForTheWholeReplicaThroughTwoCutSnapshots) {
  for (uint64_t seed = 1; seed <= PAIRS; ++seed) {
    std::mt19937_64 rng(seed);
    const GenOptions options{.nan = seed % 2 == 0};
    const Replica first = random_replica(rng, options);
    const Replica second = mutated(first, rng, options);
    const Replica third = mutated(second, rng, options);
    const Replica fourth = mutated(third, rng, options);

    // The first cut snapshot, against a whole baseline.
    Diff d1;
    diff_into(d1, second, &first);
    CutView cut1(d1, rng);
    Replica whole1;
    apply_into(whole1, &first, cut1.view);
    Patch patch1;
    patch1.prepare(second);
    patch_from(patch1, d1, cut1.view, HeldBaseline{.replica = &first});
    Replica made1;
    materialize(made1, second, patch1);
    ASSERT_EQ(held_bits(made1), held_bits(whole1)) << "seed " << seed;

    // The next difference from the capture's shared one.
    Diff shared2, full2, patched2;
    diff_into(shared2, third, &second);
    diff_into(full2, third, &whole1);
    patch_diff_into(patched2, shared2, third, patch1);
    ASSERT_EQ(bytes_of(to_delta(patched2)), bytes_of(to_delta(full2))) << "seed " << seed;

    // A second cut snapshot, made from the patched baseline.
    CutView cut2(patched2, rng);
    Replica whole2;
    apply_into(whole2, &whole1, cut2.view);
    Patch patch2;
    patch2.prepare(third);
    patch_from(patch2, patched2, cut2.view, HeldBaseline{.replica = &second, .patch = &patch1});
    Replica made2;
    materialize(made2, third, patch2);
    ASSERT_EQ(held_bits(made2), held_bits(whole2)) << "seed " << seed;
    EXPECT_EQ((HeldBaseline{.replica = &third, .patch = &patch2}).catching_up(), cut2.view.catching_up);

    Diff shared3, full3, patched3;
    diff_into(shared3, fourth, &third);
    diff_into(full3, fourth, &whole2);
    patch_diff_into(patched3, shared3, fourth, patch2);
    ASSERT_EQ(bytes_of(to_delta(patched3)), bytes_of(to_delta(full3))) << "seed " << seed;

    // Made whole and brought forward in place, as a baseline that cannot stay patched is.
    CutView cut3(patched3, rng);
    Replica onto = made2;
    apply_onto(onto, cut3.view);
    Replica applied;
    apply_into(applied, &whole2, cut3.view);
    ASSERT_EQ(bits(onto), bits(applied)) << "seed " << seed;
  }
}

// Every value of `r` changed in place, its tables keeping their rows and room: a capture written over.
void write_over(Replica& r) {
  for (ReplicaObject& o : r.objects) {
    o.position.x += 1000.0f;
    o.serial += 7;
    o.template_name += "x";
  }
  for (Retained<ReplicaInputs>& in : r.inputs) {
    if (in) {
      in->mask ^= 1;
    } else {
      in.emplace().mask = 1;
    }
  }
}

// Rows held by naming a lasting capture, passed on from one patch to the next, give the whole Replica's difference
// with their changes made once for every patch naming them, and keep their values once the patches are told to,
// when the captures they name are written over.
TEST(PatchedBaseline, RowsNamedInACaptureKeepTheirValuesWhenItIsWrittenOver) {
  for (uint64_t seed = 1; seed <= PAIRS / 5; ++seed) {
    std::mt19937_64 rng(seed);
    const GenOptions options{.nan = seed % 2 == 0};
    const Replica first = random_replica(rng, options);
    const Replica second = mutated(first, rng, options);
    const Replica third = mutated(second, rng, options);
    Replica first_capture = first, second_capture = second;

    Diff d1;
    diff_into(d1, second, &first);
    CutView cut1(d1, rng);
    Replica whole1;
    apply_into(whole1, &first, cut1.view);
    Patch patch1;
    patch1.prepare(second);
    patch_from(patch1, d1, cut1.view, HeldBaseline{.replica = &first_capture, .lasting = true});

    Diff shared2, patched2, full2;
    diff_into(shared2, third, &second_capture);
    patch_diff_into(patched2, shared2, third, patch1);
    diff_into(full2, third, &whole1);
    // The named rows' changes made once and shared: two clients holding the same patch get the same difference.
    ChangeMemo memo;
    memo.reset(third);
    for (int client = 0; client < 2; ++client) {
      Diff memoized;
      patch_diff_into(memoized, shared2, third, patch1, &memo);
      ASSERT_EQ(bytes_of(to_delta(memoized)), bytes_of(to_delta(full2))) << "seed " << seed;
    }
    CutView cut2(patched2, rng);
    Replica whole2;
    apply_into(whole2, &whole1, cut2.view);
    Patch patch2;
    patch2.prepare(third);
    patch_from(patch2, patched2, cut2.view,
               HeldBaseline{.replica = &second_capture, .patch = &patch1, .lasting = true});

    for (Replica* capture : {&first_capture, &second_capture}) {
      patch1.keep_values_of(*capture);
      patch2.keep_values_of(*capture);
      write_over(*capture);
    }
    Replica made1, made2;
    materialize(made1, second, patch1);
    materialize(made2, third, patch2);
    ASSERT_EQ(held_bits(made1), held_bits(whole1)) << "seed " << seed;
    ASSERT_EQ(held_bits(made2), held_bits(whole2)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace replica
