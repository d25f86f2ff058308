// Where a soldier's eye is and which way he looks: the eye frame (the eye's axes and position in the world, from the
// axes and offset the upper-body step keeps in body coordinates) and the view frame (the look angles, less an
// offset scaled by a zoomed weapon's field of view). The firing action aims along the eye frame.
#pragma once

#include "sim/body.h"
#include "sim/soldier.h"

namespace soldier {

struct EyeFrame {
  sim::Mat3 axes{};       // column by column: right, up and forward in world coordinates
  sim::Vec3 position{};   // world point [m]
};

inline constexpr float VIEW_PITCH_LIMIT = 38.0f;                // look units either way

EyeFrame eye_frame(const sim::SoldierAnim& soldier, const sim::BodyState& body);

// `offset_yaw` and `offset_pitch` (look units) are scaled by a zoomed held weapon's "zoomfov" and taken from the
// look angles; the snapshot writer and the bots pass zeros.
EyeFrame view_frame(const sim::SoldierAnim& soldier, const sim::BodyState& body, float offset_yaw,
                    float offset_pitch);

}  // namespace soldier
