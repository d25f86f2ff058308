// Arbitrary bytes as a navigation-mesh cache file: a refusal, or a record that keeps its invariants and whose
// encoding decodes back to the same record, never a crash or a reservation beyond the decoder's bound.
#include <cstddef>
#include <cstdint>

#include "nav/navmesh/navmesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto mesh = navmesh::decode(std::span(data, size));
  if (!mesh) return 0;
  if (!navmesh::check_invariants(*mesh)) __builtin_trap();
  const auto bytes = navmesh::encode(*mesh);
  if (bytes.size() != navmesh::encoded_size(*mesh) || bytes.size() > size) __builtin_trap();
  auto again = navmesh::decode(bytes);
  if (!again || !again->same_record(*mesh) || navmesh::mesh_hash(*again) != navmesh::mesh_hash(*mesh)) {
    __builtin_trap();
  }
  return 0;
}
