// Forgetting players. Only list entries are erased, in place, so a side that forgets nobody allocates nothing; the
// walk over the side's keyed maps uses their order, so two runs forget in the same order.
#include "bots/team/forget.h"

#include <algorithm>

#include "sim/sim.h"

namespace team {

bool still_ours(const sim::BotView& view, uint64_t player) {
  // The viewing member counts as the side's own without a look at its row.
  if (player == view.player.value) return true;
  const sim::Sim& sim = *view.sim;
  // Presence is tested before the row is read, since a forgotten row may no longer exist.
  if (!sim.players.contains(sim::PlayerRow(player))) return false;
  const sim::Player& p = sim.players[sim::PlayerRow(player)];
  return !p.vacated && p.team == view.team;
}

void forget_player(bots::Team& team, uint64_t player) {
  for (bots::Squad& s : team.squads) {
    // Comes before the promotion below, so the player cannot be handed the squad he is leaving.
    std::erase(s.members, player);
    // Leader 5 with members 7 and 9 becomes leader 7 with member 9. With no members the leader
    // stays as he is, which marks the squad for removal after the loop.
    if (s.leader == player && !s.members.empty()) {
      s.leader = s.members.front();
      s.members.erase(s.members.begin());
    }
    for (squad::Ride& r : s.rides) std::erase_if(r.riders, [&](const auto& e) { return e.first == player; });
  }
  std::erase_if(team.squads, [&](const bots::Squad& s) { return s.leader == player; });
  team.orders.erase(player);
  team.kits.erase(player);
  team.retasked.erase(player);
  team.gathered_leaders.erase(player);
  std::erase_if(team.foot_failures, [&](const auto& f) { return f.first == player; });
  team.bomb_targets.erase(player);
  for (auto& [vehicle, riders] : team.passengers) std::erase(riders, player);
  std::erase_if(team.pilots, [&](const auto& e) { return e.second.id == player; });
  // A claim goes whichever end of it he was, so the other one can ask or be booked again.
  std::erase_if(team.claims, [&](const bots::Claim& c) { return c.requester == player || c.medic == player; });
  for (bots::Call& c : team.calls) {
    std::erase_if(c.responders, [&](const auto& r) { return r.first == player; });
    std::erase(c.aboard, player);
  }
  // Waits until the loop is done, because erasing calls inside it would invalidate the walk.
  std::erase_if(team.calls, [](const bots::Call& c) { return c.responders.empty(); });
  std::erase_if(team.last_positions, [&](const bots::PlayerPoint& p) { return p.player == player; });
}

void forget_vacated(bots::Team& team, const sim::BotView& view) {
  // Each pass forgets one player and starts again: forgetting may change the lists walked.
  for (bool again = true; again;) {
    again = false;
    for (const bots::Squad& s : team.squads) {
      // Members are checked before their leader, so the squad passes to someone still on the side.
      // With leader 3 and member 5 gone and member 8 left, the first pass drops 5, the second
      // drops 3 and 8 leads.
      for (uint64_t p : s.members) {
        if (!still_ours(view, p)) {
          forget_player(team, p);
          again = true;
          break;
        }
      }
      if (again) break;
      if (!still_ours(view, s.leader)) {
        forget_player(team, s.leader);
        again = true;
        break;
      }
    }
    if (again) continue;
    for (const auto& [p, kit] : team.kits) {
      if (!still_ours(view, p)) {
        // The key is passed by value, so it outlives the erased entry; the break then leaves the
        // loop before its dead iterator is advanced.
        forget_player(team, p);
        again = true;
        break;
      }
    }
    if (again) continue;
    for (const auto& [p, orders] : team.orders) {
      if (!still_ours(view, p)) {
        forget_player(team, p);
        again = true;
        break;
      }
    }
  }
}

}  // namespace team
