// The selections over the bots' views. Lists are a few dozen entries: linear scans throughout; sight lines are the
// level's sight test from the bot's eye.
#include "bots/plans/view_lists.h"

#include <algorithm>
#include <cmath>

#include "base/list_room.h"
#include "base/rows.h"
#include "bots/api/probes.h"
#include "bots/plans/split_keys.h"
#include "sim/level.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace bots {

namespace {

int32_t side_number(sim::Side side) { return static_cast<int32_t>(side); }

// The null check comes before the dereference, so a view without its game is reported by name
// instead of being read through null.
const sim::Level& level_of(const sim::BotView& view) {
  if (view.sim == nullptr) base::fail("a bot view without its game was asked for the side's selections");
  return view.sim->level;
}

bool near_any(std::span<const Vec3> points, Vec3 at, float limit) {
  return std::any_of(points.begin(), points.end(),
                     [&](Vec3 p) { return split::ground_distance(p, at) < limit; });
}

}  // namespace

void next_view(const sim::BotView& view, const bot_api::SoldierView& object, VehicleRecord& out) {
  // `out` may still hold another object's values, so a field skipped here would carry them over;
  // assign refills the seat list in the room it already has.
  out.open_seats.assign(object.free_seats.begin(), object.free_seats.end());
  out.row = object.row.value;
  out.seats = object.free_seats.size();
  out.seat_count = object.seat_count;
  out.position = object.position;
  out.owner = side_number(object.team);
  out.health = object.health;
  out.size = object.size;
  out.view_byte = 0;
  const std::optional<float> height = bot_api::ground_height(view, object.position.x, object.position.z);
  const auto water = static_cast<float>(level_of(view).world.water_level);
  // Judged by water and terrain at the spot, not by the object's own height: a plane high over the
  // sea also gets 1, and the wing's flying_plane then never counts it as flying. Equal levels are
  // dry: water at 20 m over terrain at 20 m gives 0, over terrain at 19.5 m gives 1.
  out.on_water = !height || water > *height ? 1 : 0;
  out.thrust = object.kind == VehicleKind::Plane && object.thrust ? 1 : 0;
  out.kind = object.kind;
}

void collect_views(const sim::BotView& view, std::span<const bot_api::SoldierView> objects,
                   std::vector<VehicleRecord>& out) {
  base::ensure_room(out, objects.size());  // the records follow the views' list, which follows the object table
  size_t n = 0;
  for (const bot_api::SoldierView& object : objects) {
    // This tests all seats, not the free ones, so a full vehicle still gets a record, with an
    // empty open_seats.
    if (object.seat_count == 0 || (object.team != sim::Side::None && object.team != view.team)) continue;
    if (n == out.size()) out.emplace_back();
    next_view(view, object, out[n++]);
  }
  // Entries are overwritten before any are appended, so their seat lists are reused. With 5 old
  // records and 3 passing objects, entries 0 to 2 are rewritten and this drops 3 and 4, which
  // would otherwise remain as stale vehicles.
  out.resize(n);
}

void contested_own_flags(const sim::BotView& view, std::span<const bot_api::FlagView> flags, std::vector<Vec3>& out) {
  out.clear();
  for (const bot_api::FlagView& flag : flags)
    if (flag.owner == view.team && flag.changing) out.push_back(flag.position);
}

void visible_enemies(const sim::BotView& view, std::span<const sim::PlayerView> players, std::vector<Vec3>& out) {
  out.clear();
  const sim::Level& level = level_of(view);
  for (const sim::PlayerView& p : players) {
    if (p.team == sim::Side::None || p.team == view.team) continue;
    // Only the tested point is raised; the list gets the position as reported.
    const Vec3 seen{p.position.x, p.position.y + ENEMY_SIGHT_RAISE_M, p.position.z};
    if (!sim::sight_blocked(level, view.eye, seen)) out.push_back(p.position);
  }
}

void occupants(std::span<const uint64_t> seats, std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t id : seats)
    if (id != 0) out.push_back(id);
}

void answer_candidates(const AnswerQuery& query, std::vector<Candidate>& out) {
  out.clear();
  // The distance, busy and enemy tests that the roster's medics and the bot itself both pass.
  const auto answers = [&](uint64_t id, Vec3 at) -> std::optional<float> {
    const float d = split::ground_distance(query.mate, at);
    // Written as a negated less-than so that a NaN distance is refused too. Both limits are
    // strict: a medic at 150 m is out, while one at 149 m with an enemy at exactly 20 m is in.
    if (!(d < ANSWER_REACH_M) || query.retasked.contains(id) || near_any(query.enemies, at, ANSWER_SAFE_M))
      return std::nullopt;
    return d;
  };
  for (const sim::PlayerView& p : query.players) {
    if (!p.friendly || p.in_vehicle) continue;
    if (kit_role_of(p.player.value, query.kits, query.kit_roles) != MEDIC_ROLE) continue;
    // Unknown health counts as 0 and is refused; exactly 0.3 passes.
    if (!(p.health.value_or(0.0f) >= ANSWER_HEALTH)) continue;
    if (const auto d = answers(p.player.value, p.position)) out.push_back({.distance = *d, .player = p.player.value});
  }
  if (query.self) {
    // The bot itself skips the kit, health and on-foot tests, so whoever fills `self` answers for
    // those.
    if (const auto d = answers(query.self->first, query.self->second))
      out.push_back({.distance = *d, .player = query.self->first});
  }
}

// The pointers lead into the storage behind `players` and are valid only as long as it stays in
// place.
void own_side_views(const sim::BotView& view, std::span<const sim::PlayerView> players,
                    std::vector<const sim::PlayerView*>& out) {
  out.clear();
  for (const sim::PlayerView& p : players)
    if (p.team == view.team) out.push_back(&p);
}

}  // namespace bots
