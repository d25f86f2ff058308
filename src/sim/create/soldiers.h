// Soldiers from their templates: a BFSoldier template becomes a control object with a rigid body of the fixed
// soldier box, one body part, its hit skeleton read from the game's skeleton file with its collision bones, the
// support-action and parachute values, and its hit points. Nothing is reported: a missing or broken skeleton file
// gives a soldier without a skeleton, and unusable collision-bone lines are skipped one by one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/control_object.h"
#include "sim/level.h"

namespace create {

// The soldier box around the soldier's position, whatever the template's geometry says.
inline constexpr sim::BodyBox SOLDIER_BOX{.min = {-0.4f, -1.0f, -0.4f}, .max = {0.4f, 0.8f, 0.4f}};

// True when an object template of that name exists and its kind is BFSoldier (ASCII case ignored).
bool is_soldier_template(const sim::Level& level, std::string_view name);

// The soldier's one body part: the soldier box with 17 contact points of material 41, placed at the identity.
sim::MoverPart soldier_part(std::string_view name);

// One "setskeletoncollisionbone" line: the bone named by its first value ('_' read as a blank, ASCII case
// ignored), which must have a parent, and its reach; none for an unusable line.
std::optional<sim::CollisionBone> parse_collision_bone(const anim::SkeletonFile& file,
                                                       std::span<const std::string> values);

// The hit skeleton of a soldier template; none without "createSkeleton" or a readable skeleton file.
std::optional<sim::Skeleton> read_skeleton(const sim::Level& level, std::string_view name);

// A soldier, not yet placed; none when the template is not a soldier template.
std::optional<sim::ControlObject> build_soldier(const sim::Level& level, std::string_view name);

}  // namespace create
