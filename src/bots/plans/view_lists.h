// The member tick's and radio's selections over the bots' views of one tick: the vehicle records the side may use,
// the own flags being taken, the enemies in the bot's sight, the medics who may answer a wounded mate, the seated
// players of a seat list and the views of the own side. Each keeps the order of its input and fills a list the
// caller keeps (cleared first, its entries' own lists written over in place); none keeps state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "bots/api/views.h"
#include "bots/plans/records.h"
#include "bots/plans/team_lists.h"
#include "sim/bot_view.h"

namespace bots {

inline constexpr float ENEMY_SIGHT_RAISE_M = 0.3f;  // an enemy is seen at his position raised so much
inline constexpr float ANSWER_REACH_M = 150.0f;     // a medic answers a wounded mate from nearer than this
inline constexpr float ANSWER_SAFE_M = 20.0f;       // ... with no enemy nearer than this to him
inline constexpr float ANSWER_HEALTH = 0.3f;        // ... and at least this share of his own health
inline constexpr uint8_t MEDIC_ROLE = 3;            // the kit role byte of a medic

// The record of one object as the side sees it, written over `out` (its seat list keeps its room): the object's
// free seats, seat count, position, owner, health and size; on the water when the terrain has no height there or
// the level's water lies above it; the plane's thrust as its view reports it.
void next_view(const sim::BotView& view, const bot_api::SoldierView& object, VehicleRecord& out);
// The records of the objects with seats that the bot's side or nobody holds, in object order.
void collect_views(const sim::BotView& view, std::span<const bot_api::SoldierView> objects,
                   std::vector<VehicleRecord>& out);

// The positions of the flags the bot's side owns while a capture of them is under way.
void contested_own_flags(const sim::BotView& view, std::span<const bot_api::FlagView> flags, std::vector<Vec3>& out);

// The positions of the players of the other side whom the bot's eye sees at their position raised 0.3 m.
void visible_enemies(const sim::BotView& view, std::span<const sim::PlayerView> players, std::vector<Vec3>& out);

// The ids of a seat list (0 for an empty seat) that are not 0, in seat order.
void occupants(std::span<const uint64_t> seats, std::vector<uint64_t>& out);

// Who may answer a wounded mate: the mates on foot whose kit is a medic's (`kits`: player -> kit, `kit_roles`:
// kit -> role byte) with at least 0.3 of their health, then the bot itself when offered; each nearer than 150 m to
// the mate, not retasked and with no enemy point nearer than 20 m. Their distance from the mate, in view order.
struct AnswerQuery {
  std::span<const sim::PlayerView> players;
  const std::map<uint64_t, uint64_t>& kits;
  const std::map<uint64_t, uint8_t>& kit_roles;
  const std::set<uint64_t>& retasked;
  Vec3 mate{};                                    // the wounded mate's position
  std::span<const Vec3> enemies;
  std::optional<std::pair<uint64_t, Vec3>> self;  // the bot's id and position, when it offers itself
};
void answer_candidates(const AnswerQuery& query, std::vector<Candidate>& out);

// The views of the players of the bot's side, in view order.
void own_side_views(const sim::BotView& view, std::span<const sim::PlayerView> players,
                    std::vector<const sim::PlayerView*>& out);

}  // namespace bots
