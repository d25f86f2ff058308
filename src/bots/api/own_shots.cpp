// The shot count of the fire trace, read from the Sim's shot log.
#include "bots/api/own_shots.h"

#include <optional>

#include "sim/sim.h"

namespace bot_api {

uint32_t own_shots_since(const sim::BotView& view, uint64_t& cursor) {
  if (view.sim == nullptr) return 0;
  const sim::Sim& sim = *view.sim;
  const uint64_t trimmed = sim.spawn_log.base;
  const uint64_t end = trimmed + sim.spawn_log.entries.size();
  // A cursor outside the kept log, SHOT_CURSOR_NONE among them, starts at entry 0. With 100
  // entries trimmed, a cursor of 130 starts at index 30.
  const uint64_t first = (cursor > end || cursor < trimmed) ? 0 : cursor - trimmed;
  // Moved before the early returns, so shots logged while the bot has no soldier are passed over,
  // not counted later.
  cursor = end;
  if (!sim.players.contains(view.player)) return 0;
  const std::optional<sim::ObjectRow> soldier = sim.players[view.player].soldier;
  if (!soldier) return 0;
  uint32_t shots = 0;
  std::optional<uint64_t> last_tick;
  for (uint64_t i = first; i < sim.spawn_log.entries.size(); ++i) {
    const sim::SpawnLogEntry& e = sim.spawn_log.entries[i];
    if (e.source != *soldier) continue;
    if (last_tick && *last_tick == e.tick) continue;
    last_tick = e.tick;
    ++shots;
  }
  return shots;
}

}  // namespace bot_api
