// The demo game's things that only touch: a wooden crate, a player control object without seats whose mobile
// physics make it a free body, written the way mods write props (CRLF, mixed case, "set" forms beside plain ones).
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_CRATE = "Crate_Wood";
inline constexpr Box DEMO_CRATE_BOX{{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}};

// Adds the crate's mesh and template to the base mod.
void add_demo_contacts(ModLayout& mod);

}  // namespace gamemaker
