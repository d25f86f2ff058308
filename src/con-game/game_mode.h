// The game mode of the rounds and its names: "GPM_CQ" (conquest, also the default), "GPM_OBJECTIVEMODE",
// "GPM_COOP", "GPM_TDM" and "GPM_CTF". Every mode text maps to one of the five; none is refused.
#pragma once

#include <cstdint>
#include <string_view>

namespace con {

enum class GameMode : uint8_t { Conquest, ObjectiveMode, Coop, Tdm, Ctf };

// "GPM_CQ" and the like.
std::string_view name(GameMode mode);

// The mode of a mode text, compared after Unicode lower-casing: "objectivemode", "coop", "ctf" and "tdm" name
// theirs; every other text, "conquest" and the empty text included, is conquest.
GameMode parse_game_mode(std::string_view mode);

}  // namespace con
