// The walking body's record, part of a bot's life: the rest of its way, the places it gave up on, the headings it
// chose lately and the clocks of its stall and anchor watches. Every list keeps its room from tick to tick and is
// bounded (dead ends 16, recent headings 13), so a walking bot allocates nothing once its lists are warm.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "bots/body/path_graph.h"
#include "sim/bot_view.h"

namespace walker {

using body::GroundPoint;
using body::WorldPoint;

inline constexpr double NEVER_S = -std::numeric_limits<double>::infinity();
inline constexpr size_t DEAD_ENDS_KEPT = 15;    // a list longer than this drops its oldest before the next
inline constexpr size_t RECENT_HEADINGS = 12;   // a list this long is emptied after the next heading
inline constexpr float RECENT_DOT = 0.97f;      // a heading this close to a recent one is not chosen again
// The room a way list gets at the start: as many corners as a way across a level has (a longer one still grows it).
inline constexpr size_t WAY_ROOM = 256;

struct WalkerState {
  std::vector<WorldPoint> way;                // the rest of the way; its first point is the next; y NaN unknown
  std::vector<GroundPoint> dead_ends;         // way ends within 6 m of these are refused [at most 16]
  std::vector<GroundPoint> avoid_points;      // set by the move step; every way search keeps 10 m off them
  std::vector<GroundPoint> recent_headings;   // unit ground vectors chosen lately [at most 13]
  double wake_at = 0;                         // no steering point before this time [s]
  GroundPoint progress_target{};              // the stall watch's point ...
  double progress_at = 0;                     // ... since when it has not come 1 m nearer [s]
  GroundPoint anchor{};                       // the anchor watch's place, set at the bot's first tick ...
  double anchor_at = 0;                       // ... and since when the bot has stayed within 4 m of it [s]
  double hold_until = 0;                      // the chosen heading is followed until then [s]
  GroundPoint heading{};                      // the chosen heading, a unit vector
  double dead_end_at = NEVER_S;               // time of the last dead end [s]
  std::optional<GroundPoint> spot;            // destination of the current way
  std::optional<GroundPoint> retry_goal;      // destination of a search that answered Pending
  std::optional<GroundPoint> stuck_point;     // where an escape heading toward another island was chosen
  std::optional<std::pair<WorldPoint, WorldPoint>> pending_note;  // a failed stretch for the graph's notes
  float progress_best = std::numeric_limits<float>::max();        // nearest the bot came to the point [m]
  uint8_t team_walk = 0;                      // 1 when the bot plays in a side of bots
  // Destinations that answered NoWay since the last way or fallback, counted across steps: a destination whose
  // search is queued (Pending) and then fails would otherwise start the five tries afresh every step.
  uint8_t failed_ways = 0;
};

// The walker at a bot's first tick: both watches start where the bot stands.
void start(WalkerState& walker, const sim::BotView& view);
// The reset of the life and move steps: no way, no destination, no retry, no wake time and no failed tries.
void reset(WalkerState& walker);
// Appends a dead end; a list that held more than 15 drops its oldest first.
void add_dead_end(WalkerState& walker, GroundPoint p);
// Whether the heading lies within cos 0.97 of one chosen lately.
bool recent(const WalkerState& walker, GroundPoint u);
// Appends a chosen heading; a list that held 12 or more is emptied afterwards.
void remember_heading(WalkerState& walker, GroundPoint u);

// The next uniform number in [0, 1) of a bot's random stream (SplitMix64: one golden-ratio increment, the top 24
// bits of the mixed value).
float draw(uint64_t& stream);

// The view's facing direction, its own position's foot point and its ground-plane facing.
sim::Vec3 facing(const sim::BotView& view);
WorldPoint foot_point(const sim::BotView& view);

// Whether the bot's soldier climbs a ladder: its player has a soldier, alive and in the game, whose ladder state is
// nonzero (exactly 1 when `exactly_one`).
bool on_ladder(const sim::BotView& view, bool exactly_one = false);

}  // namespace walker
