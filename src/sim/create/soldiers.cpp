// Building soldiers from their templates. The values of the table are read as the first value trimmed; the
// skeleton's own values are read as written, as the game reads them.
#include "sim/create/soldiers.h"

#include <algorithm>
#include <array>
#include <memory>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/anim/initial_state.h"
#include "sim/create/armor_reader.h"
#include "sim/create/bodies.h"
#include "world/values.h"

namespace create {
namespace {

constexpr uint32_t SOLDIER_POINT_MATERIAL = 41;
constexpr size_t SHOT_REQUEST_ROOM = 16;  // shot requests a soldier's list has room for from his spawn

const con::Template* soldier_template(const sim::Level& level, std::string_view name) {
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (!tmpl || !base::ascii_iequals(tmpl->kind, "bfsoldier")) return nullptr;
  return tmpl;
}

// The first value trimmed and read as a number replaces the default.
void read_value(const con::Template& tmpl, std::string_view property, float& field) {
  auto values = tmpl.get(property);
  if (!values || values->empty()) return;
  if (auto f = base::parse_f32(base::trim_white_space(values->front()))) field = *f;
}

// Values read as written, without trimming.
std::optional<float> number(std::span<const std::string> values, size_t i) {
  if (i >= values.size()) return std::nullopt;
  return base::parse_f32(values[i]);
}

}  // namespace

bool is_soldier_template(const sim::Level& level, std::string_view name) {
  return soldier_template(level, name) != nullptr;
}

sim::MoverPart soldier_part(std::string_view name) {
  // One point under the feet, a square at the knees, an octagon at the hips and four points at the chest; the
  // contact pass visits them in this order.
  static constexpr std::array<sim::Vec3, 17> POINTS = {{
      {0, -1, 0},
      {-0.2f, -0.6f, -0.2f}, {-0.2f, -0.6f, 0.2f}, {0.2f, -0.6f, 0.2f}, {0.2f, -0.6f, -0.2f},
      {-0.2f, 0, -0.4f}, {-0.4f, 0, -0.2f}, {-0.4f, 0, 0.2f}, {-0.2f, 0, 0.4f},
      {0.2f, 0, 0.4f}, {0.4f, 0, 0.2f}, {0.4f, 0, -0.2f}, {0.2f, 0, -0.4f},
      {0, 0.8f, -0.4f}, {0, 0.8f, 0.4f}, {0.4f, 0.8f, 0}, {-0.4f, 0.8f, 0},
  }};
  sim::MoverPart part;
  part.name = std::string(name);
  part.soldier_body = true;
  part.box = SOLDIER_BOX;
  part.contact_points.assign(POINTS.begin(), POINTS.end());
  part.point_materials.assign(part.contact_points.size(), SOLDIER_POINT_MATERIAL);
  part.immersing = true;
  return part;
}

std::optional<sim::CollisionBone> parse_collision_bone(const anim::SkeletonFile& file,
                                                       std::span<const std::string> values) {
  if (values.empty()) return std::nullopt;
  std::string bone_name = values[0];
  std::replace(bone_name.begin(), bone_name.end(), '_', ' ');
  auto bone = file.bone_index(bone_name);
  if (!bone || !file.bones[*bone].parent || values.size() < 2) return std::nullopt;
  auto reach = number(values, 1);
  if (!reach) return std::nullopt;
  sim::CollisionBone out{.bone = *bone, .reach = *reach};
  if (values.size() >= 3) out.shift = number(values, 2).value_or(0.0f);
  if (values.size() >= 4) {
    // Fractions are cut off; negative values and values that are no number give 0, large ones saturate.
    float m = number(values, 3).value_or(0.0f);
    out.material = m <= 0 ? 0u : base::saturate_cast<uint32_t>(m);
  }
  return out;
}

std::optional<sim::Skeleton> read_skeleton(const sim::Level& level, std::string_view name) {
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (!tmpl) return std::nullopt;
  auto file_name = world::first_value(tmpl->get("createskeleton"));
  if (!file_name) return std::nullopt;
  auto bytes = vfs::read(level.vfs, *file_name);
  if (!bytes) return std::nullopt;
  auto decoded = anim::read_ske(*bytes);
  if (!decoded) return std::nullopt;
  auto file = std::make_shared<const anim::SkeletonFile>(std::move(*decoded));

  std::vector<sim::CollisionBone> bones;
  for (auto values : tmpl->get_all("setskeletoncollisionbone")) {
    if (auto bone = parse_collision_bone(*file, values)) bones.push_back(*bone);
  }
  float height = -0.9f;
  if (auto values = tmpl->get("setcharacterheight")) height = number(*values, 0).value_or(height);

  sim::Skeleton s = skeleton::create(std::move(file), std::move(bones), height);
  if (auto values = tmpl->get("setliepointupdownangle")) {
    auto up = number(*values, 0), down = number(*values, 1);
    if (up && down) s.pitch_limits[1] = sim::PitchLimits{.min_deg = *down, .max_deg = *up};
  }
  return s;
}

std::optional<sim::ControlObject> build_soldier(const sim::Level& level, std::string_view name) {
  const con::Template* tmpl = soldier_template(level, name);
  if (!tmpl) return std::nullopt;
  auto body = body_physics(level, name);
  if (!body) return std::nullopt;
  body->box = SOLDIER_BOX;
  body->shaped = true;

  sim::SoldierAnim anim;
  anim::initial_state(anim, anim::state_machines(level));  // the first soldier read builds the level's machine
  anim.skeleton = read_skeleton(level, name);
  read_value(*tmpl, "setparachutedrag", anim.parachute_drag);
  read_value(*tmpl, "setparachutespeed", anim.parachute_speed);
  read_value(*tmpl, "healdistance", anim.heal_radius);
  read_value(*tmpl, "healfactor", anim.heal_amount);
  read_value(*tmpl, "selfhealfactor", anim.self_heal_amount);
  read_value(*tmpl, "repairdistance", anim.repair_reach);
  read_value(*tmpl, "repairfactor", anim.repair_amount);
  read_value(*tmpl, "disarmminesdistance", anim.pickup_reach);
  anim.normal_drag = body->drag;
  // Room for the shots of a step (a weapon's firing positions, a few fires at most), so that a soldier's first
  // shot of his life allocates nothing: the tick moves the requests out and keeps the list's room.
  anim.projectile_requests.reserve(SHOT_REQUEST_ROOM);

  // The moving body: a one-entry tree (the soldier itself) and its one body part.
  TemplateNode tree{.name = std::string(name), .kind = "BFSoldier", .children = {}, .position = {}, .rotation = {},
                    .properties = {}};
  sim::ControlObject out;
  out.template_name = std::string(name);
  out.mover.name = std::string(name);
  out.mover.craft = craft::build_parts(tree);
  out.mover.body = *body;
  out.mover.parts.push_back(soldier_part(name));
  if (auto armor = read_armor(*tmpl)) {
    out.armour = new_armour(*armor);
  } else {
    out.killer.kind = sim::KillerKind::NoDamage;
  }
  out.soldier_anim = std::move(anim);
  return out;
}

}  // namespace create
