// Seeded sample contents for archives, tests and benchmarks: text like the game's scripts, binary like its meshes
// and tables, and incompressible noise. The same size and seed always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/files.h"

namespace gamemaker {

// Script-like lines: commands, object names, numbers.
base::Bytes sample_text(size_t size, uint64_t seed);

// Records of small integers, floats and repeated runs, as in meshes and tables.
base::Bytes sample_binary(size_t size, uint64_t seed);

// Uniform random bytes.
base::Bytes sample_noise(size_t size, uint64_t seed);

}  // namespace gamemaker
