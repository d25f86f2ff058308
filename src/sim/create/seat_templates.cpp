// Reading the seats of a template tree. One seat's walk collects entry points and seat objects below its node
// without entering nested PlayerControlObjects, which become seats of their own after it. The seat object that
// places the soldier is the node's own: the first SeatObject among the children before its first nested seat,
// else, searching those children from the last to the first, the first such object below one of them.
#include "sim/create/seat_templates.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/unicode.h"
#include "base/white_space.h"
#include "world/values.h"

namespace create {

namespace {

bool is_kind(const TemplateNode& node, std::string_view kind) { return base::ascii_iequals(node.kind, kind); }

constexpr std::string_view SEAT_OBJECT = "SeatObject";
constexpr std::string_view PLAYER_CONTROL_OBJECT = "PlayerControlObject";

// A Number other than 0 (not-a-number counts as other than 0).
bool non_zero_number(const TemplateNode& node, std::string_view name) {
  const auto* v = std::get_if<Number>(find_property(node, name));
  return v != nullptr && v->value != 0;
}

std::optional<double> number(const TemplateNode& node, std::string_view name) {
  const auto* v = std::get_if<Number>(find_property(node, name));
  return v ? std::optional<double>(v->value) : std::nullopt;
}

// The words of seatFlags: the settings' words gathered in order.
std::vector<std::string> seat_flags(const TemplateNode& node) {
  const PropertyValue* value = find_property(node, "seatFlags");
  if (const auto* list = std::get_if<List>(value)) return list->words;
  if (const auto* text = std::get_if<Text>(value)) return {text->text};
  return {};
}

std::optional<sim::SeatAnimation> seat_animation(const TemplateNode& seat) {
  const std::vector<std::string> flags = seat_flags(seat);
  auto has = [&](std::string_view flag) { return std::find(flags.begin(), flags.end(), flag) != flags.end(); };
  const bool standing = has("c_seatshowstandingsoldier");
  std::string_view lower;
  bool half_body = false;
  if (has("c_seatshowhalfbodysoldier")) {
    lower = standing ? "Lb_StandInVehicle" : "Lb_SitInVehicle";
    half_body = true;
  } else if (standing) {
    lower = "Lb_StandInVehicle";
  } else if (has("c_seatshowfullbodysoldier") || has("c_seatshowheadofsoldier") || has("c_seatisoutside")) {
    lower = "Lb_SitInVehicle";
  } else {
    return std::nullopt;
  }
  return sim::SeatAnimation{.lower_body = string_property(seat, "seatAnimationLowerBody", lower),
                            .upper_body = string_property(seat, "seatAnimationUpperBody", "Ub_SitInVehicle"),
                            .half_body = half_body};
}

sim::Vec3 to_f32(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// setSoldierExitLocation: a Vector of three numbers, or the first word of a List read as x/y/z.
sim::Vec3 exit_location(const TemplateNode& node) {
  const PropertyValue* value = find_property(node, "setSoldierExitLocation");
  if (const auto* v = std::get_if<Vector>(value); v && v->values.size() == 3) {
    return to_f32(v->values[0], v->values[1], v->values[2]);
  }
  if (const auto* list = std::get_if<List>(value); list && !list->words.empty()) {
    if (auto p = world::parse_vec3(list->words.front())) return to_f32(p->x, p->y, p->z);
  }
  return {};
}

// The node's own SeatObject: among the children before its first nested seat, the first SeatObject; else the
// same rule on each of those children, from the last to the first.
const TemplateNode* find_own_seat(const TemplateNode& node) {
  auto end = std::find_if(node.children.begin(), node.children.end(),
                          [](const TemplateNode& c) { return is_kind(c, PLAYER_CONTROL_OBJECT); });
  for (auto it = node.children.begin(); it != end; ++it) {
    if (is_kind(*it, SEAT_OBJECT)) return &*it;
  }
  for (auto it = end; it != node.children.begin();) {
    --it;
    if (const TemplateNode* found = find_own_seat(*it)) return found;
  }
  return nullptr;
}

// Every SeatObject under `node` in the walk's order.
void collect_seat_objects(const TemplateNode& node, std::vector<const TemplateNode*>& out) {
  for (const TemplateNode& child : node.children) {
    if (is_kind(child, PLAYER_CONTROL_OBJECT)) continue;
    if (is_kind(child, SEAT_OBJECT)) out.push_back(&child);
    collect_seat_objects(child, out);
  }
}

}  // namespace

std::string string_property(const TemplateNode& node, std::string_view name, std::string_view fallback) {
  if (const auto* text = std::get_if<Text>(find_property(node, name))) {
    return std::string(base::trim_white_space(text->text));
  }
  return std::string(fallback);
}

void collect_seat_parts(const TemplateNode& node, const Transform& frame, SeatParts& parts) {
  for (const TemplateNode& child : node.children) {
    const Transform at = child_transform(frame, child.position, child.rotation);
    if (is_kind(child, PLAYER_CONTROL_OBJECT)) {
      parts.nested.push_back(NestedSeat{.node = &child, .frame = at});
      continue;
    }
    if (is_kind(child, "EntryPoint")) {
      const double radius = number(child, "setEntryRadius").value_or(3.0);
      parts.entry_points.push_back(sim::SeatEntryPoint{.position = at.position, .radius = static_cast<float>(radius)});
    } else if (is_kind(child, SEAT_OBJECT)) {
      parts.seat_objects.push_back(
          SeatObjectPart{.node = &child, .position = at.position, .animation = seat_animation(child)});
    }
    collect_seat_parts(child, at, parts);
  }
}

std::optional<size_t> own_seat_index(const TemplateNode& node) {
  const TemplateNode* own = find_own_seat(node);
  if (own == nullptr) return std::nullopt;
  std::vector<const TemplateNode*> all;
  collect_seat_objects(node, all);
  auto it = std::find(all.begin(), all.end(), own);
  if (it == all.end()) return std::nullopt;
  return static_cast<size_t>(it - all.begin());
}

void read_seat_templates(const TemplateNode& node, const Transform& frame, std::vector<sim::SeatTemplate>& out) {
  SeatParts parts;
  collect_seat_parts(node, frame, parts);

  sim::SeatTemplate seat;
  seat.entry_points = std::move(parts.entry_points);
  seat.name = node.name;
  seat.exit_location = exit_location(node);
  seat.exit_speed_mod = static_cast<float>(number(node, "exitSpeedMod").value_or(1.0));
  if (non_zero_number(node, "hasRestrictedExit")) seat.restricted_exit = frame;
  if (non_zero_number(node, "subPos")) {
    const sim::Vec3 e = seat.exit_location;
    seat.sub_position = point_in(frame, {e.x, e.y + 0.5f, e.z});
  }
  seat.art_position = non_zero_number(node, "artPos");
  seat.sonar_position = non_zero_number(node, "sonarPos");
  seat.seat_position = frame.position;
  if (auto own = own_seat_index(node); own && *own < parts.seat_objects.size()) {
    seat.seat_position = parts.seat_objects[*own].position;
    seat.animation = parts.seat_objects[*own].animation;
  }
  seat.exit_point = point_in(frame, seat.exit_location);
  out.push_back(std::move(seat));

  for (const NestedSeat& nested : parts.nested) read_seat_templates(*nested.node, nested.frame, out);
}

std::vector<sim::SeatTemplate> vehicle_seats(const TemplateNode& root) {
  std::vector<sim::SeatTemplate> seats;
  if (is_kind(root, PLAYER_CONTROL_OBJECT)) read_seat_templates(root, Transform{}, seats);
  return seats;
}

VehicleSeats init_vehicle_seats(std::vector<sim::SeatTemplate> seats) {
  VehicleSeats state{.seats = std::move(seats), .occupants = {}};
  state.occupants.assign(state.seats.size(), std::nullopt);
  return state;
}

}  // namespace create
