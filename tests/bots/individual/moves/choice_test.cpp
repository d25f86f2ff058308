// The move choice: each kind's utility in the situations that decide it, the candidate order on ties, and the
// keep-current rule (a second while positive, then util_margin), with the default parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bots/individual/moves/moves.h"
#include "bots/params/params.h"

namespace {

using moves::MoveKind;
using moves::MoveSituation;

// The expected scores below, such as 0.5 for the goal or 0.7 for a far fight, rest on these
// defaults, so changing a default means changing the cases too.
const params::BotParams P{};

// The retreat threshold of 0.3 splits the healths used below: 0.2 counts as hurt, while 0.4 is
// only low enough to want a medic.
MoveSituation on_foot() { return MoveSituation{.health = 1.0f, .retreat_health = 0.3f, .on_foot = 1}; }

struct UtilityCase {
  std::string name;
  MoveSituation s;
  MoveKind kind;
  float expected;
};

// Most situations are copies of an earlier one with a field or two changed, so the order of the
// declarations matters: an edit to hurt_far also reaches blocked, urgent and riding.
TEST(MoveUtility, EachKindScoresAsItsRuleSays) {
  MoveSituation calm = on_foot();
  MoveSituation near_enemy = on_foot();
  near_enemy.has_enemy = 1;
  near_enemy.enemy_m = 10;
  MoveSituation far_enemy = on_foot();
  far_enemy.has_enemy = 1;
  far_enemy.enemy_m = 50;
  MoveSituation hurt_far = far_enemy;
  hurt_far.health = 0.2f;
  MoveSituation hurt_unseen = on_foot();
  hurt_unseen.health = 0.2f;
  // Seen 3 s ago the enemy still drives a retreat at 0.8; the copy below with 13 s scores 0.
  hurt_unseen.since_seen = 3;
  MoveSituation hurt_long_ago = hurt_unseen;
  hurt_long_ago.since_seen = 13;
  MoveSituation blocked = hurt_far;
  blocked.cover_blocked = 1;
  // The score falls with distance and rises with the health the mate lacks: 60 / -600 is -0.1, 0.6
  // * 0.3 is 0.18, and with the base of 0.6 that makes 0.68. A heal request replaces the health
  // part by a flat 0.85, giving 0.75.
  MoveSituation wounded_mate = on_foot();
  wounded_mate.wounded_known = 1;
  wounded_mate.wounded_m = 60;
  wounded_mate.wounded_health = 0.4f;
  MoveSituation asked = wounded_mate;
  asked.heal_requested = 1;
  MoveSituation close_enemy_mate = wounded_mate;
  close_enemy_mate.has_enemy = 1;
  // Exactly 30 m already stops the healing, so the bound belongs to the close side.
  close_enemy_mate.enemy_m = 30;
  MoveSituation damaged = on_foot();
  damaged.repair_known = 1;
  damaged.repair_m = 20;
  // Health 0.4 is 0.1 below the medic threshold of 0.5, which gives 0.1 * 0.4 + 0.75 = 0.79. At
  // exactly 0.5 the score is 0 and not 0.75, so the health must be strictly below the threshold.
  MoveSituation needs_medic = on_foot();
  needs_medic.health = 0.4f;
  needs_medic.medic_known = 1;
  needs_medic.medic_m = 40;
  needs_medic.since_seen = 100;
  // The medic is still 40 m away, but the enemy was seen 2 s ago instead of 100, and that takes
  // the score to 0 even though the health is lower.
  MoveSituation medic_far_hunted = needs_medic;
  medic_far_hunted.health = 0.2f;
  medic_far_hunted.since_seen = 2;
  MoveSituation medic_with_target = needs_medic;
  medic_with_target.has_enemy = 1;
  medic_with_target.enemy_m = 60;
  MoveSituation exactly_medic = needs_medic;
  exactly_medic.health = 0.5f;
  // Urgency lifts the goal from 0.5 to 0.95 and also sets cover to 0, which would score 0.9 in the
  // same situation.
  MoveSituation urgent = hurt_far;
  urgent.urgent = 1;
  MoveSituation riding = hurt_far;
  riding.on_foot = 0;
  const std::vector<UtilityCase> cases = {
      {"calm goal", calm, MoveKind::GoToGoal, 0.5f},
      {"calm fight", calm, MoveKind::Fight, 0.0f},
      {"near enemy fights at 1", near_enemy, MoveKind::Fight, 1.0f},
      {"far enemy fights at util_fight", far_enemy, MoveKind::Fight, 0.7f},
      {"hurt with a far enemy takes cover", hurt_far, MoveKind::TakeCover, 0.9f},
      {"hurt with a far enemy retreats (seen)", hurt_far, MoveKind::Retreat, 0.6f},
      {"hurt unseen retreats", hurt_unseen, MoveKind::Retreat, 0.8f},
      {"hurt long ago does not retreat", hurt_long_ago, MoveKind::Retreat, 0.0f},
      {"a failed cover search blocks cover", blocked, MoveKind::TakeCover, 0.0f},
      {"wounded mate", wounded_mate, MoveKind::Heal, 60.0f / -600.0f + 0.6f * 0.3f + 0.6f},
      {"heal request", asked, MoveKind::Heal, 60.0f / -600.0f + 0.85f},
      {"no heal with an enemy within 30 m", close_enemy_mate, MoveKind::Heal, 0.0f},
      {"repair", damaged, MoveKind::Repair, 0.75f},
      {"find a medic", needs_medic, MoveKind::FindMedic, (0.5f - 0.4f) * 0.4f + 0.75f},
      {"no far medic while hunted", medic_far_hunted, MoveKind::FindMedic, 0.0f},
      {"no medic while there is a target", medic_with_target, MoveKind::FindMedic, 0.0f},
      {"health exactly health_medic", exactly_medic, MoveKind::FindMedic, 0.0f},
      {"urgent goes to the goal", urgent, MoveKind::GoToGoal, 0.95f},
      {"urgent takes no cover", urgent, MoveKind::TakeCover, 0.0f},
      {"riding goes to the goal", riding, MoveKind::GoToGoal, 0.5f},
      {"riding takes no cover", riding, MoveKind::TakeCover, 0.0f},
      {"riding retreats never", riding, MoveKind::Retreat, 0.0f},
      {"flank never", hurt_far, MoveKind::Flank, 0.0f},
      {"board never", calm, MoveKind::Board, 0.0f},
  };
  for (const UtilityCase& c : cases) {
    // The float comparison tolerates rounding in the last places, which the summed scores for
    // healing and medics need.
    EXPECT_FLOAT_EQ(moves::utility(c.kind, c.s, P), c.expected) << c.name;
  }
}

// An ordered comparison with NaN is false, so the way a test is written decides its outcome.
// Turning a "greater than" round into a "less or equal" would change these results.
TEST(MoveUtility, ANotANumberDistanceFailsEveryGreaterThanTest) {
  MoveSituation s = on_foot();
  s.has_enemy = 1;
  s.enemy_m = NAN;
  EXPECT_EQ(moves::utility(MoveKind::Fight, s, P), 0.7f) << "not near";
  // The same NaN enemy distance that is not near for Fight counts as close here, because the enemy
  // is not shown to be farther than 30 m, and a close enemy rules the repair out.
  s.repair_known = 1;
  EXPECT_EQ(moves::utility(MoveKind::Repair, s, P), 0.0f) << "not (NaN > 30) counts as close";
}

struct ChooseCase {
  std::string name;
  MoveSituation s;
  MoveKind current;
  double chosen_at;
  double now;
  params::BotParams p;
  MoveKind expected;
};

// A current kind with a positive score is held for its first second; after that a rival must beat
// it by more than the margin. A current kind that scores 0 has no hold at all.
TEST(MoveChoice, TheCurrentKindIsKeptByTheSecondAndTheMargin) {
  MoveSituation calm = on_foot();
  MoveSituation near_enemy = on_foot();
  near_enemy.has_enemy = 1;
  near_enemy.enemy_m = 10;
  MoveSituation hurt_far = on_foot();
  hurt_far.has_enemy = 1;
  hurt_far.enemy_m = 50;
  hurt_far.health = 0.2f;
  // Repair scores util_repair (0.01); a hurt bot with a far enemy scores TakeCover 0.9 against it.
  MoveSituation low_repair = hurt_far;
  low_repair.repair_known = 1;
  params::BotParams low = P;
  low.util_repair = 0.01f;
  // Repair at 0.6 against TakeCover at 0.69 or 0.71 (margin 0.1).
  params::BotParams margin = P;
  // Cover at 0.69 is 0.09 above the repair and stays within the margin of 0.1; the copy with 0.71
  // is 0.11 above and gets past it.
  margin.util_repair = 0.6f;
  margin.util_cover = 0.69f;
  params::BotParams margin_over = margin;
  margin_over.util_cover = 0.71f;
  // Equal utilities: GoToGoal over Fight, Fight over TakeCover.
  params::BotParams tie = P;
  // This puts the goal level with the default 0.7 of a far fight. The tie cases start from Heal,
  // which scores 0 without a wounded mate, so the candidate order alone decides.
  tie.util_goal = 0.7f;
  MoveSituation far_enemy = on_foot();
  far_enemy.has_enemy = 1;
  far_enemy.enemy_m = 50;
  params::BotParams tie2 = P;
  tie2.util_fight = 0.9f;
  // The clock stands at 5 in each case, so the time before it gives the age of the choice: 4.9 is
  // 0.1 s old, 4.0 exactly one second, at which the hold has ended, and 0 or -100 long past it.
  const std::vector<ChooseCase> cases = {
      {"calm keeps the goal", calm, MoveKind::GoToGoal, -100, 5, P, MoveKind::GoToGoal},
      {"a near enemy wins once the goal is a second old", near_enemy, MoveKind::GoToGoal, 4.0, 5, P, MoveKind::Fight},
      {"the goal chosen 0.1 s ago holds against a near enemy", near_enemy, MoveKind::GoToGoal, 4.9, 5, P,
       MoveKind::GoToGoal},
      {"0.01 chosen 0.5 s ago stays against 0.9", low_repair, MoveKind::Repair, 4.5, 5, low, MoveKind::Repair},
      {"0.01 chosen 1 s ago goes", low_repair, MoveKind::Repair, 4.0, 5, low, MoveKind::TakeCover},
      {"a kind at 0 goes at once", hurt_far, MoveKind::Repair, 4.9, 5, P, MoveKind::TakeCover},
      {"0.6 stays against 0.69", low_repair, MoveKind::Repair, 0, 5, margin, MoveKind::Repair},
      {"0.6 goes against 0.71", low_repair, MoveKind::Repair, 0, 5, margin_over, MoveKind::TakeCover},
      {"ties: GoToGoal before Fight", far_enemy, MoveKind::Heal, 0, 5, tie, MoveKind::GoToGoal},
      {"ties: Fight before TakeCover", hurt_far, MoveKind::Heal, 0, 5, tie2, MoveKind::Fight},
  };
  for (const ChooseCase& c : cases) {
    EXPECT_EQ(moves::choose(c.s, c.current, c.chosen_at, c.now, c.p), c.expected) << c.name;
  }
}

// At health 0.05 the medic would score 0.45 * 0.4 + 0.75 = 0.93, well over the goal's 0.5. A
// target even 200 m away still brings that to 0.
TEST(MoveChoice, FindMedicWaitsForTheTargetToGoHoweverLowTheHealth) {
  MoveSituation s = on_foot();
  s.health = 0.05f;
  s.medic_known = 1;
  s.medic_m = 5;
  s.since_seen = 100;
  s.has_enemy = 1;
  s.enemy_m = 200;
  EXPECT_NE(moves::choose(s, MoveKind::GoToGoal, -100, 5, P), MoveKind::FindMedic);
  // Only the target flag changes, so the switch to the medic comes from it alone.
  s.has_enemy = 0;
  EXPECT_EQ(moves::choose(s, MoveKind::GoToGoal, -100, 5, P), MoveKind::FindMedic);
}

TEST(MoveKinds, PrintTheirNames) {
  const std::vector<std::pair<MoveKind, std::string>> names = {
      {MoveKind::Fight, "Fight"}, {MoveKind::Flank, "Flank"},       {MoveKind::TakeCover, "TakeCover"},
      {MoveKind::Retreat, "Retreat"}, {MoveKind::Heal, "Heal"},     {MoveKind::Repair, "Repair"},
      {MoveKind::Board, "Board"}, {MoveKind::Drive, "Drive"},       {MoveKind::Mine, "Mine"},
      {MoveKind::GoToGoal, "GoToGoal"}, {MoveKind::FindMedic, "FindMedic"}};
  for (const auto& [kind, text] : names) EXPECT_EQ(moves::name(kind), text);
  // The number is pinned as well as the name, so a kind slipped in ahead of this one that shifts
  // its value fails here.
  EXPECT_EQ(static_cast<int>(MoveKind::FindMedic), 10);
}

}  // namespace
