// The names of the control inputs by PlayerInput index, as the game's scripts write them ("c_PIYaw" to
// "c_PINone"), and the reader of a part's input property. Indexes without a name never match.
#include "sim/craft_readers.h"

#include <array>
#include <cmath>
#include <limits>

#include "base/unicode.h"

namespace craft {
namespace {

constexpr std::array<std::string_view, sim::CRAFT_INPUTS> INPUT_NAMES = {
    "c_PIYaw", "c_PIPitch", "c_PIRoll", "c_PIThrottle", "c_PIMouseLookX", "c_PIMouseLookY", "c_PICameraX",
    "c_PICameraY", "c_PIFire", "c_PIAction", "c_PIUse", "c_PIMouseLook", "c_PIWalk", "c_PIRun", "c_PIMenuSelect1",
    "c_PIMenuSelect2", "c_PIMenuSelect3", "c_PIMenuSelect4", "c_PIMenuSelect5", "c_PIMenuSelect6",
    "c_PIMenuSelect7", "c_PIMenuSelect8", "c_PIMenuSelect9", "c_PIAltFire", "c_PIReload", "c_PIDrop",
    "c_PIToggleCameraMode", "c_PIToggleCamera", "c_PILie", "c_PICrouch", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "c_PISayAll", "c_PISayTeam", "c_PINextItem", "c_PIPrevItem", "c_PICommunication", "",
    "c_PIMap", "c_PIZoomMap", "", "", "", "c_PINone"};

}  // namespace

std::optional<uint64_t> input_index_by_name(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (size_t i = 0; i < INPUT_NAMES.size(); ++i) {
    if (!INPUT_NAMES[i].empty() && base::ascii_iequals(INPUT_NAMES[i], text)) return i;
  }
  return std::nullopt;
}

std::optional<uint64_t> input_by_name(const create::TemplateNode& node, std::string_view property) {
  const create::PropertyValue* v = create::find_property(node, property);
  if (!v) return std::nullopt;
  if (const auto* n = std::get_if<create::Number>(v)) {
    // Truncated toward zero; negatives and NaN give 0, values past the range the largest index.
    const double x = n->value;
    if (!(x > 0)) return 0;
    if (x >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(std::trunc(x));
  }
  if (const auto* t = std::get_if<create::Text>(v)) return input_index_by_name(t->text);
  return std::nullopt;
}

}  // namespace craft
