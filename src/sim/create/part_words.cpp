// The word tables of physics parts: the grip words with their bits, and the template kinds that make a part of
// their own. The grip value of a part is its word or a plain unsigned 8-bit number.
#include "sim/create/part_words.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/numbers.h"
#include "base/unicode.h"

namespace create {

namespace {

struct GripWord {
  std::string_view word;
  uint8_t bits;
};

constexpr std::array<GripWord, 8> GRIP_WORDS = {{
    {"c_pgfnogrip", 0},
    {"c_pgfcontactgrip", 1},
    {"c_pgfrollgrip", 2},
    {"c_pgfenginegrip", 4},
    {"c_pgfrollgripwhenoccupied", 8},
    {"c_pgfdummygrip", 32},
    {"c_pgfenginedummygrip", 36},
    {"c_pgfstaticfriction", 128},
}};

constexpr std::array<std::string_view, 7> PART_KINDS = {"Wing",        "Engine",         "Camera",          "FireArms",
                                                        "LandingGear", "FloatingBundle", "RotationalBundle"};

}  // namespace

std::optional<uint8_t> grip_flags(std::string_view text) {
  const std::string lower = base::ascii_lower(text);
  for (const GripWord& g : GRIP_WORDS) {
    if (lower == g.word) return g.bits;
  }
  return base::parse_int<uint8_t>(text);
}

bool is_part_kind(std::string_view kind) {
  return std::any_of(PART_KINDS.begin(), PART_KINDS.end(),
                     [&](std::string_view k) { return base::ascii_iequals(kind, k); });
}

}  // namespace create
