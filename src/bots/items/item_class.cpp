// The word lists of the item classes, searched in the order given; a word matches anywhere in the lowered name.
// The class launcher list is the first five words of the launcher test list only, so "rpg" or "law" make a
// launcher for is_launcher yet keep the caller's class.
#include "bots/items/item_class.h"

#include <array>
#include <span>
#include <string>

#include "base/unicode.h"

namespace weapons {

namespace {

constexpr std::array<std::string_view, 1> GRENADE = {"grenade"};
constexpr std::array<std::string_view, 8> GEAR = {"knife",    "medpack", "repairpack", "binocular",
                                                  "landmine", "exppack", "detonator",  "explosive"};
constexpr std::array<std::string_view, 5> CLASS_LAUNCHER = {"bazooka", "panzershreck", "panzerschreck", "piat",
                                                            "rocket"};
constexpr std::array<std::string_view, 7> CLASS_PISTOL = {"colt",   "walter", "luger", "tokarev",
                                                          "nambu", "pistol", "tt33"};
constexpr std::array<std::string_view, 13> LAUNCHER_TEST = {
    "bazooka", "panzershreck", "panzerschreck", "piat", "rocket", "rpg",      "at4",
    "smaw",    "carlgustav",   "carl_gustav",   "law",  "plx",    "flechette"};
constexpr std::array<std::string_view, 8> EXTRA_PISTOL = {"beretta", "browning", "hipo",  "makarov",
                                                          "glock",   "m1911",    "dh-17", "dl44"};

bool any_in(std::string_view lowered, std::span<const std::string_view> words) {
  for (std::string_view w : words) {
    if (lowered.find(w) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string_view name(ItemClass c) {
  switch (c) {
    case ItemClass::Repeating: return "Repeating";
    case ItemClass::FireOnce: return "FireOnce";
    case ItemClass::Launcher: return "Launcher";
    case ItemClass::Pistol: return "Pistol";
    case ItemClass::Grenade: return "Grenade";
    case ItemClass::Gear: return "Gear";
  }
  return "?";
}

ItemClass item_class(std::string_view item, ItemClass default_class) {
  const std::string lowered = base::ascii_lower(item);
  if (any_in(lowered, GRENADE)) return ItemClass::Grenade;
  if (any_in(lowered, GEAR)) return ItemClass::Gear;
  if (any_in(lowered, CLASS_LAUNCHER)) return ItemClass::Launcher;
  if (any_in(lowered, CLASS_PISTOL)) return ItemClass::Pistol;
  return default_class;
}

bool is_launcher(std::string_view item) {
  const std::string lowered = base::ascii_lower(item);
  return any_in(lowered, LAUNCHER_TEST) && !any_in(lowered, GRENADE);
}

bool is_pistol(std::string_view item) {
  if (item_class(item, ItemClass::FireOnce) == ItemClass::Pistol) return true;
  return any_in(base::ascii_lower(item), EXTRA_PISTOL);
}

}  // namespace weapons
