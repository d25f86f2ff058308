// The radio catalogue by number and scope, and the seven menus of up to seven items.
#include <array>
#include <string_view>

#include "game/radio/messages.h"

namespace radio {
namespace {

// By number: the team radio name and the local voice name; empty where the catalogue has none.
constexpr std::array<std::array<std::string_view, 2>, 23> CATALOGUE = {{
    {"ROGER", "LOCAL_DEFENDING"},
    {"NEGATIVE", "LOCAL_ATTACKING"},
    {"", "LOCAL_NEGATIVE"},
    {"", "LOCAL_ROGER"},
    {"", "LOCAL_WAIT"},
    {"", "LOCAL_GO"},
    {"PICKUP", "LOCAL_FOLLOW_ME"},
    {"REINFORCEMENT", "LOCAL_STICK_TOGETHER"},
    {"ANTITANK_SUPPORT", "LOCAL_GET_IN"},
    {"NAVAL_SUPPORT", "LOCAL_FIRE_IN_HOLE"},
    {"AIR_SUPPORT", "LOCAL_TAKE_COVER"},
    {"ARTILLERY_READY", "LOCAL_CHECK_YOUR_SIX"},
    {"", "LOCAL_BAIL_OUT"},
    {"APC_SUPPORT", "LOCAL_ABANDON_SHIP"},
    {"ARMOR_SPOTTED", "LOCAL_COVER_ME"},
    {"INFANTRY_SPOTTED", "LOCAL_HOLD_POSITION"},
    {"UNIT_SPOTTED", "LOCAL_GO_FOR_ENEMY_FLAG"},
    {"SHIP_SPOTTED", "LOCAL_FALL_BACK"},
    {"SUBMARINE_SPOTTED", "LOCAL_HOLD_FIRE"},
    {"AIRPLANE_SPOTTED", "LOCAL_FIRE"},
    {"SCOUT_SPOTTED", "LOCAL_MEDIC"},
    {"ATTACK", "LOCAL_NEED_REPAIRS"},
    {"DEFEND", ""},
}};

// Numbers of menus 1 to 3 (team radio) and 5 to 7 (local voice); -1 where the item is empty, -2 where the
// message depends on the vehicle.
constexpr int NONE = -1;
constexpr int BY_VEHICLE = -2;
constexpr std::array<std::array<int, 7>, 7> MENUS = {{
    {0, 1, NONE, NONE, NONE, NONE, NONE},
    {6, 7, 8, 9, 10, 11, 13},
    {14, 15, 16, 17, 18, 19, 20},
    {NONE, NONE, NONE, NONE, NONE, NONE, NONE},  // orders
    {NONE, NONE, 0, 1, 3, 2, NONE},
    {4, 19, 18, 9, BY_VEHICLE, BY_VEHICLE, BY_VEHICLE},
    {14, 15, 16, 17, BY_VEHICLE, 6, 5},
}};

uint64_t by_vehicle(uint32_t menu, uint32_t item, VehicleClass vehicle) {
  const bool seated = vehicle != VehicleClass::OnFoot;
  if (menu == 7) return seated ? 8 : 7;                              // GET_IN, STICK_TOGETHER
  if (item == 5) return seated ? 21 : 20;                            // NEED_REPAIRS, MEDIC
  if (item == 6) return vehicle == VehicleClass::Winged ? 11 : 10;   // CHECK_YOUR_SIX, TAKE_COVER
  return vehicle == VehicleClass::Floating ? 13 : 12;                // ABANDON_SHIP, BAIL_OUT
}

}  // namespace

std::string_view catalogue_name(RadioScope scope, uint64_t number) {
  if (number >= CATALOGUE.size()) return {};
  return CATALOGUE[number][scope == RadioScope::Team ? 0 : 1];
}

std::optional<RadioMessage> catalogue(RadioScope scope, uint64_t number) {
  const std::string_view name = catalogue_name(scope, number);
  if (name.empty()) return std::nullopt;
  return RadioMessage{.name = std::string(name), .number = number, .scope = scope};
}

std::optional<std::variant<RadioMessage, Order>> message_name(uint32_t menu, uint32_t item, VehicleClass vehicle) {
  if (menu < 1 || menu > 7 || item < 1 || item > 7) return std::nullopt;
  if (menu == 4) {
    if (item == 4) return Order{};
    return Order{.point = item - 1};
  }
  const int entry = MENUS[menu - 1][item - 1];
  if (entry == NONE) return std::nullopt;
  const RadioScope scope = menu <= 3 ? RadioScope::Team : RadioScope::Local;
  const uint64_t number = entry == BY_VEHICLE ? by_vehicle(menu, item, vehicle) : static_cast<uint64_t>(entry);
  auto message = catalogue(scope, number);
  if (!message) return std::nullopt;
  return *message;
}

}  // namespace radio
