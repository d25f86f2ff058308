// The flag goal of a life. The flags of the tick are read into the life's kept list; a flag that floats more than
// its radius + 2 m above the terrain is not offered to the choice. A new or adopted goal gives the walker a fresh
// way and the bot a fresh hold.
#include "bots/individual/flag_goal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bots/api/views.h"
#include "bots/body/ground_tests.h"
#include "bots/body/walker_state.h"
#include "bots/plans/flags.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace life {
namespace {

int32_t side_number(sim::Side side) { return static_cast<int32_t>(side); }

// An index past the flags when a goal is read is a fault of this file's own checks.
const bot_api::FlagView& flag_at(const std::vector<bot_api::FlagView>& flags, uint64_t index) {
  if (index >= flags.size()) {
    std::fprintf(stderr, "bots/life: flag goal %llu past the %zu flags\n", static_cast<unsigned long long>(index),
                 flags.size());
    std::abort();
  }
  return flags[index];
}

// Stores the flag's current owner as the baseline that flag_goal later compares against, so a
// change of hands shows as a mismatch. The walker's way and the hold are dropped even if the index
// is the same as before, so call this only when the goal is really meant to start over.
void new_goal(Life& life, uint64_t index, GoalKind kind, int32_t owner) {
  life.goal_index = index;
  life.goal_kind = kind;
  life.settled = false;
  life.hold_since_set = 0;
  life.goal_flag_owner = owner;
  walker::reset(life.walker);
}

// The index that comes back refers to flag_infos, which flag_goal fills in the same order as
// lists.flags, so it can be used on both. With no choice the kind becomes None, and flag_goal
// tries again on its next call.
void choose(Life& life, const sim::BotView& view) {
  const std::optional<flags::FlagGoal> g =
      flags::flag_goals(life.lists.flag_infos, side_number(view.team), view.position, life.tuning.share_a,
                        life.tuning.share_b, life.rng.state);
  if (!g) {
    new_goal(life, 0, GoalKind::None, 0);
    return;
  }
  new_goal(life, g->flag, g->attack ? GoalKind::Other : GoalKind::Own,
           side_number(flag_at(life.lists.flags, g->flag).owner));
}

}  // namespace

FlagGoal flag_goal(Life& life, const sim::BotView& view) {
  std::vector<bot_api::FlagView>& flags = life.lists.flags;
  bot_api::flag_views(view, flags);
  std::vector<bots::FlagInfo>& infos = life.lists.flag_infos;
  infos.clear();
  // Every flag gets an entry, and one not offered is only marked out of play; skipping it would
  // shift the indices. Without a sim the height stays empty and only can_change decides.
  for (const bot_api::FlagView& f : flags) {
    std::optional<float> h;
    if (view.sim != nullptr) h = body::terrain_height(view.sim->level, f.position.x, f.position.z);
    infos.push_back(bots::FlagInfo{.position = f.position, .owner = side_number(f.owner), .radius = f.radius,
                                   .in_play = static_cast<uint8_t>(offered(f, h) ? 1 : 0), .reachable = 1});
  }
  const double t = view.time;
  // An order overrides the life's own choice. An ordered index past this tick's flags is ignored
  // and the life chooses for itself.
  if (life.ordered_kind != GoalKind::None && life.ordered_index < flags.size()) {
    // Adopt the order only when it differs from the current goal; doing so every tick would reset
    // the walker each time.
    if (life.goal_kind == GoalKind::None || life.goal_kind != life.ordered_kind ||
        life.goal_index != life.ordered_index) {
      new_goal(life, life.ordered_index, life.ordered_kind, side_number(flags[life.ordered_index].owner));
    }
  } else {
    bool validate = false;
    if (life.goal_kind == GoalKind::Own) {
      double since = life.marks.goal_chosen_at;
      // The period counts from the later of the last stamp and the life's start. With the initial
      // stamp of -100, a start at 50 and a period of 30, the first timed choice comes once t
      // passes 80.
      if (life.started != 0 && !std::isnan(life.start_time)) since = std::max(since, life.start_time);
      else since = std::max(since, 0.0);
      if (t - since > life.tuning.time_s) {
        life.marks.goal_chosen_at = t;
        choose(life, view);
      } else {
        validate = true;
      }
    } else if (life.goal_kind == GoalKind::None) {
      choose(life, view);
    } else {
      validate = true;
    }
    // The bounds test must come first, since the flag list is rebuilt each tick and the kept index
    // may no longer fit.
    if (validate && !(life.goal_index < flags.size() &&
                      side_number(flags[life.goal_index].owner) == life.goal_flag_owner)) {
      choose(life, view);
    }
  }
  // A movement target replaces only the reported point, radius and kind; the life's own goal stays
  // underneath and counts again once the target is gone.
  if (life.move_target) {
    life.goal_point_set = 1;
    life.goal_point = {life.move_target->point.x, life.move_target->point.z};
    life.goal_radius = life.move_target->radius;
    return FlagGoal{.flag = life.goal_kind == GoalKind::None ? 0 : life.goal_index, .kind = GoalKind::Other,
                    .point = life.move_target->point, .radius = life.move_target->radius};
  }
  if (life.goal_kind == GoalKind::None) {
    life.goal_point_set = 0;
    life.goal_point = {0, 0};
    life.goal_radius = 0;
    return FlagGoal{};
  }
  const bot_api::FlagView& f = flag_at(flags, life.goal_index);
  life.goal_point_set = 1;
  life.goal_point = {f.position.x, f.position.z};
  life.goal_radius = f.radius;
  return FlagGoal{.flag = life.goal_index, .kind = life.goal_kind, .point = f.position, .radius = f.radius};
}

bool offered(const bot_api::FlagView& flag, std::optional<float> terrain) {
  // The limit itself still passes: with a radius of 10, a flag 12 m up is offered.
  return flag.can_change && !(terrain && flag.position.y - *terrain > flag.radius + 2.0f);
}

// Reads the goal point and radius that flag_goal stored, so it relies on that having run. Distance
// is horizontal: a radius of 10 gives 22 m. With a target, it holds only until 3 s after
// acquired_at.
bool near_goal(const Life& life, const sim::BotView& view) {
  const bool near = life.goal_kind == GoalKind::Other && (life.goal_point_set & 1) != 0 &&
                    std::hypot(view.position.x - life.goal_point[0], view.position.z - life.goal_point[1]) <
                        life.goal_radius + 12.0f;
  return near && (!life.combat.has_target || view.time - life.combat.acquired_at <= 3.0);
}

}  // namespace life
