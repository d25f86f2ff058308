// The life step of a bot on foot: a cascade of stages, each writing its label before it answers or passes on, and
// the shared end of every tick (prone exit, spot and fire traces). The tick's list is the bot phase's own, so a
// steady step allocates nothing here; a stage that answers with a list of its own swaps it in.
#include "bots/individual/life_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "bots/body/ground_tests.h"
#include "bots/body/walker.h"
#include "bots/api/approach.h"
#include "bots/individual/aim.h"
#include "bots/individual/boarding.h"
#include "bots/individual/combat_spot.h"
#include "bots/individual/fire.h"
#include "bots/individual/flag_goal.h"
#include "bots/individual/small_ops.h"
#include "bots/individual/supply.h"
#include "bots/individual/targets.h"
#include "bots/individual/walk_calls.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace life {
namespace {

using body::GroundPoint;

// Names the stage that hands over to walk_and_fight. Only Keeping is tested there; NoTarget and
// Fight share the remaining branches, which go by has_target, because the target can change
// between the choice of stage and that call.
enum class Path : uint8_t { Keeping, NoTarget, Fight };

// Height is left out, so a bot on a slope or a step above a point still counts as having reached
// it.
float horizontal(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Ends the process on a broken precondition. Since it never returns, callers dereference an
// optional right after the check that calls it.
[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "bots/life: %s\n", what);
  std::abort();
}

// Used by fight() to remove the yaw that aiming has already put in the list, so that the yaw
// pushed next is the only one left.
void drop_yaw_inputs(std::vector<sim::ControlInput>& out) {
  std::erase_if(out, [](const sim::ControlInput& c) { return c.input == INPUT_YAW; });
}

GroundPoint facing_of(const sim::BotView& view) {
  const sim::Vec3 f = forward_of(view.axes);
  return {f.x, f.z};
}

// A climb's own pitch takes precedence over levelling the look; exactly one look-y entry is pushed
// either way.
void push_pitch(const Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  const auto [climbing, look] = walking::climb_pitch(life.walker, view);
  out.push_back({INPUT_LOOK_Y, climbing ? look : level_look(view)});
}

void link_jump(const Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  if (life.world) walking::link_jump(life.walker, view, *life.world, out);
}

std::optional<GroundPoint> walk_toward(Life& life, const sim::BotView& view, uint8_t mode, sim::Vec3 point,
                                       float radius, uint8_t stay, uint8_t defend) {
  // Without a world there is no route, so the answer is empty. Callers must read empty as "nowhere
  // to walk" and not as an error.
  if (!life.world) return std::nullopt;
  return walker::step(life.walker, view, life.rng.state, *life.world, mode, point, radius, stay, defend);
}

// Moves the bot without aiming or firing at a target. An empty point means there is nowhere to go
// or the move target is reached, and the bot then crouches instead of walking.
void break_contact(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  const sim::Vec3 p = view.position;
  std::optional<FlagGoal> goal;
  if (life.move_target) {
    const FlagGoal g = flag_goal(life, view);
    // Inside the radius plus 1 m the goal is left empty, which ends the walk. With a radius of 5 m
    // the bot walks on at 6.5 m and stops at 6 m.
    if (horizontal(p, life.move_target->point) > life.move_target->radius + 1.0f) goal = g;
  } else {
    goal = flag_goal(life, view);
  }
  std::optional<GroundPoint> point;
  if (goal && goal->kind != GoalKind::None) point = walk_toward(life, view, 1, goal->point, goal->radius, 1, 0);
  weapon_upkeep(life.combat, view, out, held_class(view));
  push_pitch(life, view, out);
  std::optional<GroundPoint> offset;
  // Index 0 of a GroundPoint is x and index 1 is z; the walker answers in world coordinates, while
  // steering wants the offset from the bot.
  if (point) offset = GroundPoint{(*point)[0] - p.x, (*point)[1] - p.z};
  walking::steer(facing_of(view), offset, out);
  walking::ladder(life.walker, view, out);
  link_jump(life, view, out);
  if (!point) out.push_back({INPUT_CROUCH, 1.0f});
  std::vector<sim::ControlInput>& stage = life.lists.stage;
  stage.clear();
  // A true answer means that stage holds a complete replacement for the tick's list. Swapping
  // trades the two buffers, so both keep their capacity for later ticks.
  if (walking::walk_fight_step(life.walker, view, life.rng.state, life.player, point, true, true, out, stage,
                               life.lists.soldiers)) {
    out.swap(stage);
  }
}

// Keeps defend_pull and settled up to date. on_foot passes them to walk_toward as the defend and
// stay flags, so this has to run after the target is chosen and before the walker steps.
void goal_checks(Life& life, const sim::BotView& view) {
  const double t = view.time;
  const sim::Vec3 p = view.position;
  const float to_goal = std::hypot(p.x - life.goal_point[0], p.z - life.goal_point[1]);
  if (life.goal_kind == GoalKind::Own && life.goal_point_set != 0) {
    if (life.combat.has_target) {
      const sim::Vec3 tp = life.combat.target_point;
      const bool inside =
          std::hypot(tp.x - life.goal_point[0], tp.z - life.goal_point[1]) <= life.defend_radius_m;
      // The route is reset only on the tick the target enters the defended circle. A reset on
      // every tick inside it would keep throwing the route away.
      if (inside && !life.defend_pull) walker::reset(life.walker);
      life.defend_pull = inside;
    } else {
      life.defend_pull = false;
    }
  } else if (life.goal_kind == GoalKind::Other && !life.settled && life.goal_point_set != 0 &&
             to_goal <= life.hold_radius_m) {
    // The arrival time is stamped once and is not cleared here when the bot steps out of the
    // radius, so the hold counts from the first arrival.
    if (life.hold_since_set == 0) {
      life.hold_since_set = 1;
      life.hold_since = t;
    }
    // Both clocks must have run out: the one since the goal was chosen and the one since arrival.
    bool settle = t - life.marks.goal_chosen_at >= life.hold_after_choice_s &&
                  t - life.hold_since >= life.hold_after_arrival_s;
    if (!settle) {
      // Before the clocks run out the bot may still settle by chance. A chance of dt / linger_s
      // per tick gives a mean wait of linger_s: at 30 ticks a second and 10 s it is 1/300 per
      // tick, so about 300 ticks. A linger of 0 or less settles at once and also keeps the
      // division from being reached.
      settle = life.tuning.linger_s <= 0 || static_cast<double>(view.dt) / life.tuning.linger_s > draw(life.rng);
    }
    if (settle) {
      life.settled = true;
      walker::reset(life.walker);
    }
  } else if (life.goal_kind == GoalKind::None) {
    life.defend_pull = false;
  }
}

// The vehicle stage; true when it answered.
bool vehicle_stage(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  // Tries in order to give up an unreachable vehicle, to approach the chosen one, and to look for
  // a new one. A bot with a target falls through the last two, so that the fight stages get the
  // tick.
  life.activity = "vehicle";
  const sim::Vec3 p = view.position, v = view.velocity;
  if (life.board && bot_api::soldier_view(view, sim::ObjectRow(life.board->row), life.lists.board_view) &&
      vehicle_unreachable(view, life.lists.board_view))
    life.board.reset();
  const float speed = std::hypot(v.x, v.z);
  if (life.board && life.approach_around && speed > 0.5f) {
    // Scales the velocity to a probe point 2.5 m ahead. A velocity of (3, 4) has speed 5, so k is
    // 0.5 and the probe lies at (1.5, 2) from the bot.
    const float k = 2.5f / std::max(speed, 0.1f);
    if (!body::elevated_walk(view, p, {p.x + v.x * k, p.z + v.z * k})) {
      // The row is noted in leave_alone before board is reset, because the row is read from board.
      // The zero throttle stops the bot short of the ground that failed the test.
      add_row(life.vehicle.leave_alone, life.board->row);
      life.board.reset();
      out.push_back({INPUT_THROTTLE, 0.0f});
      return true;
    }
  }
  if (life.board && !life.combat.has_target) {
    // The use value flips on every approach tick, so it runs 1, 0, 1 and so on, and each 1 reaches
    // the game as a fresh press.
    life.use_toggle = !life.use_toggle;
    const uint8_t use = life.use_toggle ? 1 : 0;
    const sim::ObjectRow row(life.board->row);
    if (life.approach_around) {
      bot_api::approach_around(view, row, life.board->point, use, out);
    } else {
      bot_api::approach(view, row, life.board->point, use, out);
    }
    // Holds the direction of a large turn. With the goal nearly behind the bot, the shorter way
    // round can change sides from tick to tick and he would swing back and forth. If the first
    // look is -8, a later +7 is sent as -7; once the size drops below 5 the memory is cleared and
    // the sign is free again.
    const auto look = std::find_if(out.begin(), out.end(),
                                   [](const sim::ControlInput& c) { return c.input == INPUT_LOOK_X; });
    if (look != out.end()) {
      const float m = std::abs(look->value);
      if (m >= 5.0f) {
        if (life.turn_memory) {
          look->value = m * *life.turn_memory;
        } else {
          life.turn_memory = look->value < 0 ? -1.0f : 1.0f;
        }
      } else {
        life.turn_memory.reset();
      }
    }
    return true;
  }
  if (!life.board && !life.combat.has_target && !life.no_boarding && view.time >= life.sapper.board_after) {
    std::vector<sim::ControlInput>& stage = life.lists.stage;
    stage.clear();
    uint8_t toggle = life.use_toggle ? 1 : 0;
    const bool answered = board_vehicle(stage, life.vehicle, view, life.vehicle_tuning, toggle);
    // The toggle is copied back even when no answer was given, so a flip made during the call is
    // not lost.
    life.use_toggle = toggle != 0;
    if (answered) {
      out.swap(stage);
      return true;
    }
  }
  return false;
}

// What the walker decided this tick, carried from on_foot to the fight stages. The offset is empty
// exactly when the point is, and is measured from the bot's position at the start of the step.
struct Step {
  std::optional<GroundPoint> walk_point;  // the walker's point
  std::optional<GroundPoint> walk_offset; // from the bot to it
  bool moved = false;                     // the path stepped (Keeping)
};

// The shared last step of the stages that fight, keep a spot, suppress, recall or walk. It works
// out whether this tick means to walk and passes that to walk_fight_step, whose list may then
// replace the one built so far.
void walk_and_fight(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out, const Step& step,
                    Path path) {
  const double t = view.time;
  const FireState& c = life.combat;
  const bool target = c.has_target;
  const bool near = target && near_goal(life, view);
  // Being away from the spot counts only with a target or when keeping() has set moved; otherwise
  // an old spot has no say in the walk.
  const bool off_spot = life.spot && horizontal(view.position, life.spot->choice.spot) > SPOT_ARRIVED_M &&
                        (target || step.moved);
  bool may_walk = false;
  if (step.walk_point) {
    if (path == Path::Keeping) {
      may_walk = off_spot;
    } else if (!target) {
      // Without a target the bot means to walk unless he is ready to suppress, which he does
      // standing still.
      may_walk = !suppress_ready(life, view);
    } else if ((life.spot && life.spot_mode) || life.marks.stand_fight) {
      may_walk = off_spot && !near && !life.fire_gate;
    } else {
      may_walk = !near && !life.fire_gate;
    }
  }
  // For the first 3 s after a target is acquired within 8 m the bot holds his ground. The min can
  // only shorten a running hold: one that ends at t + 2 ends now, and one already over is left
  // alone.
  if (life.marks.close_crouch && target && c.target_distance < 8.0f &&
      !(c.has_target && t - c.acquired_at > 3.0)) {
    life.walker.hold_until = std::min(life.walker.hold_until, t);
    may_walk = false;
  }
  std::vector<sim::ControlInput>& stage = life.lists.stage;
  stage.clear();
  if (!walking::walk_fight_step(life.walker, view, life.rng.state, life.player, step.walk_point, may_walk, !target,
                                out, stage, life.lists.soldiers)) {
    return;
  }
  // This case edits the list in place instead of taking stage, so whatever drop_motion_inputs
  // leaves in it survives while the bot steps along the walker's heading. The other case gives up
  // the whole list.
  if (life.marks.aim_jam && target) {
    life.activity = "unjam_aim";
    drop_motion_inputs(out);
    const GroundPoint f = facing_of(view);
    step_toward(f[0], f[1], life.walker.heading, out);
    return;
  }
  life.activity = "unjam";
  out.swap(stage);
}

// Decides between walking and standing first, then adds the movement, then the fire. The order
// matters: the stance depends on walking and fire_gate, and the friend correction has to change
// the yaw before the shot is handled.
void fight(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out, Step step,
           std::optional<GroundPoint> spot_step, bool aimed, bool near, weapons::ItemClass held,
           std::span<const sim::PlayerView> players) {
  const double t = view.time;
  FireState& c = life.combat;
  // A step to a combat spot outranks the walker's route to the goal.
  const std::optional<GroundPoint> walking_offset = spot_step ? spot_step : step.walk_offset;
  bool walking = false;
  // The bot stands when he has reached his spot or has drawn to stand and fight. A pending spot
  // step overrides both, and the last branch then walks unless he is near the goal.
  if (life.spot_mode && (life.spot || life.marks.stand_fight) && !spot_step) {
    life.fire_gate = false;
  } else if (!life.spot_mode && life.marks.stand_fight && !spot_step) {
    life.fire_gate = false;
  } else {
    walking = !near;
    // A walking bot with his aim on the target stops for as long as fire_ready says so; fire_gate
    // carries that stop to the stance choice below and to walk_and_fight.
    if (life.marks.fire_gate_enable && walking && aimed) {
      life.fire_gate = fire_ready(life, t);
      walking = !life.fire_gate;
    } else {
      life.fire_gate = false;
    }
  }
  // A swimmer's gun lies under the surface and holds its fire: standing to fight would keep him in the water, in
  // the enemy's sight, for as long as the fight lasts, so he swims on toward the walker's point.
  if (swimming(view) && walking_offset) {
    walking = true;
    life.fire_gate = false;
  }
  if (life.spot_recorder) {
    life.spot_recorder->fight = spot_trace::FightState{.moving = walking, .to_spot = spot_step.has_value()};
  }
  // True once the bot is at a spot not labelled "corner"; such a spot has its own crouch rule
  // below and rules out lying down.
  const bool plain_spot = life.spot && life.spot->label != "corner" && !spot_step;
  if (c.target_distance > 25.0f && life.prone_rule && !walking && !plain_spot && !life.fire_gate) {
    lie_down(life, view, out);
  } else if (walking) {
    if (walking_offset) {
      const GroundPoint f = facing_of(view);
      step_toward(f[0], f[1], *walking_offset, out);
    }
  } else if (plain_spot) {
    // At such a spot the bot crouches only until his aim is on, then sends no crouch while he
    // fires.
    if (!life.fire_gate && !aimed) out.push_back({INPUT_CROUCH, 1.0f});
  } else if (!life.fire_gate) {
    out.push_back({INPUT_CROUCH, 1.0f});
  }
  life.activity = walking ? (spot_step ? "fight_to_spot" : "fight_walk") : "fight";
  fire_check(c, view, aimed, c.target_point, players);
  // A standing bot with a friend in the way replaces the aim's yaw with one against friend_block,
  // but only after 0.4 s on the target, so that the first turn toward it is not disturbed.
  if (c.friend_block && !walking && c.has_target && t - c.acquired_at > 0.4) {
    drop_yaw_inputs(out);
    out.push_back({INPUT_YAW, -*c.friend_block});
  }
  fire_at_target(c, view, life.rng, life.use_toggle, out, held, c.target_distance, aimed, life.tuning.goal_radius_m);
  step.moved = false;
  walk_and_fight(life, view, out, step, Path::Fight);
}

// Watches the place where the target was last seen from the chosen spot. keep_spot has to have
// answered true first, since a missing spot or sighting aborts the process.
void keeping(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out, Step step) {
  life.activity = "keeping";
  if (!life.spot) fault("kept spot");
  if (!life.last_seen) fault("seen");
  aim_at(life.combat, out, view.axes, view.eye, life.last_seen->point, 8.0f, 4.0f);
  const sim::Vec3 s = life.spot->choice.spot, p = view.position;
  if (horizontal(p, s) > SPOT_ARRIVED_M) {
    const GroundPoint f = facing_of(view);
    step_toward(f[0], f[1], {s.x - p.x, s.z - p.z}, out);
  } else {
    // The arrival time is stamped once per spot; staying there leaves it alone, and a different
    // spot point starts it again.
    if (!life.spot_arrival || life.spot_arrival->point != s) life.spot_arrival = SpotArrival{.point = s, .time = view.time};
    out.push_back({INPUT_CROUCH, 1.0f});
  }
  // Without a target, this is what lets walk_and_fight treat the distance to the spot as a reason
  // to walk.
  step.moved = true;
  walk_and_fight(life, view, out, step, Path::Keeping);
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so those are caught
// first. The limits lie just inside the int64 range; -3.7 becomes -3.
int64_t truncated(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18f) return INT64_MAX;
  if (v <= -9.2e18f) return INT64_MIN;
  return static_cast<int64_t>(v);
}

void suppressing(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out, const Step& step,
                 weapons::ItemClass held) {
  life.activity = "suppressing";
  if (!life.suppress_point) fault("suppress point");
  const sim::Vec3 sp = *life.suppress_point;
  const double t = view.time;
  if (sim::env_switches().cover_trace && tick_count(t) % 30 == 0) {
    std::fputs(fmt::format("cover: t={:.0f} player {} suppresses at [{}, {}, {}], {} rounds of {}\n", t,
                           life.player, truncated(sp.x), truncated(sp.y), truncated(sp.z), view.rounds,
                           life.most_rounds)
                   .c_str(),
               stderr);
  }
  const bool aimed = aim_at(life.combat, out, view.axes, view.eye, sp, 8.0f, 4.0f);
  // Remembers the largest round count seen while suppressing, as the measure of a full load. The
  // count is unsigned, so it is capped before the cast.
  life.most_rounds = std::max(life.most_rounds, static_cast<int32_t>(std::min<uint32_t>(view.rounds, INT32_MAX)));
  const bool gun = held == weapons::ItemClass::Repeating || held == weapons::ItemClass::FireOnce;
  // Fires only while more than half of that load is left, which saves the rest for a real target:
  // with 30 as the most, 16 rounds still fire and 15 do not. Doubling in 64 bits cannot overflow.
  if (gun && aimed && 2 * static_cast<int64_t>(view.rounds) > life.most_rounds) {
    const sim::Vec3 e = view.eye;
    const float d = std::sqrt((sp.x - e.x) * (sp.x - e.x) + (sp.y - e.y) * (sp.y - e.y) + (sp.z - e.z) * (sp.z - e.z));
    suppress_fire(life.combat, view, life.rng, life.use_toggle, out, held, d, life.tuning.goal_radius_m);
  } else {
    out.push_back({INPUT_CROUCH, 1.0f});
  }
  walk_and_fight(life, view, out, step, Path::NoTarget);
}

// The first stage that answers ends the cascade. Targets are chosen before the early exits for
// breaking contact, supply, sapper work and vehicles because several of those read has_target.
void on_foot(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  const double t = view.time;
  const sim::Vec3 p = view.position, v = view.velocity;
  const GroundPoint f = facing_of(view);
  // leave_at is set on a bot's first seated tick, so finding it here means he has just got out.
  // Clearing it makes this run once per ride and lets the next ride set up its own timer.
  if (life.clock.leave_at) {
    life.clock.leave_at.reset();
    life.vehicle.retry_set = life.tuning.switch_a;
    life.vehicle.retry_at = life.tuning.switch_a ? t + 15.0 : 0.0;
    life.shore.on_water = false;
    life.shore.shore_since.reset();
    pilot::reset(life.pilot);
    walker::reset(life.walker);
  }
  life.activity = "fall";
  // Cleared on every tick, so it holds a value only when the plain walk stage at the end was
  // reached.
  life.walk_step.reset();
  if (life.glide_target && glide(view, *life.glide_target, out)) return;
  // Both a fall faster than 6 m/s and more than 10 m of height are needed, so a drop from a low
  // wall does not trigger the slot press.
  if (v.y < -6.0f && p.y - ground_at(view, p.x, p.z) > 10.0f) {
    out.push_back({INPUT_SLOT_BASE + 9, 1.0f});
    return;
  }
  life.activity = "leave";
  if (life.shore.leave_turn) {
    const LeaveTurn& turn = *life.shore.leave_turn;
    if (t < turn.until) {
      // The cross and dot products give the signed angle from the facing to the wanted heading. At
      // 30 degrees the look is 30 * 0.4 / 3 = 4; from 75 degrees on it stays at the limit of 10.
      const float a = std::atan2(f[1] * turn.hx - f[0] * turn.hz, f[0] * turn.hx + f[1] * turn.hz);
      out.push_back({INPUT_LOOK_X, std::clamp(a * DEG_PER_RAD * 0.4f / 3.0f, -10.0f, 10.0f)});
      out.push_back({INPUT_LOOK_Y, 0.0f});
      out.push_back({INPUT_THROTTLE, 1.0f});
      return;
    }
    life.shore.leave_turn.reset();
  }
  FireState& c = life.combat;
  const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
  enemy_candidates(c, view, view.eye, players, c.lists.enemies);
  if (life.marks.keep_target) {
    filter_candidates(c.lists.enemies, view, c.has_target ? std::optional<sim::PlayerRow>(c.target_row) : std::nullopt,
                      view.eye);
  }
  choose_target(c, view, life.rng, view.eye, life.tuning.goal_radius_m, c.lists.enemies);
  note_health(c, life.marks.health_seen, view);
  life.activity = "break_contact";
  if (life.break_contact) {
    break_contact(life, view, out);
    return;
  }
  goal_checks(life, view);
  life.activity = "trade";
  std::vector<sim::ControlInput>& stage = life.lists.stage;
  // Cleared before each stage that writes into it, since a stage that declines may have left
  // entries behind.
  stage.clear();
  if (seek_supply(stage, life.supply, view, players, life.vehicle_tuning, life.vehicle.leave_alone, life.walk, c)) {
    out.swap(stage);
    return;
  }
  life.activity = "sapper";
  // The world is checked here because the parts below dereference it.
  if (!life.crew && life.world) {
    stage.clear();
    uint8_t toggle = life.use_toggle ? 1 : 0;
    const sapper::LifeParts parts{.tuning = life.vehicle_tuning, .world = *life.world, .fire = c,
                                  .way = life.walker.way, .walk = life.walk, .vehicle = life.vehicle,
                                  .objective = life.objective, .board_toggle = toggle,
                                  .no_boarding = life.no_boarding};
    const bool answered = sapper::step(life.sapper, view, parts, c.has_target, stage);
    life.use_toggle = toggle != 0;
    if (answered) {
      out.swap(stage);
      return;
    }
  }
  if (vehicle_stage(life, view, out)) return;
  const FlagGoal goal = flag_goal(life, view);
  Step step;
  if (goal.kind != GoalKind::None) {
    step.walk_point = walk_toward(life, view, static_cast<uint8_t>(goal.kind), goal.point, goal.radius,
                                  (life.move_target || life.settled) ? 1 : 0, life.defend_pull ? 1 : 0);
  }
  const weapons::ItemClass held = held_class(view);
  if (step.walk_point) step.walk_offset = GroundPoint{(*step.walk_point)[0] - p.x, (*step.walk_point)[1] - p.z};
  if (c.has_target) {
    // The choice to stand or walk is redrawn only every 2 to 5 s, so the bot does not change his
    // mind each tick. Farther than 35 m from a set goal point he stands with a chance of 0.3,
    // otherwise 0.6, which favours getting to the goal.
    if (t >= life.marks.walk_fight_until) {
      const bool far = life.goal_point_set != 0 &&
                       std::hypot(p.x - life.goal_point[0], p.z - life.goal_point[1]) > 35.0f;
      const float share = far ? 0.3f : 0.6f;
      life.marks.stand_fight = share > draw(life.rng);
      life.marks.walk_fight_until = t + 2.0 + 3.0 * draw(life.rng);
    }
    const bool aimed = aim_at(c, out, view.axes, view.eye, c.target_point, 8.0f, 4.0f);
    const bool near = near_goal(life, view);
    // Refreshed on each tick with a target, so that keeping() has a point to watch once the target
    // is gone.
    life.last_seen = LastSeen{.time = t, .point = c.target_point};
    std::optional<GroundPoint> spot_step;
    if (!near && life.combat_spots) spot_step = combat_step(life, view, c.target_point, players);
    fight(life, view, out, step, spot_step, aimed, near, held, players);
    return;
  }
  // With no target, a kept spot comes before suppressing, suppressing before a recalled point, and
  // that before the plain walk.
  if (keep_spot(life, view)) {
    keeping(life, view, out, step);
    return;
  }
  const std::optional<sim::Vec3> recall = recall_point(c, view, players);
  if (suppress_ready(life, view)) {
    suppressing(life, view, out, step, held);
    return;
  }
  if (recall) {
    life.activity = "recall";
    weapon_upkeep(c, view, out, held);
    aim_at(c, out, view.axes, view.eye, *recall, 8.0f, 4.0f);
    // The step is given relative to the facing, so the bot can move along his route while the aim
    // stays on the recalled point.
    if (step.walk_offset) step_toward(f[0], f[1], *step.walk_offset, out);
    walking::ladder(life.walker, view, out);
    walk_and_fight(life, view, out, step, Path::NoTarget);
    return;
  }
  life.activity = "walk";
  life.walk_step = step.walk_offset;
  weapon_upkeep(c, view, out, held);
  push_pitch(life, view, out);
  walking::steer(f, step.walk_offset, out);
  walking::ladder(life.walker, view, out);
  link_jump(life, view, out);
  walk_and_fight(life, view, out, step, Path::NoTarget);
}

}  // namespace

weapons::ItemClass held_class(const sim::BotView& view) {
  return weapons::item_class(view.weapon_name.value_or(std::string_view()),
                             view.fire_once ? weapons::ItemClass::FireOnce : weapons::ItemClass::Repeating);
}

float level_look(const sim::BotView& view) {
  // Rounding can push the component slightly past 1, where asin gives NaN, so it is clamped first.
  // A look 5 degrees off level gives 2, and anything past 10 degrees gives the limit of 4.
  const float fy = std::clamp(forward_of(view.axes).y, -1.0f, 1.0f);
  return std::clamp(std::asin(fy) * DEG_PER_RAD / 2.5f, -4.0f, 4.0f);
}

void leave(Life& life, std::vector<sim::ControlInput>& out) {
  // Flipped before the push, so the value sent differs from the last one. Boarding and the sapper
  // use the same toggle, which keeps the alternation going across stages.
  life.use_toggle = !life.use_toggle;
  out.push_back({INPUT_USE, life.use_toggle ? 1.0f : 0.0f});
}

void tick(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  out.clear();
  out.reserve(RESULT_ROOM);
  // Cleared before the stages run, so that the prone exit below sees only a request made in this
  // tick.
  life.lay_down_now = false;
  if (life.started == 0) seed(life, view);
  keep_room(life, view);
  if (view.seat) {
    in_vehicle(life, view, out);
  } else {
    on_foot(life, view, out);
  }
  // Placed after the stages because they return from many points. A prone bot gets up through a
  // crouch press unless this tick asked him to lie down.
  if (life.prone_rule && !life.lay_down_now && view.stance == 2 && !view.seat) out.push_back({INPUT_CROUCH, 1.0f});
  engage(life, view, out);
  // Runs last, so the trace sees the list after engage has had its turn.
  if (life.fire_recorder) {
    fire_trace::decide_fire(*life.fire_recorder, view, life.trace_name, life.combat, life.activity,
                            life.tuning.goal_radius_m, out);
  }
}

}  // namespace life
