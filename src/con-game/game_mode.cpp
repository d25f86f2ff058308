// Game mode names. The mode text comes from the command line, so any text is accepted and the unknown ones
// fall back to conquest, as the game does.
#include "con-game/game_mode.h"

#include <string>

#include "base/unicode.h"

namespace con {

std::string_view name(GameMode mode) {
  switch (mode) {
    case GameMode::Conquest:
      return "GPM_CQ";
    case GameMode::ObjectiveMode:
      return "GPM_OBJECTIVEMODE";
    case GameMode::Coop:
      return "GPM_COOP";
    case GameMode::Tdm:
      return "GPM_TDM";
    case GameMode::Ctf:
      return "GPM_CTF";
  }
  return "GPM_CQ";
}

GameMode parse_game_mode(std::string_view mode) {
  std::string lower = base::to_lower(mode);
  if (lower == "objectivemode") return GameMode::ObjectiveMode;
  if (lower == "coop") return GameMode::Coop;
  if (lower == "ctf") return GameMode::Ctf;
  if (lower == "tdm") return GameMode::Tdm;
  return GameMode::Conquest;
}

}  // namespace con
