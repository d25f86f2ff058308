// Two small pieces of the side's team code: the weights with which a sighting is spread over the 5 x 5 presence
// cells round it (built once, read-only afterwards, summing to 1), and whether a level belongs to the "dc_" /
// "gc_" family, whose members tune themselves on their first tick.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace bots {

struct KernelEntry {
  int32_t di = 0;  // cell offsets, -2 to 2
  int32_t dj = 0;
  float w = 0;     // weight
};

// 25 entries, dj outer and di inner, each 1 - sqrt(di² + dj²) / 3 over their sum.
std::span<const KernelEntry> presence_kernel();

// True when the name, ASCII letters lower-cased, begins with "dc_" or "gc_".
bool mod_family(std::string_view level_name);

}  // namespace bots
