// The kit role's word lists, tried in a fixed order on the kit's item names joined by blanks (no word holds a
// blank, so none matches across two names).
#include "bots/api/kit_role.h"

#include <array>

#include "base/unicode.h"

namespace bot_api {

namespace {

// Finds a kit's role by looking for known words in what it carries. kit_role takes the lowered
// names from kit_item_names, joins them and searches the result for the words of LISTS; the first
// word found settles the role. The words match as plain substrings, so a new one must be in lower
// case or it can't match.
struct RoleWords {
  KitRole role;
  std::span<const std::string_view> words;
};

constexpr std::array<std::string_view, 4> MEDIC = {"medikit", "medic", "medpack", "bacta"};
constexpr std::array<std::string_view, 4> ENGINEER = {"wrench", "repair", "pliers", "hydrospanner"};
constexpr std::array<std::string_view, 11> ANTI_TANK = {"bazooka", "panzerschreck", "piat",     "rpg",
                                                        "at4",     "law",           "stinger",  "smaw",
                                                        "carl",    "launcher",      "rocket"};
// "k98" does not occur inside "kar98", so both spellings are needed.
constexpr std::array<std::string_view, 7> SNIPER = {"sniper", "scope",       "k98",    "binocular",
                                                    "kar98",  "springfield", "enfield"};

// The order decides for a kit that matches several lists: "medikit k98" comes out as Medic, though
// the sniper list matches it too.
constexpr std::array<RoleWords, 4> LISTS = {{
    {KitRole::Medic, MEDIC},
    {KitRole::Engineer, ENGINEER},
    {KitRole::AntiTank, ANTI_TANK},
    {KitRole::Sniper, SNIPER},
}};

}  // namespace

std::string_view name(KitRole role) {
  switch (role) {
    case KitRole::Sniper: return "Sniper";
    case KitRole::Other: return "Other";
    case KitRole::AntiTank: return "AntiTank";
    case KitRole::Medic: return "Medic";
    case KitRole::Engineer: return "Engineer";
  }
  // Reached by a value outside the five enumerators, such as a cast number.
  return "?";
}

std::vector<std::string> kit_item_names(std::span<const sim::WeaponSummary> weapons) {
  std::vector<std::string> names;
  names.reserve(weapons.size());
  for (const sim::WeaponSummary& w : weapons) names.push_back(base::ascii_lower(w.name));
  return names;
}

// A kit without weapons joins to an empty text, which holds no word, and gives Other.
KitRole kit_role(std::span<const sim::WeaponSummary> weapons) {
  const std::vector<std::string> names = kit_item_names(weapons);
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += names[i];
  }
  for (const RoleWords& list : LISTS) {
    for (std::string_view word : list.words) {
      if (joined.find(word) != std::string::npos) return list.role;
    }
  }
  return KitRole::Other;
}

}  // namespace bot_api
