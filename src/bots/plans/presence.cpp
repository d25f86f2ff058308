// The presence kernel, built behind the one-time initialiser of a function-local constant, and the level family.
#include "bots/plans/presence.h"

#include <array>
#include <cmath>

namespace bots {

namespace {

std::array<KernelEntry, 25> build_kernel() {
  std::array<KernelEntry, 25> kernel{};
  size_t n = 0;
  float sum = 0;
  for (int32_t dj = -2; dj <= 2; ++dj)
    for (int32_t di = -2; di <= 2; ++di) {
      const float w = 1.0f - std::sqrt(static_cast<float>(di * di + dj * dj)) / 3.0f;
      kernel[n++] = KernelEntry{.di = di, .dj = dj, .w = w};  // every offset up to 2 has w > 0
      sum += w;
    }
  for (KernelEntry& e : kernel) e.w /= sum;
  return kernel;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const KernelEntry> presence_kernel() {
  static const std::array<KernelEntry, 25> kernel = build_kernel();
  return kernel;
}

bool mod_family(std::string_view level_name) {
  if (level_name.size() < 3 || level_name[2] != '_') return false;
  const char a = lower(level_name[0]);
  const char b = lower(level_name[1]);
  return (a == 'd' || a == 'g') && b == 'c';
}

}  // namespace bots
