// The life's last-damage record in its empty form, and the interim think that pairs the mates until team think
// lands.
#include "bots/team/interim.h"

#include <algorithm>
#include <cmath>

#include "bots/api/views.h"
#include "bots/plans/team_lists.h"
#include "bots/plans/view_lists.h"
#include "sim/sim.h"

namespace team {

std::optional<bots::DamageRecord> last_damage(const life::Life& /*life*/) { return std::nullopt; }

}  // namespace team

namespace think {
namespace {

// The nearest flag whose owner is not the side, else the nearest; none without flags.
std::optional<uint64_t> goal_flag(const bots::ThinkInput& input, bots::Vec3 from) {
  std::optional<uint64_t> best;
  float best_d = 0;
  bool best_foreign = false;
  for (uint64_t i = 0; i < input.flags.size(); ++i) {
    const bots::FlagInfo& f = input.flags[i];
    const float d = std::hypot(f.position.x - from.x, f.position.z - from.z);
    const bool foreign = f.owner != input.team;
    if (!best || (foreign && !best_foreign) || (foreign == best_foreign && d < best_d)) {
      best = i;
      best_d = d;
      best_foreign = foreign;
    }
  }
  return best;
}

}  // namespace

void team_think(bots::Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& /*world*/) {
  team.next_think = now + team.params.split_period_s;
  std::optional<uint64_t> leader;
  bots::Goal goal;
  for (const bots::Mate& mate : input.mates) {
    bots::Orders& orders = team.orders[mate.player];
    if (!leader) {
      leader = mate.player;
      const std::optional<uint64_t> flag = goal_flag(input, mate.position);
      goal = flag ? bots::flag_goal(*flag) : bots::point_goal(mate.position.x, mate.position.z);
      orders.role = bots::Role{.tag = bots::RoleTag::Leader};
    } else {
      orders.role = bots::Role{.tag = bots::RoleTag::Follow, .id = *leader};
      leader.reset();
    }
    orders.goal = goal;
    const auto kit = team.kits.find(mate.player);
    orders.kit = kit == team.kits.end() ? 0 : kit->second;
  }
}

}  // namespace think
