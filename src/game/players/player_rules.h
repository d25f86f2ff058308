// Players joining and leaving, the automatic team choice against the team weights, the bots' drawn names, score
// events, and the two per-player tests of the tick (can a spawn point take a soldier now, is a soldier outside
// the playable area). A player row is never removed: a departed human's row is vacated and the next joining
// human takes it over; a retired bot's row is taken over by a bot added at least a minute later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "con-game/templates.h"
#include "sim/sim.h"

namespace players {

using sim::PlayerRow;
using sim::Side;

// "GermanSoldier" for side 1, "USSoldier" for any other side.
std::string_view soldier_template(Side team);

// Appends a player of `team` (None: chosen by auto_team first); a bot then draws its name. Returns its row.
PlayerRow add_player(sim::Sim& sim, Side team, bool is_bot);

// A joining human: takes over the first vacated human row, whatever its side, or appends a new one.
PlayerRow join(sim::Sim& sim, Side team);

inline constexpr double BOT_ROW_REST_S = 60.0;  // a retired bot's row is taken over no sooner than this

// A bot added to keep the count: takes over the first bot row vacated at least 60 s ago (the side chosen by
// auto_team, a new name drawn), or appends a new one, so that bots giving way to passing clients do not grow the
// table without bound.
PlayerRow add_bot(sim::Sim& sim);

// Side 1 or 2 for a newcomer: the side below its target share, else the side whose choice leaves the shares
// nearer the targets, else a random draw (odd: side 2).
Side auto_team(sim::Sim& sim);

// A human leaving or a bot giving way: the row is vacated and its soldier taken out of its vehicle (to the ground,
// never into the seat it was ejected from) and removed. A row past the end does nothing.
void retire(sim::Sim& sim, PlayerRow row);

// The kit a player of `team` gets when he asks for kit `asked`: at most the side's last kit, 0 for a side without
// kits or without a conquest state, and for no side.
uint64_t clamp_kit(const sim::Sim& sim, Side team, uint64_t asked);

// A bot's name from the level's name lists for `team`, free among the rows not vacated (ASCII case ignored).
std::string bot_name(sim::Sim& sim, Side team);

// The name of one recorded "game.addfirstnameonteam"/"game.addsecondnameonteam" command for `team`: its second
// argument trimmed, when its first reads as an unsigned 32-bit decimal equal to the team and the name is not
// empty.
std::optional<std::string> name_on_team(const con::Property& command, Side team);

enum class ScoreEvent : uint8_t {
  Kill = 0,
  Death = 1,
  TeamKill = 2,
  Attack = 3,
  Defence = 4,
  Capture = 5,
  Objective = 6,
  ObjectiveTeamKill = 7,
};
std::string_view name(ScoreEvent event);

// Adds the event's points from the score settings and counts it; nothing for a row past the end, a player of no
// side, or a round the conquest state records as ended.
void score_event(sim::Sim& sim, PlayerRow row, ScoreEvent event);

// Whether a soldier of `team` may spawn at `point` now: inside the combat area, high enough above the ground or
// water, and, for a point that seats the soldier, with a free seat within 15 m (bot) or 5 m (human).
bool spawn_point_usable(const sim::Sim& sim, const sim::SpawnPoint& point, Side team, bool is_bot);

// Whether the player's soldier (or the vehicle it sits in) stands outside the playable area or on material 7.
bool out_of_area(const sim::Sim& sim, PlayerRow row);

}  // namespace players
