// The member tick: the bot's share of the side's work under one take of the Team's lock (bookkeeping, reception,
// team think when it is due, the answers), the context its individual step is handed, and the step itself after
// the unlock. Only the first member of a side to tick at a new time may run team think.
#include "bots/team/member_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "base/list_room.h"
#include "bots/api/kit_role.h"
#include "bots/api/views.h"
#include "bots/individual/moves/moves.h"
#include "bots/individual/walk_stall.h"
#include "bots/team/interim.h"
#include "bots/team/team_think.h"
#include "bots/team/world_view.h"
#include "game/radio/radio_log.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace team {
namespace {

using bots::RoleTag;
using bots::Vec3;
using craft::VehicleKind;

inline constexpr double FOOT_FAILURE_S = 1.0;  // a trip failed this recently on foot: choose a new heading
inline constexpr float FLAG_STATE_M = 200.0f;   // a leader reports on his flag only nearer than this
inline constexpr float HIT_FROM_M = 150.0f;     // damage from nearer than this is kept for the radio
inline constexpr float SAME_POSITION_M = 0.01f;
inline constexpr uint64_t ALT_FIRE_INPUT = 23;  // c_PIAltFire
// The room the member's heard lists start with: more messages than a side's bots say within the 20 s a message is
// heard, so that a busy moment later in the round does not grow them.
inline constexpr size_t HEARD_ROOM = 64;

float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool same_position(Vec3 a, Vec3 b) {
  return std::fabs(a.x - b.x) <= SAME_POSITION_M && std::fabs(a.y - b.y) <= SAME_POSITION_M &&
         std::fabs(a.z - b.z) <= SAME_POSITION_M;
}

// The first call that lists the player among its responders; null without one.
const bots::Call* call_of(const bots::Team& team, uint64_t player) {
  for (const bots::Call& call : team.calls) {
    for (const auto& [who, seat] : call.responders)
      if (who == player) return &call;
  }
  return nullptr;
}

uint64_t call_seat(const bots::Call& call, uint64_t player) {
  for (const auto& [who, seat] : call.responders)
    if (who == player) return seat;
  return 0;
}

// The first squad the player leads or belongs to; null without one.
const bots::Squad* squad_of(const bots::Team& team, uint64_t player) {
  for (const bots::Squad& squad : team.squads) {
    if (squad.leader == player) return &squad;
    if (std::find(squad.members.begin(), squad.members.end(), player) != squad.members.end()) return &squad;
  }
  return nullptr;
}

// Step 1: the level's kind from its summary, the life's tuning and the side's shape for it.
void tune(bots::TeamMember& member, const sim::BotView& view) {
  const bots::Summary s = summarize_map(view);
  const bots::AreaKind k = area_kind(s);
  if (sim::env_switches().bots_mods) {
    std::string line = "mods: ";
    bots::print(line, s);
    line += " -> ";
    bots::print(line, k);
    line += '\n';
    say(line);
  }
  member.life->tuning = area_tuning(k);
  bots::SharedTeam::Lock lock(*member.team);
  set_shape(lock.team(), bots::SquadShape{.size = 4,
                                          .targets = 0,
                                          .vehicle_if_far = 150,
                                          .vehicle_near = k == bots::AreaKind::Far ? 150.0f : 50.0f,
                                          .guard = k != bots::AreaKind::City});
}

// Step 5's test: a pilot in seat 0 of an aircraft with an alternate-fire weapon that has rounds.
bool carries_bombs(const sim::BotView& view) {
  if (!view.seat || view.seat->seat != 0 || !craft::flies(view.seat->kind) || view.seat->alt_fire == 0) return false;
  for (const sim::PartView& part : view.seat->parts) {
    if (part.fire_input != ALT_FIRE_INPUT) continue;
    if (part.endless || uint64_t{part.in_magazine} + part.spare >= 1) return true;
  }
  return false;
}

// Step 12: the riders of the ride plan for the driver's vehicle who have a view and are not aboard yet.
uint64_t waiting_passengers(const bots::Team& team, const sim::BotView& view) {
  const auto plan = team.passengers.find(view.seat->vehicle.value);
  if (plan == team.passengers.end()) return 0;
  uint64_t count = 0;
  const auto& players = bot_api::player_views(view);
  for (uint64_t rider : plan->second) {
    const auto seen = std::find_if(players.begin(), players.end(),
                                   [rider](const sim::PlayerView& p) { return p.player.value == rider; });
    if (seen == players.end()) continue;
    const bool inside = seen->in_vehicle && same_position(seen->position, view.seat->position);
    if (!inside) ++count;
  }
  return count;
}

// Step 13: the members on foot of the bot's side whose kits are a medic's or an engineer's.
void kit_sets(const bots::Team& team, const sim::BotView& view, moves::StepContext& ctx) {
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.team != view.team || p.in_vehicle) continue;
    const auto kit = team.kits.find(p.player.value);
    if (kit == team.kits.end()) continue;
    const auto role = team.kit_roles.find(kit->second);
    if (role == team.kit_roles.end()) continue;
    if (role->second == static_cast<uint8_t>(bot_api::KitRole::Medic)) moves::add_player(ctx.medics, p.player.value);
    if (role->second == static_cast<uint8_t>(bot_api::KitRole::Engineer)) moves::add_player(ctx.engineers, p.player.value);
  }
}

// Step 15: what the member's radio will be told.
void write_radio_facts(bots::TeamMember& member, const bots::Team& team, const sim::BotView& view,
                       const moves::StepContext& ctx) {
  bots::RadioFacts facts;
  const bots::Orders& orders = ctx.orders;
  if (orders.role.tag == RoleTag::Leader && orders.goal.tag == bots::GoalTag::Flag) {
    facts.goal_flag = orders.goal.flag;
    bot_api::flag_views(view, member.lists.flags);
    if (orders.goal.flag < member.lists.flags.size()) {
      const bot_api::FlagView& flag = member.lists.flags[orders.goal.flag];
      if (ground_distance(flag.position, view.position) < FLAG_STATE_M) facts.flag_state = flag.owner == view.team ? 0 : 1;
    }
  }
  if (ctx.passengers > 0 && !team.retasked.contains(view.player.value) && view.seat && view.seat->seat == 0 &&
      bot_api::soldier_view(view, view.seat->vehicle, member.lists.object)) {
    for (uint64_t seat : member.lists.object.free_seats)
      if (seat != 0) facts.has_riders = 1;
  }
  const std::optional<bots::DamageRecord> damage = last_damage(*member.life);
  if (damage && damage->range < HIT_FROM_M) {
    member.hit_from = damage->position;
    for (const sim::PlayerView& p : bot_api::player_views(view)) {
      if (p.player.value != damage->attacker || !p.in_vehicle) continue;
      if (bot_api::soldier_view(view, p.vehicle, member.lists.object))
        facts.attacker_kind = static_cast<uint8_t>(member.lists.object.kind);
      break;
    }
  }
  member.radio_facts = facts;
}

// Steps 4 to 18 under the lock: the context of this tick.
void locked_steps(bots::TeamMember& member, bots::Team& team, const sim::BotView& view, moves::StepContext& ctx) {
  const double t = view.time;
  const uint64_t p = view.player.value;
  const bool seated = view.seat.has_value();
  const uint64_t seat = seated ? view.seat->seat : 0;

  note_member(team, view, last_damage(*member.life), member.lists.object);  // 4

  if (seated && team.team_switches[7] && carries_bombs(view)) {  // 5
    bot_api::flag_views(view, member.lists.flags);
    member.lists.points.clear();
    // Room for every flag: a bomber's pilot first sees his side's flags change hands late in the round.
    base::ensure_room(member.lists.points, member.lists.flags.size());
    for (const bot_api::FlagView& f : member.lists.flags)
      if (f.owner == view.team && f.changing) member.lists.points.push_back(f.position);
    if (auto target = bomb_target(team, t, p, view.seat->position, member.lists.points, view.sim->level.world))
      ctx.bomb_target = target->position;
  }

  if (!seated) {  // 6
    const std::optional<double> failed = foot_failure(team, p);
    if (failed && t - *failed < FOOT_FAILURE_S)
      life::choose_walk_direction(member.life->walker, view, member.life->rng.state);
  }

  picture::note_deaths(team, view);  // 7

  if (const bots::Call* call = call_of(team, p)) {  // 8
    const bool aboard = seated && view.seat->vehicle.value == call->vehicle;
    update_calls(team, p, t, aboard);
  }

  receive(team, member, view);  // 9

  const std::optional<double> previous = team.last_tick_time;  // 10
  team.last_tick_time = t;
  // The side's first member to tick at a new time forgets the players who left or changed sides, so the side keeps
  // records of its players present only, not of every player who came and went since the last think.
  if (previous != t) forget_vacated(team, view);
  if (previous != t && team.team_switches[0] && t >= team.next_think) {
    think_input(view, team.think_input, team.think_objects, team.think_flags);
    // The squads' lists of players taken and free have room for every row of the players table, which only a
    // joining player grows: mates who come into play late (or respawn all at once) grow neither.
    base::ensure_room(team.think_scratch.regroup.taken, view.sim->players.size());
    base::ensure_room(team.think_scratch.regroup.free, view.sim->players.size());
    const MemberWorldView world(view, *member.body_world, team.think_islands);
    think::team_think(team, t, team.think_input, world);
  }

  const auto given = team.orders.find(p);  // 11
  ctx.orders = given != team.orders.end() ? given->second : bots::Orders{};
  if (const bots::Call* call = call_of(team, p); call && ctx.orders.role.tag != RoleTag::Free)
    ctx.orders.role = bots::Role{.tag = RoleTag::Passenger, .id = call->vehicle, .seat = call_seat(*call, p)};

  if (seated && seat == 0 && (ctx.orders.role.tag == RoleTag::Leader || ctx.orders.role.tag == RoleTag::Drive))
    ctx.passengers = waiting_passengers(team, view);  // 12

  if (!seated || seat == 0) kit_sets(team, view, ctx);  // 13

  const bots::RadioMemo memo = answer_step(team, member, view);  // 14
  ctx.medic_answer = memo.medic;
  ctx.repair_answer = memo.repair;

  write_radio_facts(member, team, view, ctx);  // 15

  ctx.retasked = team.retasked.contains(p) ? 1 : 0;  // 16
  ctx.gathered = team.gathered_leaders.contains(p) ? 1 : 0;
  if (const bots::Squad* squad = squad_of(team, p); squad && squad->trip) {
    const trip::Leg& leg = trip::current_leg(*squad->trip);
    if (trip::rides(leg)) {
      ctx.leg_in_vehicle = 1;
      ctx.leg_vehicle = leg.vehicle;
    }
    if (leg.travel == trip::TravelKind::Air && leg.mode == trip::AirMode::Rotor) ctx.landing_1 = leg.target;
    if (leg.travel == trip::TravelKind::Air && leg.mode == trip::AirMode::Plane) ctx.landing_2 = leg.target;
  }
  ctx.aircraft = piloted_aircraft(team, p);
  ctx.medic_for_guest = ctx.medic_answer && !team.kits.contains(*ctx.medic_answer) ? 1 : 0;
  ctx.death_spots = picture::death_spots(team, t);
  const std::array<uint64_t, 8> rides = ride_vehicles(team, p);
  std::copy(rides.begin(), rides.end(), ctx.ride_vehicles.begin());

  if (seated && seat == 0 && (view.seat->kind == VehicleKind::Tank || view.seat->kind == VehicleKind::Walker))
    ctx.follower = nearest_follower(team, p, view.seat->position, bot_api::player_views(view));  // 17

  if (seated && seat == 0 && craft::flies(view.seat->kind))
    ctx.ground_target = ground_target(team, t, view.seat->position, view.sim->level.world);  // 18
}

}  // namespace

void say(const std::string& line) { (void)std::fwrite(line.data(), 1, line.size(), stderr); }

void member_context(bots::TeamMember& member, const sim::BotView& view, moves::StepContext& ctx) {
  ctx = moves::StepContext{};
  if (!member.lists.warm) {
    // The lists the tick refills get their room on the first tick: the level's flags (a member reads them first
    // when he sits in a bomber or leads on a flag, perhaps late in the round), the heard messages and the helpers of
    // a call.
    member.lists.warm = true;
    bot_api::flag_views(view, member.lists.flags);
    helper_room(view.sim->players.size());
    moves::MoveState& st = member.step_state;
    for (std::vector<bot_api::FlagView>* list : {&st.ride.flags, &st.search.flags, &st.lists.flags}) {
      base::ensure_room(*list, member.lists.flags.size());
    }
    radio::heard_room(member.lists.heard_messages, HEARD_ROOM);
    member.heard.reserve(HEARD_ROOM);
  }
  if (bot_api::object_room(view) > member.lists.object_room) {
    // The move step's lists that follow the object table take its room at the first tick and again, all at
    // once, on the tick after the table grew.
    member.lists.object_room = bot_api::object_room(view);
    moves::MoveState& st = member.step_state;
    for (std::vector<bot_api::SoldierView>* list : {&st.lists.objects, &st.ride.objects, &st.care.objects}) {
      base::ensure_room(*list, member.lists.object_room);
    }
  }
  if (member.auto_tune) {  // 1
    member.auto_tune = false;
    tune(member, view);
  }
  radio::recent_nearby(*view.sim, radio::Listener{.player = view.player, .team = view.team, .position = view.position},
                       member.lists.heard_messages, member.heard);  // 2
  bots::SharedTeam::Lock lock(*member.team);  // 3 to 19
  locked_steps(member, lock.team(), view, ctx);
}

void tick(bots::TeamMember& member, sim::BotView& view, std::vector<sim::ControlInput>& out) {
  out.clear();
  moves::StepContext ctx;
  member_context(member, view, ctx);
  member.team->note_step_entry();  // 20: the move step runs without the lock
  moves::step(out,
              moves::Member{.life = *member.life,
                            .step_state = member.step_state,
                            .step_marks = member.step_marks,
                            .params = member.config.params,
                            .switches = moves::MEMBER_SWITCHES,
                            .skill = member.skill,
                            .slot_state = member.slot_state},
              view, ctx);
  member.slot = member.slot_state.slot;  // 21
}

uint8_t flag_slot(const bots::TeamMember& member) { return member.slot; }

sim::SpawnChoice spawn_choice(bots::TeamMember& member, const sim::SpawnView& view) {
  bots::SharedTeam::Lock lock(*member.team);
  return choose_spawn(lock.team(), view);
}

}  // namespace team

namespace bots {

void TeamMember::tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) { team::tick(*this, view, inputs); }
std::optional<sim::RadioCall> TeamMember::radio(sim::BotView& view) { return team::radio(*this, view); }
sim::SpawnChoice TeamMember::spawn_choice(sim::SpawnView& view) { return team::spawn_choice(*this, view); }
uint8_t TeamMember::flag_slot() { return team::flag_slot(*this); }

}  // namespace bots
