// The movement block of a control object: the rigid body's state as the template readers make it, and the parts
// of a moving body (the pieces that touch the ground, the water and each other) with their placement in the
// object. The control-object record includes this header; the movement code steps what it holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/contact.h"
#include "sim/geometry.h"
#include "sim/vectors.h"
#include "sim/shared_name.h"

namespace sim {

struct CollisionMesh;  // one collision mesh ready for segment tests, shared between its users

inline constexpr int32_t REST_COUNTER_AWAKE = 100;  // a body with activity counts down from here

// The box of a body's geometry in its own frame.
struct BodyBox {
  Vec3 min{};
  Vec3 max{};
  friend bool operator==(const BodyBox&, const BodyBox&) = default;
};

// The rigid body. The template readers fill the box, orientation, drag, mass, inertia, gravity scale and rest
// counter; every other field starts at zero and belongs to the physics step.
struct BodyState {
  std::optional<BodyBox> box;  // the geometry's box, when the template has a mesh
  Mat3 orientation = IDENTITY3;  // column by column: the body's x, y and z axes in world coordinates
  Vec3 position{};
  Vec3 velocity{};        // m/s
  Vec3 spin{};            // rad/s about world axes
  Vec3 accel{};           // m/s², gathered during the tick
  Vec3 spin_accel{};
  Vec3 contact_accel{};
  Vec3 contact_spin_accel{};
  float grip_count = 0;   // grips averaged into the contact accumulators this tick
  float drag = 0;         // 0 or less: no drag
  float mass = 1.0f;
  Vec3 inertia{1, 1, 1};  // inertia modifier about the body's x, y and z axes
  Vec3 centre_offset{};   // from `position` to the point pushes turn the body about, world axes
  float gravity_scale = 1.0f;
  float immersion = 0;    // depth under water, written by the contact pass
  Vec3 medium_velocity{};
  int32_t rest_counter = 0;  // above 0 moves; 0 rests; negative never integrated; the builders start it at 100
  bool simple_drag = false;
  // Drag and turning inertia are worked out per body axis from the box; set for every body whose template has a
  // geometry box, since the box is all the per-axis rule needs.
  bool shaped = false;
};

// The motion block beside position and velocity: spin, the four accumulators and the grip count, all zeroed
// together (when a soldier leaves a vehicle, and when the body integrates its contacts).
inline void clear_motion(BodyState& body) {
  body.spin = {};
  body.accel = {};
  body.spin_accel = {};
  body.contact_accel = {};
  body.contact_spin_accel = {};
  body.grip_count = 0;
}

// A frame: three axes stored column by column and an origin.
struct Frame {
  Mat3 rotation = IDENTITY3;
  Vec3 position{};
  friend bool operator==(const Frame&, const Frame&) = default;
};

// One level of the chain from an object's root down to a spring's parent: that level's own placement, the
// accumulated frame it hangs from and that level's kind flags.
struct PlacementStep {
  Frame local;
  Frame parent_accumulated;
  bool parent_is_engine = false;
  bool parent_under_engine = false;
};

// What anchors a spring part: its two values and the chain of placements above it, outermost first.
struct SpringAnchor {
  float strength = 0;  // "setstrength"
  float damping = 0;   // "setdamping"
  Frame offset;        // the spring's own placement below its parent
  std::vector<PlacementStep> chain;
};

// The moving part (wing, engine, bundle, ...) that a body part lies inside.
struct MovingPartRef {
  uint64_t index = 0;  // order in which the tree's moving parts were met, from 0
  Frame frame;         // the part's frame inside that moving part
};

// A ladder touched by a soldier: the ladder mesh's extent in its own frame (x across, y up, z out of the face),
// its origin and its three axes in world coordinates.
struct LadderFrame {
  Vec3 min{};
  Vec3 max{};
  Vec3 origin{};
  std::array<Vec3, 3> axes{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
};

// What one tick's contacts gathered on a part: the merged push and velocity fix, running means over the contacts,
// the mix of the latest contact's two materials, the ground and ladder fields a soldier's steps read, and the
// flags. The corrections and the grip clear it again in the same tick.
struct ContactAccumulator {
  bool ladder_touch = false;   // an obstacle triangle of material 192 to 195 was touched this tick
  uint32_t ladder_material = 0;
  LadderFrame ladder;          // the touched ladder, with ladder_touch
  Vec3 push{};                 // position correction
  Vec3 carried_push{};         // the push of the body's first immersing part
  Vec3 velocity_fix{};
  Vec3 walk_velocity_last{};   // a soldier body part's walking velocity of the previous tick
  Vec3 mean_normal{};
  Vec3 mean_velocity{};
  Vec3 mean_offset{};          // from the part's reference point
  int32_t count = 0;
  float friction = 0;          // mixed from the latest contact's two materials
  float elasticity = 0;
  float resistance = 0;
  Vec3 touch_mean{};           // mean position of the points that touched the ground
  Vec3 best_normal{};          // soldier body parts: the ground normal that points up the most
  Vec3 walk_velocity{};        // written by the soldier step
  Vec3 normal{};               // second copy of the best normal; the grip leaves it
  bool any_ground = false;
  bool terrain = false;
  bool landed = false;
  bool touching = false;
  bool slowed = false;         // touched an obstacle of kind "Obstacle"
};

// One pushing contact of a part this tick.
struct ImpulseEntry {
  SharedName source;           // the obstacle's template or the other body's name; empty for ground and water
  uint32_t material = 0;
  uint32_t other_material = 0;
  Vec3 offset{};               // contact point minus the part's reference point
  Vec3 impulse{};              // the share of the point velocity
  Vec3 normal{};
  float depth = 0;
};

// How a wheel or track is driven: the engine's gearing and output of the moment.
enum class DriveKind : uint8_t { Wheeled = 0, Tracked = 1, None = 2 };
struct DriveInfo {
  float drive_ratio = 0;
  float output = 0;
  float rpm_share = 0;
  float gear_timer = 0;
  bool reversing = false;
  DriveKind kind = DriveKind::None;
  uint64_t engine = 0;  // craft part index of the engine (contact parts only)
};

// The running values of a part that hangs on a spring.
struct SpringState {
  Vec3 point{};       // where the spring last pushed, relative to the body's position
  Vec3 force{};       // the spring's last force, negated
  Vec3 correction{};  // the attachment correction of this tick's contacts
  Vec3 last_stretch{};
};

// A part's grip mode "roll grip when occupied", and what it reads while the vehicle's driver seat is taken.
inline constexpr uint8_t GRIP_ROLL_WHEN_OCCUPIED = 0x08;
inline constexpr uint8_t GRIP_ROLL_WHILE_DRIVEN = 0x0A;

// A part of a moving body that has collision geometry.
struct MoverPart {
  std::string name;           // the node's template name
  bool root = false;          // made from the object's own template
  // A soldier's body: the animation drives it, its body never turns by itself, its ground contacts are recorded.
  bool soldier_body = false;
  bool ignores_soldiers = false;  // never meets a soldier's body part: the node's kind is projectile
  bool under_engine = false;  // an ancestor (not the node) is an engine
  // The grip mode, from the template's "grip"; 1 is contact grip. Bit 0x08 (roll grip while occupied) reads 0x0A
  // while the vehicle's driver seat is taken and 0x08 again once it is left.
  uint8_t contact_flag = 1;
  uint64_t contact_rank = 0;  // sort key when the body resolves its contacts part by part; from 1 within the object
  Vec3 shape_scale{1, 1, 1};  // scale of the collision shapes
  float bound_radius = 0;     // the node template's bounding radius, metres
  std::vector<Vec3> contact_points;       // mobile parts only: the first collision mesh's vertices
  std::vector<uint32_t> point_materials;  // per contact point
  std::vector<std::shared_ptr<const CollisionMesh>> collision_meshes;
  std::optional<BodyBox> box;  // a soldier's body part carries its fixed box
  Frame placement;             // orientation and position relative to the object
  Vec3 rotation_z{0, 0, 1};    // z components of the node's own rotation's three columns
  float own_x = 0;             // x of the node's own position
  std::optional<MovingPartRef> moving_part;
  std::optional<SpringAnchor> spring;
  bool immersing = false;          // the object's main body part: the contact pass measures its immersion, and
                                   // its velocity counts against what it hits
  std::vector<Contact> contact_log;  // this tick's, left by the contact pass
  std::vector<ImpulseEntry> impulse_log;  // this tick's pushes
  // The frame of the moment in body coordinates: the placement while the craft part it follows is at rest.
  Frame frame;
  ContactAccumulator contact;
  uint8_t grip_state = 0;          // the grip in force and the sticking bit 0x80
  DriveInfo drive;                 // DriveKind::None: the body's default drive
  Vec3 roll_axis{0, 0, 1};         // part coordinates: a wheel drives along its forward axis
  float rolling_speed = 0;
  Vec3 roll_offset{};
  SpringState spring_state;        // springs only
};

}  // namespace sim
