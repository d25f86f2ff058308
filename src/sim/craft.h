// The vehicle physics block of a control object: the craft's moving parts (wings, engines, floats, landing gear,
// cameras, weapon mounts, rotational bundles) in depth-first pre-order of the template tree, each placed in the
// frame of the part it hangs from, and the input vectors of the vehicle's seat groups. Built once when the object
// is made; the vehicle step changes only the running values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/body.h"
#include "sim/vectors.h"

namespace create {
struct TemplateNode;
}

namespace sim {

// One value per PlayerInput index ("c_PIYaw" to "c_PINone").
inline constexpr size_t CRAFT_INPUTS = 56;
using InputVector = std::array<float, CRAFT_INPUTS>;

enum class CraftPartKind : uint8_t { Wing, Engine, FloatingBundle, Firearms, Camera, LandingGear, RotationalBundle };
std::string_view name(CraftPartKind kind);

struct CraftPart {
  std::optional<uint64_t> parent;  // index of the part this one hangs from; none: the vehicle itself
  std::string name;                // the part's template name; a firearms part names its firearm template
  CraftPartKind kind = CraftPartKind::RotationalBundle;
  uint64_t group = 0;              // input group: 0 the vehicle's own seats, k the k-th nested control object
  Vec3 position{};                 // in the parent part's frame
  Mat3 rotation = IDENTITY3;   // the part's axes in the parent frame, column by column
  Vec3 pivot{};                    // "PivotPosition"
  // Floating bundles: the node that holds the bundle, when it is not the vehicle root, and its box's extents.
  std::optional<std::string> host_name;
  bool host_box_found = false;
  float host_width = 0;   // box extent along x, metres
  float host_length = 0;  // box extent along z, metres
  // Engines: running while a driver is present; cut out until a new driver enters.
  bool engine_on = false;
  bool engine_out = false;
  // The part's three current rotation angles in degrees, as the vehicle step turns it; none for a part that has
  // no rotation angles (the snapshots send such a part as (0, 0, 0)).
  std::optional<Vec3> angles_deg;
};

struct Craft {
  std::vector<CraftPart> parts;
  InputVector inputs{};                   // the vehicle's own seat group
  std::vector<InputVector> group_inputs;  // entry k - 1 for input group k
  bool in_water = false;
  float water_level = 0;  // the level's water level, metres
  BodyState body;
  bool floating = false;
};

// A moving body that lives outside the control-object table (a projectile's): the object built from its template,
// reduced to what the physics steps.
struct MoverBody {
  std::string name;  // the template name
  BodyState body;
  std::vector<MoverPart> parts;
  Craft craft;        // its parts list is the vehicle physics' moving parts
  float radius = 0;   // bounding radius, metres
};

}  // namespace sim

namespace craft {

// True for the kinds (ASCII case ignored) that make a craft part: wing, engine, camera, landinggear,
// floatingbundle, rotationalbundle and firearms.
std::optional<sim::CraftPartKind> part_kind(std::string_view kind);

// The craft of a template tree: every node of a counted kind below the root becomes a part, placed in the frame
// of the nearest part above it; each nested playercontrolobject opens an input group. The body is copied in.
sim::Craft build_parts(const create::TemplateNode& tree, const sim::BodyState& body);

}  // namespace craft
