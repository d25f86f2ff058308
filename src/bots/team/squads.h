// Squad formation before every split: a squad whose leader has gone takes its member nearest the squad's goal as
// leader, and every member of the side in no squad joins a nearby squad with room or founds one with the free
// members round it. Afterwards every present member is in exactly one squad; squads are never removed here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bots/team/think_records.h"
#include "bots/team/think_scratch.h"

namespace squads {

inline constexpr float JOIN_M = 160.0f;   // a free member joins a squad whose leader is nearer than this
inline constexpr float GATHER_M = 80.0f;  // a founder gathers free members nearer than this

// The mates whose player id is not in `taken` (sorted ascending), in the mates' order, each player once, into
// `out` (cleared first).
void free_mates(std::span<const bots::Mate> mates, std::span<const uint64_t> taken, std::vector<FreeMate>& out);

// Keeps the squads whole for at most `size` players a squad, leader included.
void regroup(std::vector<bots::Squad>& squads, const think::ThinkView& input, uint64_t size,
             RegroupScratch& scratch);

}  // namespace squads
