// The walker record's small operations: its start and reset, its two bounded lists, the bot's random draw and
// what the walker reads of its soldier through the view's game.
#include "bots/body/walker_state.h"

#include "base/list_room.h"
#include "base/rows.h"
#include "bots/body/walk_helpers.h"
#include "sim/sim.h"

namespace walker {

void start(WalkerState& walker, const sim::BotView& view) {
  walker.anchor = {view.position.x, view.position.z};
  walker.anchor_at = view.time;
  // Room for the way from the start: for a straight walk to a spot (a way of one point) and for a searched way of
  // as many corners as a way across a level has, so that a bot's first long way, minutes into the round, takes no
  // allocation; a longer one still grows it.
  base::ensure_room(walker.way, WAY_ROOM);
  // The two bounded lists get their whole room at once: the first dead end or heading met late takes none.
  base::ensure_room(walker.dead_ends, DEAD_ENDS_KEPT + 1);
  base::ensure_room(walker.recent_headings, RECENT_HEADINGS + 1);  // the 13th is added before the list empties
}

void reset(WalkerState& walker) {
  walker.way.clear();
  walker.spot.reset();
  walker.retry_goal.reset();
  walker.wake_at = 0;
  walker.failed_ways = 0;
}

void add_dead_end(WalkerState& walker, GroundPoint p) {
  if (walker.dead_ends.size() > DEAD_ENDS_KEPT) walker.dead_ends.erase(walker.dead_ends.begin());
  walker.dead_ends.push_back(p);
}

bool recent(const WalkerState& walker, GroundPoint u) {
  for (const GroundPoint& h : walker.recent_headings) {
    if (h[0] * u[0] + h[1] * u[1] > RECENT_DOT) return true;
  }
  return false;
}

void remember_heading(WalkerState& walker, GroundPoint u) {
  const bool full = walker.recent_headings.size() >= RECENT_HEADINGS;
  walker.recent_headings.push_back(u);
  if (full) walker.recent_headings.clear();
}

float draw(uint64_t& stream) {
  stream += STREAM_INCREMENT;
  return uniform_at(stream);
}

sim::Vec3 facing(const sim::BotView& view) { return sim::Vec3{view.axes[6], view.axes[7], view.axes[8]}; }

WorldPoint foot_point(const sim::BotView& view) {
  return {view.position.x, view.position.y - 1.0f, view.position.z};
}

bool on_ladder(const sim::BotView& view, bool exactly_one) {
  if (view.sim == nullptr) base::fail("bots/body: a ladder test on a view without its game");
  const sim::Sim& sim = *view.sim;
  if (!sim.players.contains(view.player)) return false;
  const std::optional<sim::ObjectRow> row = sim.players[view.player].soldier;
  if (!row || !sim.control_objects.contains(*row)) return false;
  const sim::ControlObject& soldier = sim.control_objects[*row];
  if (soldier.removed || !soldier.soldier_anim || soldier.soldier_anim->dead) return false;
  const uint32_t state = soldier.soldier_anim->on_ladder;
  return exactly_one ? state == 1 : state != 0;
}

}  // namespace walker
