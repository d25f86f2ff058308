// The bots' side of the radio: what a bot understands of what it hears, which call for help it answers, what it
// says itself and how often, and a census of the level the bot teams take their bearings from. Everything here
// reads plain values handed in by the bots' view; only the memory a bot keeps changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/radio/radio_log.h"

namespace radio {

enum class RequestKind : uint8_t { Medic = 0, Repairs = 1, Ride = 2, Spotted = 3, Order = 4 };

struct RadioRequest {
  RequestKind kind = RequestKind::Medic;
  sim::PlayerRow player;       // the speaker
  sim::Vec3 position{};        // Medic, Repairs, Ride, Spotted
  double age_s = 0;
  uint32_t contact_class = 0;  // Spotted: 1 aircraft, 4 ship, 6 armour
  bool attack = false;         // Order
  uint64_t point = 0;          // Order: the control point
};

// None unless the message is one of the requests' exact messages from the listener's own side (an order with its
// control point).
std::optional<RadioRequest> understand(const HeardMessage& heard, sim::Side listener_team);
// understand over every heard message, in order, keeping the understood ones.
std::vector<RadioRequest> collect_spots(const std::vector<HeardMessage>& heard, sim::Side listener_team);
// The bot's inbox now: what it hears of the last 20 s (local voice within 50 m), understood.
std::vector<RadioRequest> recent_nearby(const sim::Sim& sim, const Listener& listener);
// The same in place: `room` holds the heard messages (see heard_since), `inbox` is replaced by what is understood.
void recent_nearby(const sim::Sim& sim, const Listener& listener, std::vector<HeardMessage>& room,
                   std::vector<RadioRequest>& inbox);

struct Helper {
  sim::PlayerRow player;
  sim::Vec3 position{};
};

// The call for a medic (`medic`) or for repairs that this bot answers: within 70 m, not left to a nearer helper
// (or an equally near one of lower row), the nearest; ties to the lower speaker row.
std::optional<Helper> choose_call(const std::vector<RadioRequest>& inbox, const Helper& me, bool medic,
                                  const std::vector<Helper>& others);

struct SentMessage {
  RadioMessage message;
  double time_s = 0;
};

struct RadioMemory {
  std::vector<SentMessage> sent;
  std::vector<uint64_t> announced;  // control points already ordered
  std::vector<uint64_t> rogered;    // call ids already acknowledged
  std::vector<double> exempt;       // send times that do not hold back a call for a medic
};

enum class OrderChoice : uint8_t { Defend = 0, Attack = 1, None = 2 };

struct RadioCue {
  std::optional<uint64_t> ack_id;
  std::optional<uint8_t> event;  // 0 to 7
  uint64_t event_id = 0;         // for event 1
  uint64_t order_point = 0;
  OrderChoice order = OrderChoice::None;
  bool wants_ride = false;
  bool no_medic = false;
  uint32_t spotted = 0;  // contact class; 0 none
};

// A player as the bot sees it: side, position and whether it sits in a vehicle.
struct PlayerSeen {
  sim::Side team = sim::Side::None;
  sim::Vec3 position{};
  bool seated = false;
};

// What the bot's view tells the radio.
struct BotSelf {
  sim::Side team = sim::Side::None;
  sim::Vec3 position{};
  double now_s = 0;
  float health = 1.0f;  // share 0 to 1
  bool medic_kit = false;
  std::optional<uint32_t> vehicle_class;  // present while seated
  uint64_t seat = 0;
  float vehicle_health = 1.0f;
  std::vector<PlayerSeen> others;  // the other active players
};

struct RadioLine {
  RadioMessage message;
  std::optional<uint64_t> point;
};

std::optional<RadioLine> answer(RadioMemory& memory, const BotSelf& self, const RadioCue& cue);
bool may_send(const RadioMemory& memory, const RadioMessage& candidate, double now_s);

struct VehicleSeen {
  bool soldier = false;
  uint32_t vehicle_class = 0;  // 0 to 9
  std::string template_name;
};

struct LevelCensus {
  uint64_t flags = 0;
  uint64_t armour = 0;   // classes 6 to 9
  uint64_t aircraft = 0; // classes 1 to 3
  uint64_t ships = 0;    // the other classes
  uint64_t walkers = 0;
  float median_flag_gap_m = 0;
  float widest_flag_gap_m = 0;
};

// Over the active flags' ground positions (x, z) and the objects the bot sees.
LevelCensus level_census(const std::vector<std::array<float, 2>>& flags, const std::vector<VehicleSeen>& objects);
bool is_walker(std::string_view template_name);

}  // namespace radio
