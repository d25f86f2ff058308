// The script vocabulary of the animation commands: the named input, sound-trigger and flag values, numbers in the
// commands, the mask words of active kit parts, and the text replacement that derives one state from another.
#include "sim/anim/machine.h"

#include "base/numbers.h"
#include "base/unicode.h"

namespace anim {
namespace {

struct NamedValue {
  std::string_view name;
  double value;
};

// Inputs (PlayerInput indices), sound triggers and state flags, by their lower-cased script names.
constexpr NamedValue NAMED_VALUES[] = {
    {"c_piyaw", 0},           {"c_pipitch", 1},           {"c_piroll", 2},           {"c_pithrottle", 3},
    {"c_pimouselookx", 4},    {"c_pimouselooky", 5},      {"c_picamerax", 6},        {"c_picameray", 7},
    {"c_pifire", 8},          {"c_piaction", 9},          {"c_piuse", 10},           {"c_pimouselook", 11},
    {"c_piwalk", 12},         {"c_pirun", 13},            {"c_pialtfire", 23},       {"c_pireload", 24},
    {"c_pidrop", 25},         {"c_pilie", 28},            {"c_picrouch", 29},        {"c_sststand", 1},
    {"c_sstwalk", 2},         {"c_sstrun", 3},            {"c_sstjump", 4},          {"c_ssttocrouch", 6},
    {"c_sstfromcrouch", 7},   {"c_sstcrouchmove", 8},     {"c_ssttocrawl", 9},       {"c_sststandup", 10},
    {"c_sstcrawlmove", 11},   {"c_ssttoswim", 12},        {"c_sstswim", 13},         {"c_sstswimstand", 14},
    {"c_sstfromswim", 15},    {"c_sstopenparachute", 16}, {"c_sstfallinghigh", 17},  {"c_sstparachuteland", 18},
    {"c_ssthitdamage", 19},   {"c_sstkilled", 21},        {"c_ssthealedbymedic", 22}, {"c_sstclimbladder", 23},
    {"c_asmplayonce", 0},     {"c_asmplaylooping", 1},    {"c_asmlooping", 1},       {"c_asmhideweapon", 2},
    {"c_asmlockfreelook", 4}, {"c_asmisswimming", 8},     {"c_asmisclimbing", 16},   {"c_asmiscrouching", 32},
    {"c_asmislying", 64},
};

struct MaskWord {
  std::string_view name;
  uint32_t bits;
};

constexpr MaskWord MASK_WORDS[] = {
    {"lying", ASM_LYING},
    {"swiming", ASM_SWIMMING},
    {"swimming", ASM_SWIMMING},
    {"climbing", ASM_CLIMBING},
    {"crouching", ASM_CROUCHING},
    {"c_asmislying", ASM_LYING},
    {"c_asmhideweapon", ASM_HIDE_WEAPON},
    {"c_asmisswimming", ASM_SWIMMING},
    {"c_asmisclimbing", ASM_CLIMBING},
    {"c_asmiscrouching", ASM_CROUCHING},
    {"c_asmlockfreelook", ASM_LOCK_FREE_LOOK},
};

}  // namespace

bool replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty() || replacement.empty() || text.empty() || pattern == replacement) return false;
  if (text.find(pattern) == std::string::npos) return false;
  std::string out;
  size_t at = 0;
  for (size_t found = text.find(pattern); found != std::string::npos; found = text.find(pattern, at)) {
    out.append(text, at, found - at);
    out.append(replacement);
    at = found + pattern.size();
  }
  out.append(text, at);
  text = std::move(out);
  return true;
}

std::optional<double> parse_value(std::string_view word) {
  const std::string lower = base::ascii_lower(word);
  for (const NamedValue& named : NAMED_VALUES) {
    if (named.name == lower) return named.value;
  }
  // A doubled minus sign, as some scripts write a negative number, counts once.
  if (word.starts_with("--")) word.remove_prefix(1);
  return base::parse_f64(word);
}

uint32_t mask_flag_by_name(std::string_view word) {
  const std::string lower = base::ascii_lower(word);
  for (const MaskWord& mask : MASK_WORDS) {
    if (mask.name == lower) return mask.bits;
  }
  return base::parse_int<uint32_t>(word).value_or(0);
}

}  // namespace anim
