// The bots' radio: understanding, answering calls for help, choosing what to say and pacing it, and the level
// census. Every choice compares plain numbers in a fixed order, so the same view always gives the same answer.
#include "game/radio/bot_radio.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"

namespace radio {
namespace {

// Turns heard radio messages into requests, picks the call a helper should take, and decides what
// a bot says next. Messages pass through understand into an inbox, from which choose_call takes
// one. On the speaking side, answer picks one candidate by priority, asks may_send whether the
// pacing allows it, and records it in the bot's RadioMemory, which later calls consult. The level
// census stands apart and only counts flags and vehicles.
constexpr float CALL_REACH_M = 70.0f;
constexpr float NEAR_FRIEND_M = 50.0f;
constexpr double PAUSE_S = 8.0;         // between two messages of one bot
constexpr double REPEAT_S = 30.0;       // between two same messages of one bot
constexpr uint64_t LOCAL_MEDIC = 20;
constexpr uint64_t LOCAL_NEED_REPAIRS = 21;
constexpr uint64_t LOCAL_GET_IN = 8;
constexpr uint64_t LOCAL_ROGER = 3;

// Squared metres, which saves the root; limits must be squared too, so 50 m is compared as 2500.
float distance2(sim::Vec3 a, sim::Vec3 b) {
  const sim::Vec3 d = a - b;
  return base::dot(d, d);
}

// A catalogue message by its scope and number only: the message itself (with its name) is made once it is said.
struct Pick {
  RadioScope scope = RadioScope::Local;
  uint64_t number = 0;
};

Pick local(uint64_t number) { return {.scope = RadioScope::Local, .number = number}; }
Pick team(uint64_t number) { return {.scope = RadioScope::Team, .number = number}; }
// The lookup result is dereferenced without a test, so a Pick must name a message the catalogue
// holds.
RadioMessage message_of(Pick pick) { return *catalogue(pick.scope, pick.number); }

bool is(std::string_view m_name, uint64_t m_number, RadioScope m_scope, std::string_view name, uint64_t number,
        RadioScope scope) {
  return m_name == name && m_number == number && m_scope == scope;
}
bool is(const RadioMessage& m, std::string_view name, uint64_t number, RadioScope scope) {
  return is(m.name, m.number, m.scope, name, number, scope);
}

bool contains(const std::vector<uint64_t>& list, uint64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Another active player of the bot's side within 50 m (on foot only when `on_foot`).
bool friend_near(const BotSelf& self, bool on_foot) {
  for (const PlayerSeen& p : self.others) {
    if (p.team != self.team || (on_foot && p.seated)) continue;
    if (distance2(p.position, self.position) <= NEAR_FRIEND_M * NEAR_FRIEND_M) return true;
  }
  return false;
}

// An event kind without a message gives none, and answer then goes on to its lower priorities.
std::optional<Pick> event_message(uint8_t kind) {
  switch (kind) {
    case 0: return local(14);  // LOCAL_COVER_ME
    case 1: return local(LOCAL_ROGER);
    case 2: return team(7);    // REINFORCEMENT
    case 3: return local(11);  // LOCAL_CHECK_YOUR_SIX
    case 4: return local(9);   // LOCAL_FIRE_IN_HOLE
    case 5: return local(14);  // LOCAL_COVER_ME
    case 6: return local(LOCAL_GET_IN);
    case 7: return local(19);  // LOCAL_FIRE
    default: return std::nullopt;
  }
}

// Classes 1 to 3 share one message, as do 6 and 8. Class 7 and values outside 1 to 8 have none.
std::optional<Pick> spotted_message(uint32_t contact) {
  switch (contact) {
    case 1:
    case 2:
    case 3: return team(19);  // AIRPLANE_SPOTTED
    case 4: return team(17);  // SHIP_SPOTTED
    case 5: return team(18);  // SUBMARINE_SPOTTED
    case 6:
    case 8: return team(14);  // ARMOR_SPOTTED
    default: return std::nullopt;
  }
}

}  // namespace

// Name, number and scope must all match, and messages from the other side are dropped first.
std::optional<RadioRequest> understand(const HeardMessage& heard, sim::Side listener_team) {
  if (heard.team != listener_team) return std::nullopt;
  const RadioMessage& m = heard.message;
  RadioRequest r{.player = heard.player, .position = heard.position, .age_s = heard.age_s};
  if (is(m, "LOCAL_MEDIC", 20, RadioScope::Local)) {
    r.kind = RequestKind::Medic;
  } else if (is(m, "LOCAL_NEED_REPAIRS", 21, RadioScope::Local)) {
    r.kind = RequestKind::Repairs;
  } else if (is(m, "LOCAL_GET_IN", 8, RadioScope::Local) || is(m, "PICKUP", 6, RadioScope::Team)) {
    r.kind = RequestKind::Ride;
  } else if (is(m, "AIRPLANE_SPOTTED", 19, RadioScope::Team)) {
    r.kind = RequestKind::Spotted;
    // The plane message covers contact classes 1 to 3, so the exact class is lost on the air and 1
    // stands for them all. In the same way 6 stands for armour of class 6 or 8.
    r.contact_class = 1;
  } else if (is(m, "SHIP_SPOTTED", 17, RadioScope::Team)) {
    r.kind = RequestKind::Spotted;
    r.contact_class = 4;
  } else if (is(m, "ARMOR_SPOTTED", 14, RadioScope::Team)) {
    r.kind = RequestKind::Spotted;
    r.contact_class = 6;
  } else if (is(m, "ATTACK", ATTACK, RadioScope::Team) || is(m, "DEFEND", DEFEND, RadioScope::Team)) {
    // An order is useless without the point it concerns, so one without a target is not a request.
    if (!heard.target) return std::nullopt;
    r.kind = RequestKind::Order;
    r.attack = m.number == ATTACK;
    r.point = *heard.target;
  } else {
    return std::nullopt;
  }
  return r;
}

// Keeps every kind of request that understand accepts, not only spotted contacts, in the order
// heard.
std::vector<RadioRequest> collect_spots(const std::vector<HeardMessage>& heard, sim::Side listener_team) {
  std::vector<RadioRequest> out;
  for (const HeardMessage& h : heard) {
    if (auto r = understand(h, listener_team)) out.push_back(*r);
  }
  return out;
}

std::vector<RadioRequest> recent_nearby(const sim::Sim& sim, const Listener& listener) {
  const uint64_t window = static_cast<uint64_t>(RECENT_S / sim.dt);
  // The look-back time in whole ticks. Early in a round the window can exceed the tick count, and
  // the unsigned subtraction would wrap: at tick 150 with a window of 200, since is 0.
  const uint64_t since = sim.tick > window ? sim.tick - window : 0;
  return collect_spots(heard_since(sim, since, NEARBY_RADIUS2, listener), listener.team);
}

void recent_nearby(const sim::Sim& sim, const Listener& listener, std::vector<HeardMessage>& room,
                   std::vector<RadioRequest>& inbox) {
  const uint64_t window = static_cast<uint64_t>(RECENT_S / sim.dt);
  const uint64_t since = sim.tick > window ? sim.tick - window : 0;
  const size_t count = heard_since(sim, since, NEARBY_RADIUS2, listener, room);
  inbox.clear();
  // Only the first count entries of room belong to this call, so the loop must not run to
  // room.size().
  for (size_t i = 0; i < count; ++i) {
    if (auto r = understand(room[i], listener.team)) inbox.push_back(*r);
  }
}

// Helpers who run this on the same positions agree without talking: a call belongs to the nearest
// one, and at equal distance to the lower player number. Every entry of others counts as able to
// take the call, since nothing here tests its kit. A call 20 m from me and 15 m from another (400
// against 225 squared) is left to him.
std::optional<Helper> choose_call(const std::vector<RadioRequest>& inbox, const Helper& me, bool medic,
                                  const std::vector<Helper>& others) {
  const RequestKind wanted = medic ? RequestKind::Medic : RequestKind::Repairs;
  std::optional<Helper> best;
  float best_d = 0;
  for (const RadioRequest& r : inbox) {
    if (r.kind != wanted || r.player == me.player) continue;
    const float mine = distance2(r.position, me.position);
    if (mine > CALL_REACH_M * CALL_REACH_M) continue;
    bool left_to_other = false;
    for (const Helper& o : others) {
      if (o.player == me.player || o.player == r.player) continue;
      const float theirs = distance2(r.position, o.position);
      if (theirs < mine || (theirs == mine && o.player < me.player)) left_to_other = true;
    }
    if (left_to_other) continue;
    // Among the calls left, the nearest wins, then the lower player number, so the order of the
    // inbox does not matter.
    if (!best || mine < best_d || (mine == best_d && r.player < best->player)) {
      best = Helper{.player = r.player, .position = r.position};
      best_d = mine;
    }
  }
  return best;
}

namespace {

// may_send for the message of that name, number and scope.
bool may_send(const RadioMemory& memory, std::string_view name, uint64_t number, RadioScope scope, double now_s) {
  // The length of the list is a limit of its own: with three entries nothing may be sent, however
  // old they are.
  if (memory.sent.size() > 2) return false;
  const bool medic_call = is(name, number, scope, "LOCAL_MEDIC", LOCAL_MEDIC, RadioScope::Local);
  for (const SentMessage& s : memory.sent) {
    const double age = now_s - s.time_s;
    // An exempt entry is a send time, matched by exact equality; this works because answer stores
    // the same now_s in both lists. After an event of kind 7 at 100 s, a medic call at 103 s
    // passes, while other messages wait until 108 s.
    const bool exempt =
        medic_call && std::find(memory.exempt.begin(), memory.exempt.end(), s.time_s) != memory.exempt.end();
    if (age < PAUSE_S && !exempt) return false;
    // The repeat limit has no exemption, so even a medic call waits 30 s after the last one.
    if (is(s.message, name, number, scope) && age < REPEAT_S) return false;
  }
  return true;
}

}  // namespace

bool may_send(const RadioMemory& memory, const RadioMessage& candidate, double now_s) {
  return may_send(memory, candidate.name, candidate.number, candidate.scope, now_s);
}

std::optional<RadioLine> answer(RadioMemory& memory, const BotSelf& self, const RadioCue& cue) {
  // An acknowledgement goes out once per id. It skips may_send and is not added to sent, so it
  // neither waits for the pause nor starts one.
  if (cue.ack_id && !contains(memory.rogered, *cue.ack_id)) {
    memory.rogered.push_back(*cue.ack_id);
    return RadioLine{.message = message_of(local(LOCAL_ROGER))};
  }
  std::optional<Pick> pick;
  std::optional<uint64_t> point;
  bool from_event = false;
  const bool seat0 = self.vehicle_class && self.seat == 0;
  // The first branch that matches is the only candidate. If may_send then refuses it, the bot
  // stays silent and lower priorities are not tried.
  if (!self.vehicle_class && self.health > 0 && self.health < 0.5f && !cue.no_medic && !self.medic_kit &&
      friend_near(self, true)) {
    pick = local(LOCAL_MEDIC);
  } else if (seat0 && *self.vehicle_class >= 6 && *self.vehicle_class <= 8 && self.vehicle_health > 0 &&
             self.vehicle_health < 0.5f && friend_near(self, false)) {
    // Events ask for at most one entry in sent, where may_send allows two, so the last place is
    // kept for the other messages. Kind 1 is itself a roger and is skipped when its id was already
    // acknowledged.
    pick = local(LOCAL_NEED_REPAIRS);
  } else if (cue.event && !(*cue.event == 1 && contains(memory.rogered, cue.event_id)) &&
             memory.sent.size() <= 1 && event_message(*cue.event)) {
    pick = *event_message(*cue.event);
    from_event = true;
  } else if (auto spotted = spotted_message(cue.spotted)) {
    pick = *spotted;
  } else if (cue.wants_ride && seat0 && friend_near(self, true)) {
    // A point is announced once per memory, so a change from attack to defend on the same point is
    // not called out.
    pick = local(LOCAL_GET_IN);
  } else if (cue.order != OrderChoice::None && !contains(memory.announced, cue.order_point)) {
    pick = team(cue.order == OrderChoice::Attack ? ATTACK : DEFEND);
    point = cue.order_point;
  }
  if (!pick || !may_send(memory, catalogue_name(pick->scope, pick->number), pick->number, pick->scope, self.now_s)) {
    return std::nullopt;
  }
  // Memory changes only past this point, so a refused message leaves no trace and can be tried
  // again later.
  RadioLine line{.message = message_of(*pick), .point = point};
  memory.sent.push_back(SentMessage{.message = line.message, .time_s = self.now_s});
  if (from_event && *cue.event == 1) memory.rogered.push_back(cue.event_id);
  if (from_event && *cue.event >= 4) memory.exempt.push_back(self.now_s);
  if (line.point) memory.announced.push_back(*line.point);
  return line;
}

// Matches the words anywhere in the name, whatever the ASCII case: "AT-ST_1" becomes "at-st_1" and
// counts.
bool is_walker(std::string_view template_name) {
  const std::string lower = base::ascii_lower(template_name);
  for (std::string_view word : {"atat", "at-at", "atst", "at-st", "walker", "atrt", "at-rt"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

LevelCensus level_census(const std::vector<std::array<float, 2>>& flags, const std::vector<VehicleSeen>& objects) {
  LevelCensus c{.flags = flags.size()};
  auto gap = [&](size_t i, size_t j) {
    return std::hypot(flags[i][0] - flags[j][0], flags[i][1] - flags[j][1]);
  };
  std::vector<float> nearest;
  for (size_t i = 0; i < flags.size(); ++i) {
    std::optional<float> best;
    for (size_t j = 0; j < flags.size(); ++j) {
      if (i == j) continue;
      const float d = gap(i, j);
      if (!best || d < *best) best = d;
      // Each pair is visited twice, which does no harm to a maximum; a NaN gap is kept out of it.
      if (!std::isnan(d)) c.widest_flag_gap_m = std::max(c.widest_flag_gap_m, d);
    }
    if (best) nearest.push_back(*best);
  }
  std::sort(nearest.begin(), nearest.end());
  // For an even count this takes the upper of the two middle values. Flags in a line at 0, 100 and
  // 300 have nearest gaps 100, 100 and 200, so the median is 100 and the widest gap 300. A single
  // flag has no neighbour and leaves both at their defaults.
  if (!nearest.empty()) c.median_flag_gap_m = nearest[nearest.size() / 2];
  for (const VehicleSeen& o : objects) {
    if (o.soldier || o.vehicle_class == 0) continue;
    if (o.vehicle_class >= 6 && o.vehicle_class <= 9) {
      c.armour += 1;
      // Walkers are a part of the armour count, not a separate class: a walker adds to both.
      if (o.vehicle_class == 8 || is_walker(o.template_name)) c.walkers += 1;
    } else if (o.vehicle_class >= 1 && o.vehicle_class <= 3) {
      c.aircraft += 1;
    } else {
      // Whatever is left counts as a ship: classes 4 and 5, and also anything above 9.
      c.ships += 1;
    }
  }
  return c;
}

}  // namespace radio
