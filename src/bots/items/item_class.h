// The class of a kit item by its template name, as every mod names its items in its own way: grenade, gear that
// does not shoot, launcher, pistol, or the caller's default for an ordinary firearm. Pure functions of the name;
// they allocate only a lower-cased copy and may run on any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace weapons {

enum class ItemClass : uint8_t { Repeating = 0, FireOnce = 1, Launcher = 2, Pistol = 3, Grenade = 4, Gear = 5 };

std::string_view name(ItemClass c);

// Grenade, then Gear, then Launcher, then Pistol by the first list with a word anywhere in the name (ASCII
// capitals lowered, other bytes as they are); the default when none has.
ItemClass item_class(std::string_view item, ItemClass default_class);

// A word of the launcher test list (wider than the class's launcher list) anywhere in the name, and no "grenade".
bool is_launcher(std::string_view item);

// Classed as a pistol, or holding a word of the extra pistol list.
bool is_pistol(std::string_view item);

}  // namespace weapons
