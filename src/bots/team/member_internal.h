// The member tick's radio steps and small helpers shared by the tick and the radio, run under the Team's lock.
#pragma once

#include <cstddef>
#include <optional>

#include "bots/plans/kinds.h"
#include "bots/team/member.h"

namespace team {

// The spot message of a vehicle kind; none for Fixed, Car and Other (and for 255).
std::optional<bots::SpotMessage> spot_message(uint8_t kind);

// Reception: the heard list's spotted vehicles, ride requests and medic calls.
void receive(bots::Team& team, bots::TeamMember& member, const sim::BotView& view);
// The answer step: the medic and repair records, traced when they change and kept in `radio_memo`.
bots::RadioMemo answer_step(bots::Team& team, bots::TeamMember& member, const sim::BotView& view);
// Gives the thread's list of a call's helpers room for that many players; a member's first tick calls it.
void helper_room(size_t players);

// The level summed up for the automatic tuning.
bots::Summary summarize_map(const sim::BotView& view);
// The kind of level a summary shows.
bots::AreaKind area_kind(const bots::Summary& s);
// The automatic tuning row of a kind of level.
bots::LevelTuning area_tuning(bots::AreaKind kind);

// What the radio's copy of the facts says of the bot's need of a medic: none unless it is hurt (health between 0
// and 0.5), on foot and no medic itself; then 0 with a medic member on foot of its side nearer than 150 m, else 1.
std::optional<uint8_t> need_medic(const bots::Team& team, const sim::BotView& view);

// The kit role of the bot's own kit (bot_api::kit_role of its weapons), read once per kit index.
bot_api::KitRole own_kit_role(bots::TeamMember& member, const sim::BotView& view);

// Candidates nearest first, equal distances in their order: an insertion sort, which needs no buffer (the lists
// are the side's few members).
void sort_nearest(std::vector<bots::Candidate>& candidates);

// Writes the line to standard error in one write.
void say(const std::string& line);

}  // namespace team
