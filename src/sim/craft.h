// The vehicle physics block of a control object: the craft's moving parts (wings, engines, floats, landing gear,
// cameras, weapon mounts, rotational bundles) in depth-first pre-order of the template tree, each placed in the
// frame of the part it hangs from, and the input vectors of the vehicle's seat groups. Built once when the object
// is made; the vehicle step changes only the running values. The rigid body the craft pushes is the Mover's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sim/body.h"
#include "sim/vectors.h"

namespace create {
struct TemplateNode;
}

namespace craft {

// A part's pose of the moment: its own axes (a wing's normal is axis 1, an engine's thrust axis 2), the frame its
// children hang from, and its origin.
struct PartPose {
  sim::Mat3 surface = sim::IDENTITY3;
  sim::Mat3 child_frame = sim::IDENTITY3;
  sim::Vec3 position{};
  sim::Vec3 child_position{};  // the children's origin: the part's, except under a turning engine
};

struct GearSurvey {
  uint64_t part = 0;
  float height = 0;                 // above the ground or the water, whichever is nearer
  std::optional<uint64_t> engine;   // the first engine up the parent links
};

// A force of the force step before it is added: the part, the world point and the force.
struct PartPush {
  size_t part = 0;
  sim::Vec3 point{};
  sim::Vec3 force{};
};

struct ThrustRecord {
  size_t part = 0;
  sim::Vec3 direction{};  // the thrust axis scaled by the thrust factor
  sim::Vec3 axis{};
};

// The vehicle step's and the force step's working lists, kept with the craft so that a steady step allocates
// nothing. They carry nothing from one step to the next: each step clears them before use.
struct CraftWork {
  std::vector<PartPose> poses;
  std::vector<GearSurvey> survey;
  std::vector<float> outputs;
  std::vector<PartPush> pushes;
  std::vector<ThrustRecord> thrusts;
  std::vector<std::pair<size_t, float>> set_outputs;
  std::vector<std::pair<size_t, float>> regulators;
};

}  // namespace craft

namespace sim {

// One value per PlayerInput index ("c_PIYaw" to "c_PINone").
inline constexpr size_t CRAFT_INPUTS = 56;
using InputVector = std::array<float, CRAFT_INPUTS>;

enum class CraftPartKind : uint8_t { Wing, Engine, FloatingBundle, Firearms, Camera, LandingGear, RotationalBundle };
std::string_view name(CraftPartKind kind);

// The three turning axes of a part (0 yaw, 1 pitch, 2 roll) with the inputs that drive them and their running
// state. Angles in degrees, speeds in degrees per second.
struct RotationalBundle {
  std::array<std::optional<uint64_t>, 3> input_axis;  // "inputToYaw", "inputToPitch", "inputToRoll"
  Vec3 min_rotation{};
  Vec3 max_rotation{};
  Vec3 max_speed{1, 0, 0};
  Vec3 acceleration{0.1f, 0, 0};
  Vec3 continous_rotation_speed{};
  Vec3 angle{};
  Vec3 speed{};
  Vec3 input{};
  Vec3 excess{};
  bool automatic_reset = false;
  bool remember_excess_input = false;
  bool toggle_mouse_look = false;
};

struct WingPart {
  std::optional<float> regulate_to_lift;
  float wing_lift = 1.0f;
  float flap_lift = 0.1f;
  float pitch_offset = 0;  // degrees
  Vec3 position_offset{};
  float wing_to_regulator_ratio = 0;
  float regulator_pitch = 0;  // running; kept within -1 .. 1
};

// An engine's running state, as the snapshots send it to the vehicle's own riders.
struct EngineState {
  float output = 0;      // -1 .. 1.2
  float load = 0;        // this tick's averaged demand
  float last_load = 0;
  float load_samples = 0;
  int32_t gear = 1;
  float gear_timer = 1.0f;
  bool running = false;     // a driver sits in the vehicle
  bool reversing = false;
  float rpm_share = 0;
  float heat = 0;           // 0 .. 1
  bool overheated = false;  // cut out until the driver's seat is cleared
  friend bool operator==(const EngineState&, const EngineState&) = default;
};

// Engine type bits: plane and rocket have bit 0 without bit 3, car and tank bits 1 and 2, ship and torpedo bit 3,
// rocket and torpedo bit 4.
inline constexpr uint32_t ENGINE_THRUST = 1, ENGINE_WHEELS = 2, ENGINE_TRACKS = 4, ENGINE_WATER = 8,
                          ENGINE_SELF_PROPELLED = 16;

struct EnginePart {
  uint32_t engine_type = 0;
  float torque = 60;
  float differential = 10;
  int32_t number_of_gears = 1;  // 1 .. 5
  float gear_up = 0.7f;
  float gear_down = 0.3f;
  float gear_change_time = 1.0f;
  float no_propeller_effect_at_speed = 100;
  float heat_increment = -1;
  float cooling_factor = 0;
  EngineState state;
};

struct FloatingBundlePart {
  // The node that holds the bundle, when it is not the vehicle root, and its box's extents.
  std::optional<std::string> host_name;
  bool host_box_found = false;
  float host_width = 0;   // box extent along x, metres
  float host_length = 0;  // box extent along z, metres
  float host_drag = 0;
  float host_mass = 0;
  float hull_height = 0;
  float float_max_lift = 0;
  float float_min_lift = 0;
};

struct LandingGearPart {
  float gear_down_height = 30;
  float gear_down_engine_input = 0.65f;
  float gear_up_height = 20;
  float gear_up_engine_input = 0.85f;
  bool retracted = false;
};

// The data of the kinds that carry more than their bundle; cameras, firearms and plain bundles carry none.
using CraftPartData = std::variant<std::monostate, WingPart, EnginePart, FloatingBundlePart, LandingGearPart>;

struct CraftPart {
  std::optional<uint64_t> parent;  // index of the part this one hangs from; none: the vehicle itself
  std::optional<RotationalBundle> bundle;  // none only for a firearms part
  std::string name;                // the part's template name; a firearms part names its firearm template
  CraftPartKind kind = CraftPartKind::RotationalBundle;
  CraftPartData data;
  uint64_t group = 0;              // input group: 0 the vehicle's own seats, k the k-th nested control object
  Vec3 position{};                 // in the parent part's frame
  Mat3 rotation = IDENTITY3;       // the part's axes in the parent frame, column by column
  Vec3 pivot{};                    // "PivotPosition"
};

// A force the craft put on its body in the last awake step.
struct AppliedForce {
  uint64_t part = 0;  // the part's index in `parts`
  Vec3 point{};       // world
  Vec3 force{};       // world, added as an acceleration
};

struct Craft {
  std::vector<CraftPart> parts;
  InputVector inputs{};                   // the vehicle's own seat group
  std::vector<InputVector> group_inputs;  // entry k - 1 for input group k
  std::vector<AppliedForce> forces;
  bool in_water = false;
  float water_level = 0;  // the level's water level, metres
  bool floating = false;  // a floating bundle pushed the body in the last force step
  craft::CraftWork work;
};

// The engine of a part, when it is one.
inline EnginePart* engine_of(CraftPart& part) { return std::get_if<EnginePart>(&part.data); }
inline const EnginePart* engine_of(const CraftPart& part) { return std::get_if<EnginePart>(&part.data); }

// The part's three current angles in degrees as the snapshots send them: (0, 0, 0) for a part without a bundle.
inline Vec3 part_angles(const CraftPart& part) { return part.bundle ? part.bundle->angle : Vec3{}; }

}  // namespace sim

namespace craft {

// How the bots class a vehicle (craft::vehicle_class): Fixed for a stationary object, else by its parts.
enum class VehicleKind : uint8_t {
  Fixed = 0,
  Plane = 1,
  Helicopter = 2,
  Airship = 3,
  Ship = 4,
  Submarine = 5,
  Tank = 6,
  Car = 7,
  Walker = 8,
  Other = 9
};

// The kinds that fly: a plane, a helicopter, an airship.
inline bool flies(VehicleKind kind) {
  return kind == VehicleKind::Plane || kind == VehicleKind::Helicopter || kind == VehicleKind::Airship;
}

// True for the kinds (ASCII case ignored) that make a craft part: wing, engine, camera, landinggear,
// floatingbundle, rotationalbundle and firearms.
std::optional<sim::CraftPartKind> part_kind(std::string_view kind);

// The craft of a template tree: every node of a counted kind below the root becomes a part with its template
// values read, placed in the frame of the nearest part above it; each nested playercontrolobject opens an input
// group.
sim::Craft build_parts(const create::TemplateNode& tree);

}  // namespace craft
