// The movement block of a control object: the rigid body's state as the template readers make it, and the parts
// of a moving body (the pieces that touch the ground, the water and each other) with their placement in the
// object. The control-object record includes this header; the movement code steps what it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/contact.h"
#include "sim/geometry.h"
#include "sim/vectors.h"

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

// The bits of a part's flag byte. The part that carries a vehicle's driver seat has PART_DRIVER, and PART_DRIVEN
// besides while somebody sits in that seat; a soldier's one body part is always driven. A row with a driven part
// takes control points and keeps its angular motion out of the rest pass.
inline constexpr uint8_t PART_DRIVEN = 2;
inline constexpr uint8_t PART_DRIVER = 8;

// A part of a moving body that has collision geometry.
struct MoverPart {
  std::string name;           // the node's template name
  bool root = false;          // made from the object's own template
  bool is_soldier = false;    // the node's kind is soldier
  bool is_projectile = false; // the node's kind is projectile
  bool under_engine = false;  // an ancestor (not the node) is an engine
  uint8_t grip = 1;           // grip code; 1 is contact grip
  uint64_t serial = 0;        // part number within the object, from 1
  Vec3 scale{1, 1, 1};
  float radius = 0;           // the node template's bounding radius, metres
  std::vector<Vec3> contact_points;       // mobile parts only: the first collision mesh's vertices
  std::vector<uint32_t> point_materials;  // per contact point
  std::vector<std::shared_ptr<const CollisionMesh>> collision_meshes;
  std::optional<BodyBox> box;  // a soldier's body part carries its fixed box
  Frame placement;             // orientation and position relative to the object
  Vec3 rotation_z{0, 0, 1};    // z components of the node's own rotation's three columns
  float own_x = 0;             // x of the node's own position
  std::optional<MovingPartRef> moving_part;
  std::optional<SpringAnchor> spring;
  uint8_t flags = 0;           // PART_DRIVER, PART_DRIVEN
  bool main_body = false;          // the object's main body part: its velocity counts against what it hits
  std::vector<Contact> contacts;   // this tick's, left by the contact pass
};

// Whether one of `parts` is driven (a soldier's body, or the driver's part of a vehicle with a driver).
inline bool has_driven_part(const std::vector<MoverPart>& parts) {
  for (const MoverPart& p : parts) {
    if (p.flags & PART_DRIVEN) return true;
  }
  return false;
}

}  // namespace sim
