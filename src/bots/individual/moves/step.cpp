// The move step of a team member, in its fixed order: posture and order fields, the member's kit role, the Free
// role's lone step, the life's team settings, the goal, the airborne goal, the movement target from the role (flank
// wait, catch-up), enemy memory and care, the choice, the kind's target, vehicles, the ambush, the handover to the
// life, the life step itself and the edits and traces after it. The life step runs exactly once per call.
#include "bots/individual/moves/moves_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/list_room.h"
#include "bots/api/kit_role.h"
#include "bots/api/probes.h"
#include "bots/api/probes.h"
#include "bots/api/views.h"
#include "bots/body/walker_state.h"
#include "bots/individual/air_gunner.h"
#include "bots/individual/inputs.h"
#include "bots/individual/moves/care.h"
#include "bots/individual/moves/searches.h"
#include "bots/individual/small_ops.h"
#include "sim/env_switches.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {
namespace {

using bots::RoleTag;

// Falls back to the bot's own height where the level gives no ground height, so a point goal gets
// a usable y in either case.
float ground_or_own(const sim::BotView& view, float x, float z) {
  const std::optional<float> h = bot_api::ground_height(view, x, z);
  return h ? *h : view.position.y;
}

// The order fields of the life a Free member (a lone bot inside the side) must not keep.
void free_life(life::Life& life) {
  life.ordered_kind = life::GoalKind::None;
  life.supply.heal_order = 0;
  life.supply.repair_order = 0;
  life.board.reset();
  // The walker and the hold are reset only when there was a target to drop. This runs on every
  // tick of a Free member, and an unconditional reset would throw away the walker's way each time.
  if (life.move_target) {
    life.move_target.reset();
    walker::reset(life.walker);
    life.settled = false;
    life.hold_since_set = 0;
  }
  life.stay_until = 0;
  life.leave_vehicle = false;
  life.crew = false;
  life.approach_around = false;
  life.break_contact = false;
  life.walker.team_walk = 0;
  life.combat.close_range = 0.0f;
  // Fixed values where team_life takes the reaction time and aim spread from the skill row and the
  // hold times and radii from the member's parameters. Whichever of the two functions runs writes
  // these six fields again each tick, so a change of role takes effect at once.
  life.combat.reaction_time = 0.6f;
  life.combat.aim_spread = 0.55f;
  life.combat.grenade_chance = 0.06f;
  life.hold_after_choice_s = 45.0;
  life.hold_after_arrival_s = 30.0;
  life.hold_radius_m = 40.0f;
  life.defend_radius_m = 25.0f;
  life.pilot.order.reset();
}

// Rewrites the life's settings from the member's skill, parameters and orders on each tick outside
// the Free role. It has to run before catch_up, which may raise no_boarding again after it is
// cleared here.
void team_life(Member& m, const sim::BotView& view, const MoveOrders& orders) {
  life::Life& life = m.life;
  // Seat 0 does not count as a rider. The gunner track survives the tick only in another seat of a
  // flying craft and with the dogfight switch on; otherwise its tag goes back to Off.
  const bool flying_rider = view.seat && view.seat->seat != 0 && craft::flies(view.seat->kind);
  if (!(m.switches.dogfight && flying_rider)) life.combat.gunner_track.tag = life::GunnerTag::Off;
  const SkillRow& skill = skill_row(m.skill);
  life.combat.reaction_time = skill.aim_first;
  life.combat.aim_spread = skill.aim_second;
  life.hold_after_choice_s = m.params.enter_memory_s;
  life.hold_after_arrival_s = m.params.enter_watch_s;
  life.hold_radius_m = m.params.enter_near_m;
  life.defend_radius_m = m.params.flag_threat_m;
  // The flags each tick sets afresh.
  life.break_contact = false;
  life.no_boarding = false;
  life.supply.heal_order = 0;
  life.supply.repair_order = 0;
  life.approach_around = true;
  life.walker.team_walk = 1;
  life.crew = orders.role.tag == RoleTag::Drive || orders.role.tag == RoleTag::Passenger;
  present_rows(orders.claims, m.step_state.lists.rows);
  // The list is emptied and given room for RIDE_CLAIMS rows before the loop, which stops at that
  // number, so the push_backs never need more room than was reserved.
  life.vehicle.reserved.clear();
  base::ensure_room(life.vehicle.reserved, RIDE_CLAIMS);
  for (size_t i = 0; i < m.step_state.lists.rows.size() && i < RIDE_CLAIMS; ++i) {
    life.vehicle.reserved.push_back(m.step_state.lists.rows[i]);
  }
  // Only a leader takes the boarding ban from its orders here; the other roles keep the false set
  // above. The ban is lifted while the last dead end is younger than DEAD_END_S, so a leader whose
  // way on foot has failed may board.
  const bool dead_end = view.time - life.walker.dead_end_at < DEAD_END_S;
  if (orders.role.tag == RoleTag::Leader) life.no_boarding = orders.no_boarding && !dead_end;
}

// Turns the ordered goal into a point and tells the life which flag it means. A point goal leaves
// goal.flag empty, and airborne_goal and step rely on that to tell it from a flag goal. A flag
// index past the end of this tick's flag list leaves the goal unknown and clears the ordered kind.
GoalPoint resolve_goal(Member& m, const sim::BotView& view, const MoveOrders& orders) {
  life::Life& life = m.life;
  GoalPoint goal;
  std::vector<bot_api::FlagView>& flags = m.step_state.lists.flags;
  bot_api::flag_views(view, flags);
  if (orders.goal.tag == bots::GoalTag::Point) {
    goal.known = true;
    goal.point = {orders.goal.x, ground_or_own(view, orders.goal.x, orders.goal.z), orders.goal.z};
    life.ordered_kind = life::GoalKind::None;
  } else if (orders.goal.flag < flags.size()) {
    const bot_api::FlagView& f = flags[orders.goal.flag];
    goal.known = true;
    goal.point = f.position;
    goal.flag = orders.goal.flag;
    goal.flag_owner = f.owner;
    life.ordered_index = orders.goal.flag;
    // Anything not held by the bot's own side is Other, a flag held by nobody included.
    life.ordered_kind = f.owner == view.team ? life::GoalKind::Own : life::GoalKind::Other;
  } else {
    life.ordered_kind = life::GoalKind::None;
  }
  return goal;
}

// Keeps a glide target for a bot that is out of its seat but still in the air. For the first 2 s
// after the mark the bot counts as up without asking; after that airborne(view) decides. With a
// mark at 100.0, the bot is up at 101.5 in any case, while at 102.0 it must really be airborne.
// Once it is down and on foot the mark is dropped, so a later jump does not count.
void airborne_goal(Member& m, const sim::BotView& view, const GoalPoint& goal) {
  std::optional<double>& mark = m.step_state.ride.airborne_at;
  life::Life& life = m.life;
  bool up = false;
  if (!view.seat && mark) up = view.time - *mark < 2.0 || airborne(view);
  // Only a point goal within 200 m over the ground is glided to; a flag goal or a farther point
  // clears the glide target.
  const bool point_goal = goal.known && !goal.flag && ground_distance(view.position, goal.point) <= 200.0f;
  if (up && point_goal) {
    life.glide_target = goal.point;
  } else {
    life.glide_target.reset();
  }
  if (!up && !view.seat) mark.reset();
}

// A player with this index on the other side counts as not found, and catch_up then gives up just
// as it does for an index that is not in the view.
const sim::PlayerView* mate_view(const sim::BotView& view, uint64_t player) {
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.player.value == player && p.team == view.team) return &p;
  }
  return nullptr;
}

// Sends a follower after its leader with two thresholds, so that it does not start and stop at a
// single distance. The chase begins beyond `far`, ends below `near`, and in between keeps the
// state of the last tick, which lives in step_state.catch_up. With the tank values 25 and 12, a
// member 20 m away walks on if it was already chasing and stays out of it if not. A dead end, a
// missing leader or a seat of its own ends the chase.
std::optional<MoveTarget> catch_up(Member& m, const sim::BotView& view, const MoveOrders& orders,
                                   const GoalPoint& goal) {
  bool& flag = m.step_state.catch_up;
  const bool dead_end = view.time - m.life.walker.dead_end_at < DEAD_END_S;
  const sim::PlayerView* leader = mate_view(view, orders.role.id);
  if (dead_end || !leader || view.seat) {
    flag = false;
    return std::nullopt;
  }
  float far = CATCH_UP_FAR_M, near = CATCH_UP_NEAR_M, radius = 6.0f;
  Vec3 point = leader->position;
  if (leader->in_vehicle) {
    bot_api::SoldierView& v = m.step_state.lists.vehicle;
    // Only a leader in a tank or walker that the view can still resolve is followed; in other
    // vehicles the chase is dropped.
    const bool tracked = leader->vehicle_known && bot_api::soldier_view(view, leader->vehicle, v) &&
                         (v.kind == craft::VehicleKind::Tank || v.kind == craft::VehicleKind::Walker);
    if (!tracked) {
      flag = false;
      return std::nullopt;
    }
    far = 25.0f;
    near = 12.0f;
    radius = 10.0f;
    // While the leader's vehicle is more than 60 m from the goal, the follower aims 10 m behind
    // it, on the side away from the goal. With the goal at x 0 and the leader at x 100, both at z
    // 0, the point lies at x 110. The thresholds shrink with it, as the member now has to keep to
    // a spot and not just near the vehicle.
    if (m.switches.catch_up && goal.known && ground_distance(leader->position, goal.point) > 60.0f) {
      const float dx = leader->position.x - goal.point.x, dz = leader->position.z - goal.point.z;
      const float len = std::max(std::hypot(dx, dz), 0.1f);
      point = {leader->position.x + dx / len * 10.0f, leader->position.y, leader->position.z + dz / len * 10.0f};
      far = 8.0f;
      near = 4.0f;
      radius = 2.0f;
    }
  }
  const float d = ground_distance(view.position, point);
  if (d > far) flag = true;
  if (d < near) {
    flag = false;
    return std::nullopt;
  }
  if (!flag) return std::nullopt;
  // Holds for this tick only, since team_life clears it on the next one.
  m.life.no_boarding = true;
  return MoveTarget{.point = point, .radius = radius};
}

// Gathers what the choice looks at into one record. It reads the enemy and care state as it
// stands, so on foot it has to be called after enemy_memory and care_step.
MoveSituation situation(Member& m, const sim::BotView& view, const MoveOrders& orders, const GoalPoint& goal) {
  const life::Life& life = m.life;
  const MoveState& st = m.step_state;
  MoveSituation s;
  s.role = orders.role;
  s.has_enemy = life.combat.has_target ? 1 : 0;
  s.enemy_m = life.combat.target_distance;
  // A distance is filled only together with its known flag; with the flag at 0 it keeps its
  // default and must not be read as a distance.
  if (st.care.medic) {
    s.medic_known = 1;
    s.medic_m = st.care.medic->distance;
  }
  if (st.care.repair) {
    s.repair_known = 1;
    s.repair_m = st.care.repair->distance;
  }
  // The counts are unsigned, so they are cut to the largest int32 before the cast; a greater value
  // would otherwise turn negative.
  s.ammo = {static_cast<int32_t>(std::min<uint32_t>(view.rounds, INT32_MAX)),
            static_cast<int32_t>(std::min<uint32_t>(view.spare_rounds, INT32_MAX))};
  s.target_tag = life.combat.has_target ? 1 : 0;
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.team == view.team && ground_distance(p.position, view.position) < 30.0f) ++s.mates_near;
  }
  if (st.care.wounded) {
    s.wounded_known = 1;
    s.wounded_m = st.care.wounded->distance;
    s.wounded_health = st.care.wounded->health;
  }
  s.health = view.health;
  s.goal_m = goal.known ? ground_distance(view.position, goal.point) : 0.0f;
  s.since_seen = static_cast<float>(view.time - m.step_marks.enemy_seen_at);
  s.retreat_health = skill_row(m.skill).retreat_health;
  s.urgent = orders.urgent ? 1 : 0;
  s.on_foot = view.seat ? 0 : 1;
  s.cover_blocked = view.time < st.enemy.cover_retry_at ? 1 : 0;
  s.heal_requested = st.care.heal_requested;
  return s;
}

// Asks choose for the next kind and stores the situation even when the kind stays. In that case it
// returns before chosen_at is touched, so the time since the choice keeps running.
void choose_kind(Member& m, const sim::BotView& view, const MoveSituation& s) {
  MoveState& st = m.step_state;
  const MoveKind next = choose(s, st.kind, st.chosen_at, view.time, m.params);
  st.last_situation = s;
  if (next == st.kind) return;
  if (sim::env_switches().bots_actions) {
    std::fputs(action_line(view.time, view.player.value, st.kind, next, s).c_str(), stderr);
  }
  st.kind = next;
  st.chosen_at = view.time;
  // The cover spot, its arrival, the retreat point and the medic wait belong to the kind just
  // left. Kept, they would send a later choice of the same kind to an outdated place.
  st.enemy.cover.reset();
  st.enemy.cover_arrival.reset();
  st.enemy.retreat.reset();
  st.care.medic_wait.reset();
}

// Gives the target the chosen kind wants to walk to. An empty result does not mean standing still:
// step then keeps the target it already has from the role. Cover is only looked for while an enemy
// is remembered.
std::optional<MoveTarget> kind_target(Member& m, const sim::BotView& view) {
  MoveState& st = m.step_state;
  switch (st.kind) {
    case MoveKind::TakeCover:
      return st.enemy.last_enemy ? take_cover_target(m, view) : std::nullopt;
    case MoveKind::Retreat:
      return retreat_target(m, view);
    case MoveKind::Heal:
      return heal_target(st.care, m.life);
    case MoveKind::Repair:
      return repair_target(st.care, m.life);
    case MoveKind::FindMedic:
      return medic_target(st.care, view.time);
    case MoveKind::Fight:
    case MoveKind::GoToGoal:
    case MoveKind::Flank:
    case MoveKind::Board:
    case MoveKind::Drive:
    case MoveKind::Mine:
      return std::nullopt;
  }
  return std::nullopt;
}

RideOrders ride_orders(const MoveOrders& orders, const GoalPoint& goal) {
  RideOrders r;
  // The tag is carried over by its number, so RoleTag and CrewRole have to keep the same values in
  // the same order.
  r.role = static_cast<CrewRole>(orders.role.tag);
  // role.id names a vehicle row only for these two roles; for Follow it is the leader's player
  // index and must not be read as a row. A driver gets crew point 0, a passenger its ordered seat.
  if (orders.role.tag == RoleTag::Drive || orders.role.tag == RoleTag::Passenger) {
    r.crew_row = sim::ObjectRow(orders.role.id);
    r.crew_point = orders.role.tag == RoleTag::Passenger ? orders.role.seat : 0;
  }
  r.drive_slots = orders.drive_slots;
  r.landing = orders.landing;
  r.plane_route = orders.plane_route;
  r.air_target = orders.air_target;
  r.air_engage = orders.air_engage;
  r.stand_off = orders.stand_off;
  r.drive_word = orders.drive_word;
  r.urgent = orders.urgent;
  r.no_boarding = orders.no_boarding;
  r.engineers = orders.engineers;
  if (goal.known) r.goal = goal.point;
  if (goal.flag && goal.flag_owner != sim::Side::None) r.enemy_goal_flag = goal.flag;
  return r;
}

// The handover of the movement target: a target that appears, goes or moves more than 8 m gives the life a fresh
// way and a fresh hold.
void hand_over(life::Life& life, const std::optional<MoveTarget>& target) {
  const bool had = life.move_target.has_value();
  // The comparison is with the point now in the life, which each handover replaces. A target
  // creeping 1 m a tick is therefore followed without a reset however far it gets, while a single
  // jump of 9 m starts afresh.
  const bool fresh = had != target.has_value() ||
                     (had && target && ground_distance(life.move_target->point, target->point) > RESET_MOVE_M);
  if (fresh) {
    walker::reset(life.walker);
    life.settled = false;
    life.hold_since_set = 0;
  }
  life.move_target = target;
}

}  // namespace

MoveOrders orders_from(const StepContext& c) {
  MoveOrders o;
  o.role = c.orders.role;
  o.goal = c.orders.goal;
  o.urgent = c.retasked != 0;
  o.covered = c.gathered != 0;
  o.heal_requested = c.medic_for_guest != 0;
  o.heal_player = c.medic_answer;
  o.repair_row = c.repair_answer;
  o.medics = c.medics;
  o.engineers = c.engineers;
  o.avoid = c.death_spots;
  o.stand_off = c.follower;
  o.drive_word = c.passengers;
  // leg_vehicle is a plain number that also reads 0 when unset, so leg_in_vehicle decides whether
  // it counts. The trip's vehicle takes the first slot and the member's own aircraft the second.
  if (c.leg_in_vehicle != 0) o.drive_slots[0] = sim::ObjectRow(c.leg_vehicle);
  if (c.aircraft) o.drive_slots[1] = sim::ObjectRow(*c.aircraft);
  o.landing = c.landing_1;
  o.plane_route = c.landing_2;
  // A bomb target wins over a ground target when both are set.
  o.air_target = c.bomb_target ? c.bomb_target : c.ground_target;
  o.air_engage = c.air_contact;
  o.claims = c.ride_vehicles;
  return o;
}

// Thirty ticks make a second. Rounding is needed because times built from thirtieths are not
// exact: 2.0333 s gives 60.999, which becomes tick 61.
double tick_number(double now) { return std::round(30.0 * now); }
// True on ticks whose number divides by 30: tick 60 at 2.0 s passes, tick 61 does not.
bool every_second(double now) { return std::fmod(tick_number(now), 30.0) == 0.0; }
bool in_flying_kind(const sim::BotView& view) { return view.seat && craft::flies(view.seat->kind); }

// Passes one movement target down a chain in which later steps overrule earlier ones: the role's
// target, the kind's, tank cover, boarding and last the ambush. The result goes to the life
// through hand_over before the life step runs. A Free member leaves early and takes no part in the
// chain.
void step(std::vector<sim::ControlInput>& out, Member m, const sim::BotView& view, const StepContext& context) {
  out.clear();
  life::Life& life = m.life;
  MoveState& st = m.step_state;
  StepMarks& marks = m.step_marks;
  const double now = view.time;
  const MoveOrders orders = orders_from(context);
  // The searches' lists have room for every player and every flag from the member's first step, so a member
  // that first looks for an enemy or a retreat minutes into the round allocates nothing then.
  if (view.sim) {
    base::ensure_room(st.search.enemies, view.sim->players.size());
    if (view.sim->conquest) base::ensure_room(st.search.flags, view.sim->conquest->control_points.size());
  }
  // The fixed weapons a member gives up are few: their list has its room before the first.
  base::ensure_room(st.ride.tried, 1);

  // 1 and 2: posture, the suppress point, squad cover, the ambush.
  m.slot_state.slot = POSTURE_NONE;
  if (m.switches.covering_fire) life.suppress_point = orders.suppress_point;
  // The two thresholds build on each other: a member at 0.6 gets squad cover but no ambush, one at
  // 0.7 or more can have both if the switches are on. Without a streetwise value it has neither.
  life.squad_cover = st.streetwise && m.switches.squad_cover && *st.streetwise >= 0.5f;
  std::optional<MoveTarget> ambush;
  if (st.streetwise && m.switches.ambush && *st.streetwise >= 0.7f) ambush = ambush_step(m, view, orders);

  // 4 and 5: the last-moved memory and the kit role, read again when the bot comes back with another kit (the
  // member outlives its bot's deaths, and its side may hand it another kit at the respawn).
  if (view.seat || ground_distance(view.position, marks.moved.point) > 1.0f) {
    marks.moved = LastMoved{.time = now, .point = view.position};
  }
  // Reading the item names builds texts, and the same kit always gives the same role: each kit is read once.
  if ((marks.kit_role == 255 || marks.kit != view.kit) && !view.weapons.empty()) {
    uint8_t* kept = view.kit < marks.kit_roles.size() ? &marks.kit_roles[view.kit] : nullptr;
    if (kept == nullptr || *kept == 255) {
      marks.kit_role = static_cast<uint8_t>(bot_api::kit_role(view.weapons));
      if (kept != nullptr) *kept = marks.kit_role;
    } else {
      marks.kit_role = *kept;
    }
    marks.kit = view.kit;
  }

  // 6: a Free member plays alone.
  if (orders.role.tag == RoleTag::Free) {
    free_life(life);
    if (view.seat) {
      const RideSwitches switches{.dogfight = m.switches.dogfight, .vtol = m.switches.vtol};
      // The empty GoalPoint leaves the pilot of a Free member without a goal of the side.
      pilot_orders(life.pilot, *view.seat, ride_orders(orders, GoalPoint{}), switches, false);
    }
    life::tick(life, view, out);
    return;
  }

  // 7 to 10: the life's team settings, the goal, the airborne goal and the target from the role.
  team_life(m, view, orders);
  const GoalPoint goal = resolve_goal(m, view, orders);
  airborne_goal(m, view, goal);
  std::optional<MoveTarget> target;
  if (orders.role.tag == RoleTag::Follow && goal.flag) target = flank_wait(m, view, orders, goal);
  const bool dead_end = now - life.walker.dead_end_at < DEAD_END_S;
  // Catching up comes second to the flank wait and is left out once the flank is done or the
  // walker has just hit a dead end.
  if (!target && orders.role.tag == RoleTag::Follow && st.flank.phase != FlankPhase::Done && !dead_end) {
    target = catch_up(m, view, orders, goal);
  }
  // Only a point goal becomes a movement target here. A flag goal reaches the life through the
  // ordered kind and index set in resolve_goal.
  if (!target && goal.known && !goal.flag) target = MoveTarget{.point = goal.point, .radius = DEFAULT_TARGET_RADIUS_M};

  // 11: enemy memory, care, the choice.
  if (view.seat) {
    st.kind = MoveKind::GoToGoal;
    st.enemy.threat.state = ThreatState::None;
    st.last_situation = situation(m, view, orders, goal);
  } else {
    // The order matters: situation reads the enemy and care records, so both are brought up to
    // date before the choice. The other way round it would decide on those of the last tick.
    enemy_memory(m, view, orders);
    const CareOrders care{.heal_player = orders.heal_player,
                          .heal_requested = static_cast<uint8_t>(orders.heal_requested ? 1 : 0),
                          .repair_row = orders.repair_row,
                          .medics = orders.medics};
    care_step(st.care, view, care, marks.kit_role, m.params.health_medic);
    choose_kind(m, view, situation(m, view, orders, goal));
  }

  // 12: the kind's target, tank cover, boarding and the ambush.
  if (const std::optional<MoveTarget> t = kind_target(m, view)) target = t;
  const bool plain_kind = st.kind == MoveKind::Fight || st.kind == MoveKind::GoToGoal;
  if (!view.seat) {
    if (const std::optional<MoveTarget> t = tank_cover(st.tank_cover, life, view, plain_kind && life.marks.tank_cover)) {
      target = t;
    }
  }
  const RideOrders ride = ride_orders(orders, goal);
  const RideMember rider{.skill = m.skill,
                         .kit_role = marks.kit_role,
                         .switches = RideSwitches{.own_boarding = m.switches.own_boarding,
                                                  .stop_and_go = m.switches.stop_and_go,
                                                  .ride = m.switches.ride,
                                                  .stuck = m.switches.stuck,
                                                  .dogfight = m.switches.dogfight,
                                                  .vtol = m.switches.vtol}};
  if (const std::optional<MoveTarget> t =
          board_moves(st.ride, st.care, life, view, ride, rider, plain_kind, marks.moved, st.search)) {
    target = t;
  }
  sync_refusal(st.ride, life);
  if (ambush) target = ambush;

  // 13: the handover, the riding rules, avoid points and advice, the life step and what follows it.
  hand_over(life, target);
  // Cleared before ride_moves, so that what the riding rules write into the life this tick lasts
  // until the life step; clearing them later would wipe it out.
  life.stay_until = 0;
  life.leave_vehicle = false;
  ride_moves(st.ride, st.care, life, view, ride, rider, marks.enemy_seen_at);
  sync_refusal(st.ride, life);
  if (!view.seat) {
    if (m.switches.avoid_points) hand_avoid_points(m, view, orders, goal);
    weapon_advice(m, view);
  }
  // On a seat change the life still ticks, but its use and menu inputs are removed before the
  // seat's own input is added; seat 2 presses INPUT_SLOT_BASE + 3. stay_until reaches at least
  // half a second ahead, so the bot stays aboard while it changes. after_life is not run on this
  // path.
  if (const std::optional<uint64_t> seat = seat_change(life, view)) {
    life.stay_until = std::max(life.stay_until, now + 0.5);
    life::tick(life, view, st.lists.inputs);
    drop_use_and_menu(st.lists.inputs);
    st.lists.inputs.push_back({life::INPUT_SLOT_BASE + 1 + *seat, 1.0f});
    out.swap(st.lists.inputs);
  } else {
    life::tick(life, view, st.lists.inputs);
    // Swapping hands over the filled list and keeps the caller's old buffer for the next tick, so
    // no inputs are copied.
    out.swap(st.lists.inputs);
    after_life(m, view, out);
  }
  traces(m, view, orders, out);
}

}  // namespace moves
