// Seeded random Replicas for the round-trip tests, shaped as captures are (quantised values, rows in order,
// placed objects in ascending row) but reaching the corners: saturated and not-a-number values, -0, empty and
// grown lists. Also the bytes of a Replica for comparisons bit for bit: quantised values by their bit patterns,
// values compared as floats by theirs but for the sign of a zero.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "replica/delta.h"
#include "replica/replica.h"

namespace replica::testing {

struct GenOptions {
  bool nan = true;  // not-a-number values in the fields that are not quantised
};

Replica random_replica(std::mt19937_64& rng, const GenOptions& options);
// A copy of `base` with some fields, rows and lists changed, grown or shrunk, as a later tick would.
Replica mutated(const Replica& base, std::mt19937_64& rng, const GenOptions& options);

// The payload of a delta; a test fails when the encoder reports its sizes and fields out of step.
std::vector<uint8_t> bytes_of(const ReplicaDelta& delta);

// Every field of the Replica, floats by their bits.
std::vector<uint8_t> bits(const Replica& r);

}  // namespace replica::testing
