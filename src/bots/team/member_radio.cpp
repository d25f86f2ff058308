// The member's radio: reception and the answer step inside the member tick's lock, the spot reports, and the
// member's own call (`team::radio`) under a take of its own. Also the level summary of the first tick.
#include "bots/team/member_internal.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/list_room.h"
#include "base/thread_scratch.h"
#include "bots/api/kit_role.h"
#include "bots/api/views.h"
#include "bots/plans/team_lists.h"
#include "bots/plans/view_lists.h"
#include "bots/team/interim.h"
#include "sim/env_switches.h"
#include "sim/sim.h"

namespace team {
namespace {

using bots::Vec3;
using craft::VehicleKind;
using radio::RequestKind;

inline constexpr double SPOT_KEEP_S = 30.0;       // spot reports live this long
inline constexpr double SPOT_SAME_S = 0.5;        // the same report within this ...
inline constexpr float SPOT_SAME_M = 1.0f;        // ... and this is not stored again
inline constexpr float SPOT_REPORTED_M = 100.0f;  // a sighting near a fresh report is reported already
inline constexpr float MEDIC_CALL_HEALTH = 0.8f;  // a medic call is heard only below this health share
inline constexpr float NEED_MEDIC_HEALTH = 0.5f;
inline constexpr float NEED_MEDIC_M = 150.0f;
inline constexpr double SENT_KEEP_S = 30.0;       // a said message stops holding back the next after this

const uint8_t MEDIC = static_cast<uint8_t>(bot_api::KitRole::Medic);
const uint8_t ENGINEER = static_cast<uint8_t>(bot_api::KitRole::Engineer);

// Height is left out, so a player on a roof counts as near to one on the street below him.
float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool radio_trace() { return sim::env_switches().bots_radio; }

// Finds a player of the bot's own side. Null means either that the player isn't in the view or
// that he belongs to another team, so callers must test the result before using it.
const sim::PlayerView* view_of(const sim::BotView& view, uint64_t player) {
  for (const sim::PlayerView& p : bot_api::player_views(view))
    if (p.player.value == player && p.team == view.team) return &p;
  return nullptr;
}

// A player belongs to the side's bots when the side's kits have an entry for him. The reception
// steps use this to tell human callers from members.
bool member_of(const bots::Team& team, uint64_t player) { return team.kits.contains(player); }

// Turns the "no role" marker into an empty value, so comparing the result with MEDIC or ENGINEER
// is simply false for a player whose role isn't known.
std::optional<uint8_t> role_of(const bots::Team& team, uint64_t player) {
  const uint8_t role = kit_role_of(team, player);
  return role == NO_KIT_ROLE ? std::nullopt : std::optional<uint8_t>(role);
}

// Gives "[3, 7]" for two players and "[]" for an empty list.
void print_list(std::string& out, std::span<const uint64_t> list) {
  out += '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    bots::print(out, list[i]);
  }
  out += ']';
}

// A spotted vehicle: a spot report, and from a human a picture event and a contact of the side.
void receive_spot(bots::Team& team, const radio::RadioRequest& item, double s) {
  // A kind without a spot message stores no report, but the steps below still run for it.
  if (auto message = spot_message(static_cast<uint8_t>(item.contact_class)))
    note_spot(team, *message, item.position, s);
  // A member's own sighting ends here; only a human's goes on into the picture and the contacts.
  if (member_of(team, item.player.value)) return;
  // The id is derived from the reporter, not from the vehicle, so a human's next sighting replaces
  // his previous contact even when he has spotted a different vehicle.
  const uint64_t id = item.player.value + bots::REPORTED_VEHICLE_ID;
  picture::note_event(team.picture, s, id, item.position, bots::ThreatKind::Vehicle);
  for (bots::Contact& c : team.contacts) {
    if (c.id != id) continue;
    // An equal or older sighting leaves the contact as it is. The return below still follows, so
    // no second contact with this id is added.
    if (s > c.time) c = bots::Contact{.time = s, .id = id, .position = item.position, .in_vehicle = 1};
    return;
  }
  team.contacts.push_back(bots::Contact{.time = s, .id = id, .position = item.position, .in_vehicle = 1});
}

// A human team-mate's ride request: the free members near his vehicle are booked for its open seats.
void receive_ride(bots::Team& team, bots::TeamMember& member, const sim::BotView& view, const radio::RadioRequest& item,
                  double t) {
  const sim::PlayerView* sender = view_of(view, item.player.value);
  // The request counts only from a player already seated, because the seats on offer are those of
  // his own vehicle.
  if (sender == nullptr || !sender->in_vehicle) return;
  bot_api::SoldierView& vehicle = member.lists.object;
  // The vehicle is read into the member's reused object view, so this reference holds it only
  // until that view is filled again.
  if (!bot_api::soldier_view(view, sender->vehicle, vehicle) || vehicle.free_seats.empty()) return;
  std::vector<bots::Candidate>& candidates = member.lists.candidates;
  candidates.clear();
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    // Only members on foot can be sent; humans and seated bots are passed over.
    if (p.team != view.team || p.in_vehicle || !member_of(team, p.player.value)) continue;
    candidates.push_back({.distance = ground_distance(p.position, vehicle.position), .player = p.player.value});
  }
  // The bot offers itself from its own view, under the same condition of being on foot.
  if (!view.seat)
    candidates.push_back({.distance = ground_distance(view.position, vehicle.position), .player = view.player.value});
  // The filter sees each player's current role tag through this lookup; a player without orders
  // gives an empty value.
  bots::keep_free_candidates(candidates, team.retasked, team.calls, [&team](uint64_t player) -> std::optional<uint64_t> {
    const auto orders = team.orders.find(player);
    if (orders == team.orders.end()) return std::nullopt;
    return static_cast<uint64_t>(orders->second.role.tag);
  });
  // Sorting has to come before the ids are copied out: the distances are dropped there, and the
  // order of the list is all that open_call gets to see of them.
  sort_nearest(candidates);
  member.lists.players.clear();
  for (const bots::Candidate& c : candidates) member.lists.players.push_back(c.player);
  // The call is opened first, whatever the trace switch says; everything after this line only
  // serves the trace.
  if (!open_call(team, t, sender->vehicle.value, vehicle.free_seats, member.lists.players) || !radio_trace()) return;
  std::string& line = member.lists.trace;
  line = fmt::format("radio: t={:.1f} player {} asked to get in {}: ", t, item.player.value, sender->vehicle.value);
  // The trace reads the booked players back from the side's calls, so it shows who was really
  // booked and not the whole candidate list.
  std::vector<uint64_t> responders;
  for (const bots::Call& call : team.calls) {
    if (call.vehicle != sender->vehicle.value) continue;
    for (const auto& [who, seat] : call.responders) responders.push_back(who);
  }
  print_list(line, responders);
  line += '\n';
  say(line);
}

// A human team-mate's medic call: the nearest safe medic of the side is sent to him.
void receive_medic(bots::Team& team, bots::TeamMember& member, const sim::BotView& view,
                   const radio::RadioRequest& item, double t) {
  const sim::PlayerView* sender = view_of(view, item.player.value);
  // Unknown health counts as full, so no medic is sent for it. The negated comparison also turns
  // away a NaN; a health of exactly 0.8 is refused and 0.79 is accepted.
  if (sender == nullptr || sender->in_vehicle || !(sender->health.value_or(1.0f) < MEDIC_CALL_HEALTH)) return;
  const auto& players = bot_api::player_views(view);
  bots::visible_enemies(view, players, member.lists.points);
  std::optional<std::pair<uint64_t, Vec3>> self;
  // The bot offers itself only when it is on foot, has the medic role in the side's records and is
  // healthy enough to answer.
  if (!view.seat && role_of(team, view.player.value) == MEDIC && view.health >= bots::ANSWER_HEALTH)
    self = std::pair{view.player.value, view.position};
  // Only members are offered: the query's kit test asks the side's kits.
  bots::answer_candidates(bots::AnswerQuery{.players = players,
                                            .kits = team.kits,
                                            .kit_roles = team.kit_roles,
                                            .retasked = team.retasked,
                                            .mate = sender->position,
                                            .enemies = member.lists.points,
                                            .self = self},
                          member.lists.candidates);
  std::vector<bots::Candidate>& candidates = member.lists.candidates;
  // As with rides, the order of the ids carries the distances into the claim, so the sort must
  // precede the copy.
  sort_nearest(candidates);
  member.lists.players.clear();
  for (const bots::Candidate& c : candidates) member.lists.players.push_back(c.player);
  // The claim made here is what answer_step later finds for the chosen medic.
  if (!claim_medic(team, t, item.player.value, member.lists.players) || !radio_trace()) return;
  std::string& line = member.lists.trace;
  line = fmt::format("radio: t={:.1f} player {} asked for a medic: ", t, item.player.value);
  bots::print(line, member.lists.players.empty() ? std::nullopt : std::optional<uint64_t>(member.lists.players[0]));
  line += '\n';
  say(line);
}

// The helpers are the thread's scratch, not the member's; every member's radio call gives it room for every
// player, so that the first call a member answers, minutes into the round, finds it.
std::vector<radio::Helper>& helper_scratch() { return base::thread_scratch<std::vector<radio::Helper>>(); }

// The player whose call the bot answers as a medic (or engineer), among itself and the side's other helpers.
std::optional<uint64_t> bot_message(bots::Team& team, bots::TeamMember& member, const sim::BotView& view, bool medic) {
  // This list is shared by every member that runs on the thread. It is cleared before use, and its
  // content is valid only until the next call.
  std::vector<radio::Helper>& helpers = helper_scratch();
  helpers.clear();
  const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
  const uint8_t wanted = medic ? MEDIC : ENGINEER;
  for (const sim::PlayerView& p : players) {
    // Seated helpers are left out, since they can't walk to a patient; a player with no known role
    // never equals the wanted one.
    if (p.team != view.team || p.in_vehicle || role_of(team, p.player.value) != wanted) continue;
    helpers.push_back(radio::Helper{.player = p.player, .position = p.position});
  }
  // The bot is passed apart from the other helpers, and the choice is made over the calls this
  // member has heard.
  const auto chosen = radio::choose_call(member.heard, radio::Helper{.player = view.player, .position = view.position},
                                         medic, helpers);
  if (!chosen) return std::nullopt;
  return chosen->player.value;
}

void print_memo(std::string& out, std::optional<uint64_t> v) { bots::print(out, v); }

}  // namespace

// Lets the member tick reserve the scratch list, which is otherwise reachable only inside this
// source.
void helper_room(size_t players) { base::ensure_room(helper_scratch(), players); }

void sort_nearest(std::vector<bots::Candidate>& candidates) {
  for (size_t i = 1; i < candidates.size(); ++i) {
    // The element is copied out first because the shifting below overwrites its slot.
    const bots::Candidate c = candidates[i];
    size_t j = i;
    // The strict comparison keeps equal distances in order. With 5a, 3b, 3c, the first pass gives
    // 3b, 5a, 3c; in the second, 3c moves past 5a and stops behind 3b.
    for (; j > 0 && c.distance < candidates[j - 1].distance; --j) candidates[j] = candidates[j - 1];
    candidates[j] = c;
  }
}

std::optional<uint8_t> need_medic(const bots::Team& team, const sim::BotView& view) {
  const float h = view.health;
  // Both limits are exclusive, so health 0 and health 0.5 give no answer, and a NaN fails the test
  // as well.
  if (!(h > 0 && h < NEED_MEDIC_HEALTH) || view.seat || role_of(team, view.player.value) == MEDIC) return std::nullopt;
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    // One near medic settles the answer, so the search stops at the first and doesn't look for the
    // nearest.
    if (p.team == view.team && !p.in_vehicle && role_of(team, p.player.value) == MEDIC &&
        ground_distance(p.position, view.position) < NEED_MEDIC_M)
      return 0;
  }
  return 1;
}

bot_api::KitRole own_kit_role(bots::TeamMember& member, const sim::BotView& view) {
  auto& kept = member.lists.own_role;
  // The weapons are read only when the kit index differs from the kept one, or on the first call.
  if (!kept || kept->first != view.kit) kept = std::pair{view.kit, bot_api::kit_role(view.weapons)};
  return kept->second;
}

std::optional<bots::SpotMessage> spot_message(uint8_t kind) {
  // The range is checked before the cast, so that NO_KIND and other values past the last kind
  // never reach the switch.
  if (kind > static_cast<uint8_t>(VehicleKind::Other)) return std::nullopt;
  switch (static_cast<VehicleKind>(kind)) {
    case VehicleKind::Plane:
    case VehicleKind::Helicopter:
    case VehicleKind::Airship: return bots::SpotMessage{.name = "AIRPLANE_SPOTTED", .code = 19};
    case VehicleKind::Ship: return bots::SpotMessage{.name = "SHIP_SPOTTED", .code = 17};
    case VehicleKind::Submarine: return bots::SpotMessage{.name = "SUBMARINE_SPOTTED", .code = 18};
    case VehicleKind::Tank:
    case VehicleKind::Walker: return bots::SpotMessage{.name = "ARMOR_SPOTTED", .code = 14};
    case VehicleKind::Fixed:
    case VehicleKind::Car:
    case VehicleKind::Other: return std::nullopt;
  }
  return std::nullopt;
}

void note_spot(bots::Team& team, const bots::SpotMessage& message, Vec3 position, double time) {
  // Old reports are dropped only when a new one is noted. On a quiet side they stay in the list,
  // so readers must check the age themselves, as the radio call does.
  std::erase_if(team.spot_reports, [time](const bots::SpotReport& r) { return time - r.time >= SPOT_KEEP_S; });
  for (const bots::SpotReport& r : team.spot_reports) {
    // A duplicate doesn't refresh the stored time. If the same tank is reported from one spot at
    // 10.0, 10.3 and 10.6 s, the second is dropped (0.3 s) and the third is stored, being 0.6 s
    // after the first. The absolute value is needed because message ages can bring reports in out
    // of time order. Height counts in this distance.
    if (r.message == message && std::fabs(time - r.time) < SPOT_SAME_S &&
        std::hypot(r.position.x - position.x, r.position.y - position.y, r.position.z - position.z) < SPOT_SAME_M)
      return;
  }
  team.spot_reports.push_back(bots::SpotReport{.message = message, .position = position, .time = time});
}

// Works through the member's heard list, which the tick must have refreshed beforehand. It changes
// the side's reports, contacts, calls and claims, so it should precede answer_step, which reads
// the claims.
void receive(bots::Team& team, bots::TeamMember& member, const sim::BotView& view) {
  const double t = view.time;
  for (const radio::RadioRequest& item : member.heard) {
    // The moment the message was sent: heard at 20 s with an age of 2 s, a sighting is dated 18 s.
    // Ride and medic requests are handled with the current time instead.
    const double s = t - item.age_s;
    switch (item.kind) {
      case RequestKind::Spotted: receive_spot(team, item, s); break;
      case RequestKind::Ride:
        // Ride requests from members are passed over here; only a human's books seats.
        if (!member_of(team, item.player.value)) receive_ride(team, member, view, item, t);
        break;
      case RequestKind::Medic:
        if (!member_of(team, item.player.value)) receive_medic(team, member, view, item, t);
        break;
      // Repair calls aren't booked on the side; answer_step picks them from the same heard list.
      case RequestKind::Repairs:
      case RequestKind::Order: break;
    }
  }
}

// Decides whom this bot answers now. A running claim comes first for a medic; without one, a medic
// or engineer on foot chooses among the calls it has heard. The memo starts empty, so an answer
// that no longer holds disappears by itself.
bots::RadioMemo answer_step(bots::Team& team, bots::TeamMember& member, const sim::BotView& view) {
  const double t = view.time;
  const uint64_t p = view.player.value;
  const uint8_t r = static_cast<uint8_t>(own_kit_role(member, view));
  bots::RadioMemo memo;
  // Finds a claim naming this bot that hasn't run out; one whose end equals the current time no
  // longer counts.
  const auto claim = std::find_if(team.claims.begin(), team.claims.end(),
                                  [&](const bots::Claim& c) { return c.medic == p && c.until > t; });
  if (r == MEDIC && claim != team.claims.end()) {
    // A heard call chosen for this bot is preferred, and the claim's requester is the fallback, so
    // a claimed medic on foot always has a patient. A seated one answers nobody, and the branch
    // below isn't tried either.
    if (!view.seat) memo.medic = bot_message(team, member, view, true).value_or(claim->requester);
  } else if (!view.seat) {
    // This scan spares the helper search when no call for help has been heard.
    const bool called = std::any_of(member.heard.begin(), member.heard.end(), [](const radio::RadioRequest& h) {
      return h.kind == RequestKind::Medic || h.kind == RequestKind::Repairs;
    });
    if (called && r == MEDIC) {
      memo.medic = bot_message(team, member, view, true);
    } else if (called && r == ENGINEER) {
      if (const auto named = bot_message(team, member, view, false)) {
        // A repair is recorded as the vehicle, not the caller, so a caller on foot or out of view
        // leaves it empty.
        const sim::PlayerView* patient = view_of(view, *named);
        if (patient != nullptr && patient->in_vehicle) memo.repair = patient->vehicle.value;
      }
    }
  }
  // The comparison must run before the new memo is stored below, or no change would ever be seen
  // and traced.
  if (radio_trace() && memo != member.radio_memo) {
    std::string& line = member.lists.trace;
    line = fmt::format("radio: t={:.1f} player {} answers medic ", t, p);
    print_memo(line, memo.medic);
    line += " repairs ";
    print_memo(line, memo.repair);
    line += '\n';
    say(line);
  }
  member.radio_memo = memo;
  return memo;
}

// Makes the bot's own call from the facts the tick left behind, the side's reports and what the
// bot has said lately. It returns nothing when the radio rules choose no line. The lock is taken
// here, so a caller must not already hold it.
std::optional<sim::RadioCall> radio(bots::TeamMember& member, const sim::BotView& view) {
  const double t = view.time;
  // The memory's short lists have their room from the first call on: at most three messages are held back by
  // their age (and as many send times exempt), each flag is announced once and each player's call acknowledged
  // once.
  base::ensure_room(member.radio_memory.sent, 4);
  base::ensure_room(member.radio_memory.exempt, 4);
  if (view.sim) {
    base::ensure_room(member.radio_memory.rogered, view.sim->players.size());
    base::ensure_room(helper_scratch(), view.sim->players.size());
  }
  if (view.sim && view.sim->conquest) {
    base::ensure_room(member.radio_memory.announced, view.sim->conquest->control_points.size());
  }
  const float h = view.health;
  // The steps below overwrite fields of this copy only; the member's own facts stay as the tick
  // prepared them.
  bots::RadioFacts copy = member.radio_facts;  // 1
  // Held until the function returns, so looking for an earlier report and noting a new one are a
  // single step for the side, and two members can't both find the same sighting unreported.
  bots::SharedTeam::Lock lock(*member.team);
  bots::Team& team = lock.team();

  std::optional<bots::SpotMessage> spot = spot_message(copy.attacker_kind);  // 2
  if (spot) {
    for (const bots::SpotReport& report : team.spot_reports) {
      if (report.message.name == spot->name && report.message.local == 0 && t - report.time < SPOT_KEEP_S &&
          ground_distance(report.position, member.hit_from) < SPOT_REPORTED_M) {
        // Both are cleared together: the cue then no longer mentions the vehicle, and the
        // recording step further down is skipped.
        copy.attacker_kind = bots::NO_KIND;
        spot.reset();
        break;
      }
    }
  }
  // Taken from the last answer_step, so the call acknowledges the patient that step settled on.
  copy.medic_for = member.radio_memo.medic;  // 3

  // An empty result leaves the value copied from the facts in place.
  if (auto need = need_medic(team, view)) copy.need_medic = *need;  // 4

  radio::BotSelf& self = member.lists.self;  // 5
  self.team = view.team;
  self.position = view.position;
  self.now_s = t;
  self.health = h;
  self.medic_kit = own_kit_role(member, view) == bot_api::KitRole::Medic;
  // The structure is reused between calls, so the seat fields go back to their values on foot
  // first; otherwise a bot that had left its vehicle would still report it.
  self.vehicle_class.reset();
  self.seat = 0;
  self.vehicle_health = 1.0f;
  if (view.seat) {
    self.vehicle_class = static_cast<uint32_t>(view.seat->kind);
    self.seat = view.seat->seat;
    // If the vehicle can't be read, its health stays at the full 1.0 set above.
    if (bot_api::soldier_view(view, view.seat->vehicle, member.lists.object))
      self.vehicle_health = member.lists.object.health;
  }
  // Players of both sides go in, each with his team, so the receiver has to tell them apart.
  self.others.clear();
  for (const sim::PlayerView& p : bot_api::player_views(view))
    self.others.push_back(radio::PlayerSeen{.team = p.team, .position = p.position, .seated = p.in_vehicle});
  // Gathers the facts into one request. A flag state other than 0 or 1 becomes no order, and the
  // goal flag copied beside it then has no meaning.
  const radio::RadioCue cue{
      .ack_id = copy.medic_for,
      .order_point = copy.goal_flag,
      .order = copy.flag_state == 0   ? radio::OrderChoice::Defend
               : copy.flag_state == 1 ? radio::OrderChoice::Attack
                                      : radio::OrderChoice::None,
      .wants_ride = copy.has_riders != 0,
      .no_medic = copy.need_medic == 0,
      .spotted = copy.attacker_kind == bots::NO_KIND ? 0u : uint32_t{copy.attacker_kind},
  };
  // Forgetting comes before the question below, so that messages said 30 s ago or earlier no
  // longer hold back a new one.
  std::erase_if(member.radio_memory.sent, [t](const radio::SentMessage& m) { return t - m.time_s >= SENT_KEEP_S; });
  // A send time is exempt only for its message in `sent`; once that is gone, so is its time.
  std::erase_if(member.radio_memory.exempt, [t](double sent_at) { return t - sent_at >= SENT_KEEP_S; });
  const std::optional<radio::RadioLine> answer = radio::answer(member.radio_memory, self, cue);
  if (!answer) return std::nullopt;

  const bool local = answer->message.scope == sim::RadioScope::Local;  // 6
  // The radio may choose another line than the spot, so the report is recorded only when name,
  // number and scope all match. From then on it keeps members from repeating that message for 30 s
  // within 100 m.
  if (spot && answer->message.name == spot->name && answer->message.number == spot->code && local == (spot->local != 0))
    note_spot(team, *spot, member.hit_from, t);

  if (radio_trace()) {  // 7
    std::string& line = member.lists.trace;
    line = fmt::format("radio: t={:.1f} player {} says {} ", t, view.player.value, answer->message.name);
    bots::print(line, answer->point);
    line += fmt::format(" health {:.2f}\n", h);
    say(line);
  }
  return sim::RadioCall{.target = answer->point, .message = answer->message};  // 8
}

// Measures the level from its flags and control objects. The view must have its sim, which is read
// here without a test. The lists are local and allocated anew, so this suits a single use rather
// than every tick.
bots::Summary summarize_map(const sim::BotView& view) {
  std::vector<bot_api::FlagView> flags;
  bot_api::flag_views(view, flags);
  std::vector<std::array<float, 2>> points;
  // Only the horizontal position goes in, so hills don't widen the gaps between flags.
  for (const bot_api::FlagView& f : flags) points.push_back({f.position.x, f.position.z});
  std::vector<bot_api::SoldierView> objects;
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), objects);
  std::vector<radio::VehicleSeen> seen;
  for (const bot_api::SoldierView& o : objects)
    seen.push_back(radio::VehicleSeen{.vehicle_class = static_cast<uint32_t>(o.kind), .template_name = std::string(o.name)});
  const radio::LevelCensus c = radio::level_census(points, seen);
  return bots::Summary{.flags = c.flags,
                       .neighbour_m = c.median_flag_gap_m,
                       .width_m = c.widest_flag_gap_m,
                       .on_ground = c.armour,
                       .air = c.aircraft,
                       .sea = c.ships,
                       .walkers = c.walkers};
}

// The first matching test wins. With a gap of 1200 m and five ships the level is Far, although the
// ships alone would make it AirSea.
bots::AreaKind area_kind(const bots::Summary& s) {
  if (s.walkers > 1 || s.neighbour_m > 1100) return bots::AreaKind::Far;
  if (s.sea > 2) return bots::AreaKind::AirSea;
  // The flag count is tested so that a level without flags isn't taken for a city because of a
  // small gap. Five flags with a 120 m gap give City; a gap of exactly 150 m gives Open.
  if (s.flags > 0 && s.neighbour_m < 150) return bots::AreaKind::City;
  return bots::AreaKind::Open;
}

// Fields not named keep their defaults, and Open is the default row itself. The City values equal
// the "stalingrad" row of the named table, but they are a separate copy, so changing one leaves
// the other as it was.
bots::LevelTuning area_tuning(bots::AreaKind kind) {
  switch (kind) {
    case bots::AreaKind::City:
      return bots::LevelTuning{.goal_radius_m = 70, .range_m = 120, .start_chance = 0.4f, .start_delay_s = 15};
    case bots::AreaKind::Open: return bots::LevelTuning{};
    case bots::AreaKind::AirSea:
      return bots::LevelTuning{.goal_radius_m = 100, .range_m = 150, .start_chance = 0.47f, .start_delay_s = 14};
    case bots::AreaKind::Far:
      return bots::LevelTuning{.goal_radius_m = 100, .range_m = 250, .start_chance = 0.97f, .start_delay_s = 6};
  }
  // Reached only by a value that matches none of the cases, which then gets the default row.
  return bots::LevelTuning{};
}

}  // namespace team
