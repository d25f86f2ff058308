// The descriptor table of the bots' parameters and the field each row names. The rows, their order and their
// texts are fixed; a compile-time check keeps the member pointers in the rows' order.
#include "bots/params/params.h"
#include "bots/params/params_internal.h"

#include <string_view>

namespace params {

namespace {

// After name, unit and text, each row gives the default, the lowest and the highest value, and
// every default lies within its range. The ranges also keep a rule between rows: rally_start_m
// must exceed rally_m plus rally_near_m. The defaults give 350 against 155, and even the extremes
// give 300 against 280, so widening one of these three ranges means checking that sum again. The
// attack shares are weights: 0.6 and 0.4 split 60/40, while a second share of 0.9 would split
// 40/60.
constexpr std::array<ParamDesc, PARAM_COUNT> ROWS = {{
    {"rally_m", "m",
     " The assembly point is this far short of the flag: out of the defenders' sight and fire at the flag, near "
     "enough to go in\n together in a few seconds (with the old `regroup`, along the bearing the squads come from; "
     "with `regroup-way`, along each\n squad's way on foot).\n",
     125, 60, 220, 0},
    {"rally_merge_m", "m",
     " `regroup-way`: two squads whose points are nearer than this share one (0: each its own), so that they go in "
     "together.\n",
     60, 0, 150, 0},
    {"rally_near_m", "m",
     " A person within this of the point is there: a squad standing round it, not one bunched on top of it.\n", 30,
     10, 60, 0},
    {"rally_wait_s", "s",
     " The squads wait at most this long after the first got there: long enough for those walking behind, short "
     "enough not to lose\n the flag's moment.\n",
     25, 5, 90, 0},
    {"rally_come_s", "s",
     " With nobody there, the point is given up after this long (the squads went another way, or died on it).\n",
     90, 30, 240, 0},
    {"rally_inside", "",
     " A squad nearer the flag than this share of the point's distance is already going in and is not held back.\n",
     0.6, 0.3, 0.9, 0},
    {"rally_released_s", "s",
     " Once let go, the flag has no new point for this long: the squads that went in are not called back out.\n", 60,
     0, 180, 0},
    {"rally_start_m", "m",
     " The point is made when a squad on foot coming to the flag is within this of it (made a kilometre away, "
     "nobody got there\n in time on El_Alamein); it must stay beyond `rally_m` + `rally_near_m`.\n",
     350, 300, 700, 0},
    {"split_period_s", "s",
     " How often the side splits its people among the flags: often enough to answer a flag being taken, seldom "
     "enough that a squad\n does not turn round on the way.\n",
     4, 2, 12, 0},
    {"urgency_m", "m",
     " An own flag being taken calls the units with somebody nearer than this, at once: a few seconds' run, not a "
     "trip across the map.\n",
     150, 60, 350, 0},
    {"urgency_most", "n",
     " At most this many people answer a flag being taken (one more than the enemies on it, up to this): the rest "
     "keep attacking.\n",
     3, 1, 6, 0},
    {"threat_m", "m",
     " An enemy seen nearer than this to an own flag threatens it and calls defenders: a flag's radius and a bit, "
     "not the valley round it.\n",
     60, 25, 150, 0},
    {"report_s", "s",
     " How long a report of a seen enemy is worth: what a person remembers of where the enemy was before it has "
     "surely moved.\n",
     10, 4, 30, 0},
    {"defend_m", "m", " Defenders come to a threatened own flag from within this (the units nearest first).\n", 400,
     150, 800, 0},
    {"defend_most", "n",
     " At most this many people defend a threatened flag (as many as the enemies seen, up to this).\n", 3, 1, 6, 0},
    {"guard_share", "",
     " The unit left guarding the own front flag is at most this share of the side (a squad, never half of it).\n",
     0.3, 0.1, 0.5, 0},
    {"guard_m", "m",
     " \u2026 and is taken from those within this of the flag (one already there, not one sent back across the "
     "map).\n",
     250, 100, 500, 0},
    {"attack_w2_second", "",
     " Attacking two flags, the second's share against the first's 0.6 (only their ratio counts): 0.4 splits "
     "60/40.\n",
     0.4, 0.1, 0.9, 0},
    {"attack_w3_second", "",
     " Attacking three flags, the second's and third's shares against the first's 0.45 (default 45/35/20).\n", 0.35,
     0.1, 0.6, 0},
    {"attack_w3_third", "", " (the third's: 0 sends nobody there but keeps it in the list)\n", 0.2, 0, 0.45, 0},
    {"attack_three_people", "n",
     " The side attacks three flags at once only with at least this many free people (and three units): fewer, and "
     "each share is\n too small to take anything.\n",
     12, 6, 24, 0},
    {"quota_over_m", "m",
     " What a person over a flag's share costs, as if the flag were this much farther: how hard the shares are "
     "kept.\n",
     500, 150, 1500, 0},
    {"keep_flag_m", "m",
     " The flag a unit already had counts as this much nearer: it does not change its mind every split.\n", 150, 0,
     400, 0},
    {"memory_death_m", "m",
     " `bots:memory`: what a death is worth on a way on foot, as metres of way: a way through cells where the side "
     "dies more than on\n the map's average pays this for each extra death it expects (the learned death tolls of "
     "the bot memory).\n",
     300, 0, 1500, 0},
    {"enter_near_m", "m",
     " The attacker decides whether to go in once within this of the flag: near enough to see who holds it.\n", 40,
     20, 80, 1},
    {"enter_memory_s", "s",
     " The flag is defended while it has seen an enemy less than this ago: what a person keeps in mind of a "
     "fight.\n",
     45, 10, 120, 1},
    {"enter_watch_s", "s", " It watches round the flag this long after arriving before taking it for undefended.\n",
     30, 5, 90, 1},
    {"flag_threat_m", "m",
     " A defender's flag is threatened by an enemy in sight nearer than this to its centre (then it looks for a new "
     "way in).\n",
     25, 10, 60, 1},
    {"rhythm_pause", "",
     " The pause between bursts, over a person's (a quarter of a second at point blank to 1.75 s at the limit of "
     "its reach).\n",
     1, 0.3, 3, 1},
    {"rhythm_burst", "",
     " How much longer a burst is the nearer the enemy, over a person's (about 10 rounds at point blank; at the "
     "limit, the default 2).\n",
     1, 0, 2, 1},
    {"util_goal", "", " Going to its goal with nothing else on: the floor every other action has to beat.\n", 0.5,
     0.3, 0.7, 1},
    {"util_fight", "", " Fighting an enemy in sight but not on top of it (on top it always fights).\n", 0.7, 0.4,
     0.95, 1},
    {"util_cover", "", " Taking cover with little health and the enemy in sight.\n", 0.9, 0.5, 1, 1},
    {"util_retreat_seen", "", " Retreating with little health and the enemy in sight (turning its back to it).\n",
     0.6, 0.3, 0.9, 1},
    {"util_retreat", "", " (out of sight, after a recent contact)\n", 0.8, 0.4, 1, 1},
    {"util_medic", "",
     " Going to a medic, wounded (plus 0.4 for each point of health under `health_medic`).\n", 0.75, 0.4, 0.95, 1},
    {"util_heal", "", " A medic healing a mate, before what its distance takes off (a call is worth 0.85).\n", 0.6,
     0.3, 0.9, 1},
    {"util_repair", "", " An engineer repairing a vehicle of its own.\n", 0.75, 0.4, 0.95, 1},
    {"fight_near_m", "m",
     " With the enemy nearer than this it fights whatever its health (fleeing with its back turned at 15 m is "
     "dying).\n",
     20, 8, 40, 1},
    {"enemy_memory_s", "s",
     " After a contact it keeps retreating or minding the enemy this long without seeing anyone.\n", 12, 4, 30, 1},
    {"util_margin", "",
     " It changes action only for one it likes this much more (no dithering between two that are nearly worth the "
     "same).\n",
     0.1, 0, 0.3, 1},
    {"health_medic", "", " Below this health it goes to a medic near.\n", 0.5, 0.3, 0.8, 1},
    {"retreat_m", "m",
     " It retreats this far from the enemy: out of its sight round a corner or two, not back to the base.\n", 70,
     30, 150, 1},
}};

// Pairs a field with its name as text, because a member pointer carries no name that code could
// compare. The name serves the compile-time check; only the pointer is passed on to PARAM_FIELDS.
struct NamedField {
  std::string_view name;
  FieldRef field;
};

// A new parameter needs a line here and a row in ROWS at the same position, with PARAM_COUNT
// raised to match. Too many entries do not compile, while too few are filled up with empty ones,
// so a line forgotten in just one list shows up as two differing names. The check compares names
// and kinds but cannot tell which member a pointer leads to, so the text and the member on a line
// must be the same word.
constexpr std::array<NamedField, PARAM_COUNT> FIELDS = {{
    {"rally_m", &BotParams::rally_m},
    {"rally_merge_m", &BotParams::rally_merge_m},
    {"rally_near_m", &BotParams::rally_near_m},
    {"rally_wait_s", &BotParams::rally_wait_s},
    {"rally_come_s", &BotParams::rally_come_s},
    {"rally_inside", &BotParams::rally_inside},
    {"rally_released_s", &BotParams::rally_released_s},
    {"rally_start_m", &BotParams::rally_start_m},
    {"split_period_s", &BotParams::split_period_s},
    {"urgency_m", &BotParams::urgency_m},
    {"urgency_most", &BotParams::urgency_most},
    {"threat_m", &BotParams::threat_m},
    {"report_s", &BotParams::report_s},
    {"defend_m", &BotParams::defend_m},
    {"defend_most", &BotParams::defend_most},
    {"guard_share", &BotParams::guard_share},
    {"guard_m", &BotParams::guard_m},
    {"attack_w2_second", &BotParams::attack_w2_second},
    {"attack_w3_second", &BotParams::attack_w3_second},
    {"attack_w3_third", &BotParams::attack_w3_third},
    {"attack_three_people", &BotParams::attack_three_people},
    {"quota_over_m", &BotParams::quota_over_m},
    {"keep_flag_m", &BotParams::keep_flag_m},
    {"memory_death_m", &BotParams::memory_death_m},
    {"enter_near_m", &BotParams::enter_near_m},
    {"enter_memory_s", &BotParams::enter_memory_s},
    {"enter_watch_s", &BotParams::enter_watch_s},
    {"flag_threat_m", &BotParams::flag_threat_m},
    {"rhythm_pause", &BotParams::rhythm_pause},
    {"rhythm_burst", &BotParams::rhythm_burst},
    {"util_goal", &BotParams::util_goal},
    {"util_fight", &BotParams::util_fight},
    {"util_cover", &BotParams::util_cover},
    {"util_retreat_seen", &BotParams::util_retreat_seen},
    {"util_retreat", &BotParams::util_retreat},
    {"util_medic", &BotParams::util_medic},
    {"util_heal", &BotParams::util_heal},
    {"util_repair", &BotParams::util_repair},
    {"fight_near_m", &BotParams::fight_near_m},
    {"enemy_memory_s", &BotParams::enemy_memory_s},
    {"util_margin", &BotParams::util_margin},
    {"health_medic", &BotParams::health_medic},
    {"retreat_m", &BotParams::retreat_m},
}};

// Every row names the field beside it, and a count (unit "n") is exactly a u64 field.
constexpr bool fields_follow_rows() {
  // Walks both lists by index, since position is the only thing that ties a row to its field once
  // the names are dropped in field_refs.
  for (size_t i = 0; i < PARAM_COUNT; ++i) {
    // The names are compared by content. If rally_wait_s and rally_come_s were swapped in one list
    // only, the check would stop at index 3.
    if (ROWS[i].name != FIELDS[i].name) return false;
    // FieldRef is a variant over member pointer types, and the alternative it holds tells whether
    // the field is a whole number. It is set by the type of the member named in FIELDS, so
    // changing a field's type in BotParams changes the answer here.
    const bool count = std::holds_alternative<uint64_t BotParams::*>(FIELDS[i].field);
    // The test works both ways. A row in "n", such as defend_most, must have a uint64_t field, and
    // a uint64_t field must not carry another unit such as "m" or "s". Changing a unit or a
    // field's type alone therefore stops the build.
    if (count != (ROWS[i].unit == "n")) return false;
  }
  return true;
}
// A mismatch ends the build, so no check is needed at run time. The message does not say which row
// differs; the first differing name or unit has to be found by comparing the two lists.
static_assert(fields_follow_rows(), "the member pointers must follow the descriptor rows");

// Strips the names from FIELDS and keeps the order, so index i still means the parameter of
// ROWS[i].
constexpr std::array<FieldRef, PARAM_COUNT> field_refs() {
  // The braces give each element a valid starting value, the variant's first alternative, before
  // the loop overwrites it; with PARAM_COUNT entries in FIELDS none of these starting values
  // remains.
  std::array<FieldRef, PARAM_COUNT> out{};
  for (size_t i = 0; i < PARAM_COUNT; ++i) out[i] = FIELDS[i].field;
  return out;
}

}  // namespace

// A copy of the checked rows under the name other code uses. Edits belong in ROWS, which the
// static_assert covers. A const at namespace scope is visible to other files only if an earlier
// declaration makes it extern, so the declaration in the included headers must stay.
const std::array<ParamDesc, PARAM_COUNT> PARAM_TABLE = ROWS;
// Read side by side with PARAM_TABLE: the same index gives a parameter's description in one and
// its member in the other, so code that sorts or filters one of them must carry the index along.
// Both arrays are built from constant expressions, so they are ready before any initializer that
// runs at start-up.
const std::array<FieldRef, PARAM_COUNT> PARAM_FIELDS = field_refs();

}  // namespace params
