// Seat and sonar readers over the object template tree. Every child is placed by the tree transform: its position
// is the parent's plus the parent's rotation applied to its offset, its rotation the parent's times its own.
#include "sim/create/seat_templates.h"

#include <cmath>

#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/frames.h"
#include "world/values.h"

namespace create {
namespace {

struct SeatObject {
  const TemplateNode* node = nullptr;
  sim::Vec3 position{};
  std::optional<sim::SeatAnimation> animation;
};

struct NestedSeat {
  const TemplateNode* node = nullptr;
  sim::Frame frame;
};

struct SeatWalk {
  std::vector<sim::EntryPoint> entry_points;
  std::vector<SeatObject> seat_objects;
  std::vector<NestedSeat> nested;
};

bool is_kind(const TemplateNode& node, std::string_view kind) { return base::ascii_iequals(node.kind, kind); }

sim::Frame child_frame(const sim::Frame& parent, const TemplateNode& child) {
  return sim::compose(parent, sim::placement_frame(child.position, child.rotation));
}

const Number* number_of(const TemplateNode& node, std::string_view name) {
  const PropertyValue* v = find_property(node, name);
  return v ? std::get_if<Number>(v) : nullptr;
}

bool nonzero_number(const TemplateNode& node, std::string_view name) {
  const Number* n = number_of(node, name);
  return n && !(n->value == 0);  // not a number counts as other than 0
}

// A Text value, trimmed; the default for anything else.
std::string string_property(const TemplateNode& node, std::string_view name, std::string_view fallback) {
  const PropertyValue* v = find_property(node, name);
  if (const Text* t = v ? std::get_if<Text>(v) : nullptr) return std::string(base::trim_white_space(t->text));
  return std::string(fallback);
}

std::optional<sim::SeatAnimation> seat_animation(const TemplateNode& seat) {
  std::vector<std::string> flags;
  if (const PropertyValue* v = find_property(seat, "seatflags")) {
    if (const List* l = std::get_if<List>(v)) flags = l->words;
    if (const Text* t = std::get_if<Text>(v)) flags = {t->text};
  }
  auto has = [&](std::string_view word) { return std::find(flags.begin(), flags.end(), word) != flags.end(); };
  const bool standing = has("c_seatshowstandingsoldier");
  std::string lower;
  bool half = false;
  if (has("c_seatshowhalfbodysoldier")) {
    lower = standing ? "Lb_StandInVehicle" : "Lb_SitInVehicle";
    half = true;
  } else if (standing) {
    lower = "Lb_StandInVehicle";
  } else if (has("c_seatshowfullbodysoldier") || has("c_seatshowheadofsoldier") || has("c_seatisoutside")) {
    lower = "Lb_SitInVehicle";
  } else {
    return std::nullopt;
  }
  return sim::SeatAnimation{.lower_body = string_property(seat, "seatanimationlowerbody", lower),
                            .upper_body = string_property(seat, "seatanimationupperbody", "Ub_SitInVehicle"),
                            .flag = half};
}

void collect_seat_parts(const TemplateNode& node, const sim::Frame& frame, SeatWalk& walk) {
  for (const TemplateNode& child : node.children) {
    const sim::Frame f = child_frame(frame, child);
    if (is_kind(child, "playercontrolobject")) {
      walk.nested.push_back(NestedSeat{.node = &child, .frame = f});
      continue;
    }
    if (is_kind(child, "entrypoint")) {
      const Number* r = number_of(child, "setentryradius");
      walk.entry_points.push_back(
          sim::EntryPoint{.position = f.position, .radius = r ? static_cast<float>(r->value) : 3.0f});
    }
    if (is_kind(child, "seatobject")) {
      walk.seat_objects.push_back(SeatObject{.node = &child, .position = f.position, .animation = seat_animation(child)});
    }
    collect_seat_parts(child, f, walk);
  }
}

// The node's own seat object: the first SeatObject among the children before the first nested seat, else the
// same search in each of those children, last first.
const TemplateNode* find_own_seat(const TemplateNode& node) {
  size_t end = 0;
  while (end < node.children.size() && !is_kind(node.children[end], "playercontrolobject")) ++end;
  for (size_t i = 0; i < end; ++i) {
    if (is_kind(node.children[i], "seatobject")) return &node.children[i];
  }
  for (size_t i = end; i-- > 0;) {
    if (const TemplateNode* found = find_own_seat(node.children[i])) return found;
  }
  return nullptr;
}

sim::Vec3 exit_location(const TemplateNode& node) {
  const PropertyValue* v = find_property(node, "setsoldierexitlocation");
  if (!v) return {};
  if (const Vector* vec = std::get_if<Vector>(v); vec && vec->values.size() == 3) {
    return {static_cast<float>(vec->values[0]), static_cast<float>(vec->values[1]),
            static_cast<float>(vec->values[2])};
  }
  if (const List* l = std::get_if<List>(v); l && !l->words.empty()) {
    if (auto p = world::parse_vec3(l->words.front())) {
      return {static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z)};
    }
  }
  return {};
}

}  // namespace

bool bool_property(const TemplateNode& node, std::string_view name) {
  const PropertyValue* v = find_property(node, name);
  if (!v) return false;
  if (const Number* n = std::get_if<Number>(v)) return !(n->value == 0);
  if (const Text* t = std::get_if<Text>(v)) {
    return base::ascii_iequals(t->text, "true") || base::ascii_iequals(t->text, "c_true");
  }
  return false;
}

void read_seat_templates(const TemplateNode& node, const sim::Frame& frame, std::vector<sim::SeatDef>& out) {
  SeatWalk walk;
  collect_seat_parts(node, frame, walk);
  sim::SeatDef seat;
  seat.name = node.name;
  seat.entry_points = std::move(walk.entry_points);
  seat.exit_location = exit_location(node);
  if (const Number* m = number_of(node, "exitspeedmod")) seat.exit_speed_mod = static_cast<float>(m->value);
  if (nonzero_number(node, "hasrestrictedexit")) {
    seat.restricted_exit = sim::RestrictedExit{.origin = frame.position, .axes = frame.rotation};
  }
  if (nonzero_number(node, "subpos")) {
    const sim::Vec3 e = seat.exit_location;
    seat.submerged_point = frame.position + sim::multiply(frame.rotation, sim::Vec3{e.x, e.y + 0.5f, e.z});
  }
  seat.art_position = nonzero_number(node, "artpos");
  seat.sonar_position = nonzero_number(node, "sonarpos");
  seat.seat_position = frame.position;
  if (const TemplateNode* own = find_own_seat(node)) {
    for (const SeatObject& s : walk.seat_objects) {
      if (s.node != own) continue;
      seat.seat_position = s.position;
      seat.animation = s.animation;
      break;
    }
  }
  seat.exit_point = frame.position + sim::multiply(frame.rotation, seat.exit_location);
  out.push_back(std::move(seat));
  for (const NestedSeat& nested : walk.nested) read_seat_templates(*nested.node, nested.frame, out);
}

std::vector<sim::SeatDef> vehicle_seats(const TemplateNode& root) {
  std::vector<sim::SeatDef> out;
  if (is_kind(root, "playercontrolobject")) read_seat_templates(root, sim::Frame{}, out);
  return out;
}

std::optional<sim::SonarTemplate> find_sonar(const TemplateNode& node, const sim::Frame& frame) {
  for (const TemplateNode& child : node.children) {
    const sim::Frame f = child_frame(frame, child);
    if (is_kind(child, "sonarobject")) {
      const Number* r = number_of(child, "detectionradius");
      return sim::SonarTemplate{.name = child.name,
                                .position = f.position,
                                .detection_radius = r ? static_cast<float>(r->value) : 50.0f,
                                .scan_for_enemy_sonars = bool_property(child, "scanforenemysonars"),
                                .radar_mode = bool_property(child, "enableradarmode")};
    }
    if (auto found = find_sonar(child, f)) return found;
  }
  return std::nullopt;
}

}  // namespace create
