// Feeds arbitrary bytes, up to a datagram's payload, to the snapshot decoder, as a client receives them. Whatever
// decodes must size as it encodes, decode again from its own encoding to the same bytes, and apply to no baseline
// and then to its own result without leaving the lists its rows name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "replica/delta.h"
#include "replica/encoding.h"

namespace {

// The largest UDP payload over IPv4, less the Snapshot datagram's type byte.
constexpr size_t MAX_PAYLOAD_BYTES = 65507 - 1;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_snapshot: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MAX_PAYLOAD_BYTES) return 0;
  auto delta = replica::decode(std::span(data, size));
  if (!delta) {
    check(!delta.error().text().empty(), "error text");
    return 0;
  }
  auto written = replica::encode(*delta);
  check(written.has_value(), "a decoded delta encodes");
  const std::vector<uint8_t>& encoded = *written;
  check(encoded.size() == replica::delta_size(*delta), "size matches the encoding");
  auto again = replica::decode(encoded);
  check(again.has_value(), "its own encoding decodes");
  auto rewritten = replica::encode(*again);
  check(rewritten.has_value() && *rewritten == encoded, "the encoding is stable");
  replica::Replica first = replica::apply(nullptr, *delta);
  check(first.players.size() == delta->player_count && first.objects.size() == delta->object_count, "counts");
  replica::Replica second = replica::apply(&first, *delta);
  check(second.objects.size() == delta->object_count, "applies to its own result");
  return 0;
}
