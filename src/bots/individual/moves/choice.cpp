// The move choice: the utility of each kind in a situation and the keep-current rule that gives the choice its
// hysteresis (one second while the current kind's utility stays positive, then util_margin). Pure functions of
// their arguments; a NaN makes every greater-than test false, as plain float comparisons do.
#include "bots/individual/moves/moves.h"

namespace moves {

float utility(MoveKind kind, const MoveSituation& s, const params::BotParams& p) {
  const bool has_enemy = s.has_enemy != 0;
  const bool near = has_enemy && s.enemy_m < p.fight_near_m;
  // Written so that a NaN distance counts as close, while the test for `near` then fails.
  const bool close = has_enemy && !(s.enemy_m > 30.0f);
  const float fight = !has_enemy ? 0.0f : near ? 1.0f : p.util_fight;
  const bool urgent = s.urgent != 0;
  // An urgent goal scores 0.95, so a near enemy with its 1.0 still wins.
  if (kind == MoveKind::GoToGoal) return urgent ? 0.95f : p.util_goal;
  if (kind == MoveKind::Fight) return fight;
  // Under urgency or in a seat, just the two kinds above can score.
  if (urgent || s.on_foot == 0) return 0.0f;
  switch (kind) {
    case MoveKind::TakeCover:
      return (!near && has_enemy && s.retreat_health > s.health && s.cover_blocked == 0) ? p.util_cover : 0.0f;
    case MoveKind::Retreat:
      if (near || !(s.retreat_health > s.health) || !(p.enemy_memory_s > s.since_seen)) return 0.0f;
      return has_enemy ? p.util_retreat_seen : p.util_retreat;
    case MoveKind::Heal:
      // A requested heal ignores the mate's health and falls with distance: 0.75 at 60 m, 0.6 at
      // 150 m. It is given up for a near enemy, the unrequested one already for a close enemy.
      if (s.heal_requested != 0 && !near) return s.wounded_known != 0 ? s.wounded_m / -600.0f + 0.85f : 0.0f;
      if (close || s.wounded_known == 0) return 0.0f;
      // At 60 m and health 0.4 this is -0.1 + 0.18 + util_heal.
      return s.wounded_m / -600.0f + (1.0f - s.wounded_health) * 0.3f + p.util_heal;
    case MoveKind::Repair:
      return (s.repair_known != 0 && !close) ? p.util_repair : 0.0f;
    case MoveKind::FindMedic: {
      if (near || !(s.health < p.health_medic) || has_enemy || s.medic_known == 0) return 0.0f;
      const bool far_and_hunted =
          s.medic_m >= 15.0f && s.health < s.retreat_health && s.since_seen < p.enemy_memory_s;
      // Hurt, lately hunted and 15 m or more from the medic, the bot scores 0 here; Retreat's own
      // conditions hold in that case.
      return far_and_hunted ? 0.0f : (p.health_medic - s.health) * 0.4f + p.util_medic;
    }
    case MoveKind::Fight:
    case MoveKind::GoToGoal:
    case MoveKind::Flank:
    case MoveKind::Board:
    case MoveKind::Drive:
    case MoveKind::Mine:
      // These kinds are not candidates in choose, and as the current kind their 0 means they are
      // left at once.
      return 0.0f;
  }
  return 0.0f;
}

MoveKind choose(const MoveSituation& s, MoveKind current, double chosen_at, double now, const params::BotParams& p) {
  static constexpr std::array<MoveKind, 7> CANDIDATES{MoveKind::GoToGoal,  MoveKind::Fight,     MoveKind::TakeCover,
                                                      MoveKind::Retreat,   MoveKind::FindMedic, MoveKind::Heal,
                                                      MoveKind::Repair};
  MoveKind best = CANDIDATES[0];
  float best_u = utility(best, s, p);
  for (size_t i = 1; i < CANDIDATES.size(); ++i) {
    const float u = utility(CANDIDATES[i], s, p);
    // On equal utility the earlier candidate stays.
    if (u > best_u) {
      best = CANDIDATES[i];
      best_u = u;
    }
  }
  const float u_cur = utility(current, s, p);
  if (current == best) return current;
  // With a margin of 0.1, a current 0.6 holds against 0.65 even after the first second. A current
  // utility of 0 is not protected, not even in that second.
  if (u_cur > 0.0f && (now - chosen_at < 1.0 || u_cur + p.util_margin > best_u)) return current;
  return best;
}

}  // namespace moves
