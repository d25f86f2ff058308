// The defending side from the last "objectivemanager.setdefender" command (an unsigned 32-bit decimal with an
// optional '+'; anything else leaves no defender). The objectives themselves join with the objective rules.
#include "sim/modes/objective_setup.h"

#include "base/unicode.h"
#include "base/white_space.h"

namespace objective {
namespace {

std::optional<uint32_t> read_u32(std::string_view text) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace

std::optional<sim::ObjectiveState> setup(const con::TemplateRegistry& registry) {
  sim::ObjectiveState state;
  for (const con::Property& command : registry.settings) {
    if (base::ascii_lower(command.name) != "objectivemanager.setdefender") continue;
    const auto v = command.values.empty() ? std::nullopt : read_u32(base::trim_white_space(command.values[0]));
    state.defender = static_cast<sim::Side>(v.value_or(0));
  }
  return state;
}

}  // namespace objective
