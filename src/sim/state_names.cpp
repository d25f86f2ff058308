// The names of the simulation's states and kinds, as traces and test messages print them. Each switch lists every
// value, so a value added later without a name does not compile quietly.
#include "sim/control_object.h"
#include "sim/modes.h"
#include "sim/sim.h"

namespace sim {

std::string_view name(ContactKind kind) {
  switch (kind) {
    case ContactKind::Ground: return "ground";
    case ContactKind::Obstacle: return "obstacle";
    case ContactKind::OtherRow: return "other row";
  }
  return "?";
}

std::string_view name(ProjectileState state) {
  switch (state) {
    case ProjectileState::Hit: return "hit";
    case ProjectileState::Stuck: return "stuck";
    case ProjectileState::Expired: return "expired";
    case ProjectileState::Detonated: return "detonated";
    case ProjectileState::Withdrawn: return "withdrawn";
    case ProjectileState::Flying: return "flying";
  }
  return "?";
}

std::string_view name(WorkKind kind) {
  switch (kind) {
    case WorkKind::Explosion: return "explosion";
    case WorkKind::Hit: return "hit";
  }
  return "?";
}

std::string_view name(PointState state) {
  switch (state) {
    case PointState::Lost: return "lost";
    case PointState::BeingLost: return "being lost";
    case PointState::BeingTaken: return "being taken";
    case PointState::Held: return "held";
  }
  return "?";
}

std::string_view name(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::Captured: return "captured";
    case CaptureKind::Lost: return "lost";
  }
  return "?";
}

std::string_view name(RoundOver state) {
  switch (state) {
    case RoundOver::Running: return "running";
    case RoundOver::Over: return "over";
  }
  return "?";
}

}  // namespace sim

namespace sim {

std::string_view name(KillerKind kind) {
  switch (kind) {
    case KillerKind::None: return "none";
    case KillerKind::Row: return "row";
    case KillerKind::NoDamage: return "no damage";
  }
  return "unknown";
}

}  // namespace sim
