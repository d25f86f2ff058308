// The preamble of the sim fuzz targets whose input is a script: the bytes are the one script at a path, run through
// the template registry as a level load runs it (sim/template_fixture.h), and a broken property stops the target
// with its name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/template_fixture.h"

namespace sim_fuzz {

// Larger inputs are left out: a level's mode scripts and an object script are a few kilobytes.
inline constexpr size_t MAX_SCRIPT_BYTES = 64 * 1024;

// The registry that running `data` as the script at `path` leaves.
inline con::TemplateRegistry run_script(std::string_view path, const uint8_t* data, size_t size) {
  return sim_test::run_script(std::string_view(reinterpret_cast<const char*>(data), size), path);
}

// Stops the fuzz target `target` with the property that broke.
[[noreturn]] inline void fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

}  // namespace sim_fuzz
