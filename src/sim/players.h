// One row of the Sim's player table: a human client or a bot. Rows are appended and never removed while the
// server runs, so a player row number stays valid for the whole run; a departed human's row is marked vacated and
// may be taken over by the next joining human, a retired bot's row by a bot added a minute later.
//
// One record for every reader: the network side's `active` is `!vacated`, its `state` is whether `soldier` is
// present and its alive byte is `in_play` (each given by the function of that name below, never stored twice);
// the round statistics are the counters that clear_round_stats zeroes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/rows.h"

namespace sim {

struct Player {
  std::optional<ObjectRow> soldier;     // the player's soldier; kept after its death
  std::optional<uint64_t> spawn_point;  // chosen spawn group id; cleared when a joining human takes the row over
  bool spawn_point_allowed = false;     // the chosen group was chosen and allowed (a bot's spawn choice)
  std::string name;                     // a bot's drawn name; a human's is empty until the server sets it
  std::string soldier_template;         // "GermanSoldier" for team 1, "USSoldier" for any other team
  uint64_t kit = 0;                     // chosen kit index
  Side team = Side::None;               // One or Two
  float respawn_in = 0;                 // seconds until the player may spawn again
  uint32_t deaths = 0;
  uint32_t kills = 0;       // kills of enemies
  uint32_t captures = 0;    // counted by the "attack" and "capture" score events
  uint32_t team_kills = 0;  // kills of team mates
  int32_t score = 0;
  uint32_t tk_penalty = 0;   // team kills since the last death, turned into respawn delay at the next death
  uint32_t tk_total = 0;     // team kills in all, compared with the Sim's tk_limit
  float out_of_area_s = 0;   // seconds the soldier has spent outside the playable area
  bool is_bot = false;
  bool in_play = false;  // the player's soldier is alive in the world
  bool vacated = false;  // the human who held this row has left; the row is free for the next joining human
  double vacated_at = 0;  // simulation seconds when the row was vacated
  bool hold = false;     // set by the network server; a player on hold is not brought back by the spawn pass
};

// The player's client is still here (a bot is always active until retired).
inline bool active(const Player& p) { return !p.vacated; }
// Whether the player has had a soldier: 0 none yet, 1 one (alive or dead).
inline uint8_t state(const Player& p) { return p.soldier ? 1 : 0; }
// The alive byte: the player's soldier is alive in the world.
inline uint8_t alive(const Player& p) { return p.in_play ? 1 : 0; }

// Zeroes the round statistics: score, kills, deaths, team kills and captures.
inline void clear_round_stats(Player& p) {
  p.score = 0;
  p.kills = 0;
  p.deaths = 0;
  p.team_kills = 0;
  p.captures = 0;
}

}  // namespace sim
