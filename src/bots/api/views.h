// The bots' views of the world: the other players, the objects that stand on their own, the flags, the shots heard
// nearby and the objects near a point, as small value records taken through a bot's view. Each view is what a bot
// may know (team-mates whole, an enemy's vehicle only in sight). Every list is filled into a list the caller keeps,
// so a bot that asks again each tick allocates nothing; texts are views into the Sim and live for the tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bots/api/seat_list.h"
#include "sim/bot_view.h"
#include "sim/craft.h"
#include "sim/rows.h"
#include "sim/vectors.h"

namespace bot_api {

using sim::PlayerView;

// A control object that stands on its own, soldier or vehicle.
struct SoldierView {
  std::string_view name;             // its template name
  SeatList free_seats;               // seats with an entry point and no occupant, ascending
  sim::ObjectRow row;
  uint64_t seat_count = 0;
  sim::Vec3 position{};
  sim::Side team = sim::Side::None;  // the side that controls it
  float health = 1.0f;               // 1 without hit points or a maximum
  float size = 0;                    // the bounding radius the contact pass compares [m]
  bool free = false;                 // nobody drives it
  bool powered = false;              // undriven, with a wheeled engine, and not destroyed
  bool still = false;                // stationary: its class is Fixed and the rest pass leaves it
  bool heavy_wing = false;           // a plane or airship with an airship's float
  bool thrust = false;               // a plane whose own seat group's first control value is not 0
  craft::VehicleKind kind = craft::VehicleKind::Fixed;
};

// A conquest control point.
struct FlagView {
  sim::Vec3 position{};
  float radius = 0;
  sim::Side owner = sim::Side::None;
  sim::Side contender = sim::Side::None;  // the side taking it while it changes hands
  float progress = 0;                     // how far the change has gone, 0 to 1
  bool can_change = false;
  bool changing = false;
};

// A shot fired in the last 3 s.
struct ShotView {
  std::string_view name;  // the projectile's template while the projectile is listed, else empty
  sim::Vec3 position{};   // where it was fired
  float age = 0;          // seconds since
};

// An object near a point, for traces: its template name and the player whose soldier it is, if any.
struct PlayerLabel {
  float distance = 0;  // horizontal [m]
  std::string_view name;
  std::optional<sim::PlayerRow> player;
};
// The label as the traces write it: the template name, then "#" and the player row when a player has it.
std::string label_text(const PlayerLabel& label);

inline constexpr double SHOT_MEMORY_S = 3.0;      // how far back events_near looks
inline constexpr float GUN_SIGHT_RAISE_M = 1.5f;  // an enemy's vehicle is seen at its position raised so much

// The other active players in row order, held in the view's cache: built on the first call of the tick (or when
// the view's player, side or eye changed), the cached list afterwards.
const std::vector<PlayerView>& player_views(const sim::BotView& view);
// The view of one control object, into `out`; false (and `out` untouched in meaning) when the row has none.
bool soldier_view(const sim::BotView& view, sim::ObjectRow row, SoldierView& out);
std::optional<SoldierView> soldier_view(const sim::BotView& view, sim::ObjectRow row);
// The views of rows first to end - 1 that have one, in row order.
void soldier_views(const sim::BotView& view, uint64_t first, uint64_t end, std::vector<SoldierView>& out);

// The room of a list that follows the object table: the table's own room, so that the list grows only when the
// table does (in a step that makes a new row), never one row at a time as the table fills the room it has. The
// object views take it when short; the bots give it to their lists at their first tick and after the table grew.
size_t object_room(const sim::BotView& view);
// The conquest control points in their order; none without conquest.
void flag_views(const sim::BotView& view, std::vector<FlagView>& out);
// The shots of the last 3 s within `radius` of the bot, newest first, the bot's own soldier's and vehicle's left out.
void events_near(const sim::BotView& view, float radius, std::vector<ShotView>& out);
// The objects not seated in a vehicle, but `skipped`, less than `radius` from `point` across and less than 3 m above
// or below it, in row order.
void player_labels(const sim::BotView& view, sim::ObjectRow skipped, sim::Vec3 point, float radius,
                   std::vector<PlayerLabel>& out);

}  // namespace bot_api
