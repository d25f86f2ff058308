// The soldier's animation set-up, the seated hit skeleton and the bone test of a soldier. A name that is not
// found leaves things as they are: the channel without a state, the pose the soldier already holds.
#include "physics/soldier_animation.h"

#include "physics/anim/channel.h"

#include "base/unicode.h"

namespace soldier {
namespace {

// Poses the skeleton with the first animation of the named state, else of the state the channel holds.
void pose_state(sim::Skeleton& s, const anim::AnimationStateMachine& m, std::string_view name,
                const anim::AnimChannel& channel) {
  std::optional<anim::StateIndex> state = anim::find_state(m, name);
  if (!state) state = channel.state;
  if (!state || state->value >= m.states.size()) return;
  const auto& animations = m.states[static_cast<size_t>(state->value)].animations;
  const auto& handles = m.state_animations[static_cast<size_t>(state->value)];
  // The first animation that was read; a first-person state's slot 0 holds only a placeholder.
  for (size_t k = 0; k < handles.size() && k < animations.size(); ++k) {
    if (!handles[k]) continue;
    skeleton::pose(s, *handles[k], 0.0f, 1.0f, animations[k].looping);
    return;
  }
}

bool below(const anim::SkeletonFile& file, size_t bone, size_t ancestor) {
  // Parent links are followed at most once per bone, so a file whose links loop cannot hold the walk.
  std::optional<uint16_t> at = file.bones[bone].parent;
  for (size_t steps = 0; at && *at < file.bones.size() && steps < file.bones.size(); ++steps) {
    if (*at == ancestor) return true;
    at = file.bones[*at].parent;
  }
  return false;
}

}  // namespace

std::optional<sim::Skeleton> posed_skeleton(const sim::SoldierAnim& soldier, std::string_view lower_name,
                                            std::string_view upper_name, bool collapse_legs) {
  if (!soldier.skeleton) return std::nullopt;
  const sim::Skeleton& own = *soldier.skeleton;
  sim::Skeleton s = skeleton::create(own.file, own.collision_bones, own.character_height);
  s.pitch_limits = own.pitch_limits;
  if (soldier.machine) {
    pose_state(s, *soldier.machine, lower_name, soldier.lower);
    pose_state(s, *soldier.machine, upper_name, soldier.upper);
  }
  skeleton::compose(s, skeleton::aim_overrides(s, sim::Aim{}), 0);
  if (collapse_legs) {
    if (auto pelvis = s.file->bone_index("Bip01 Pelvis")) {
      for (size_t i = 0; i < s.world.size(); ++i) {
        if (below(*s.file, i, static_cast<size_t>(*pelvis))) s.world[i] = s.world[static_cast<size_t>(*pelvis)];
      }
    }
  }
  return s;
}

}  // namespace soldier

namespace skeleton {

void soldier_segment_hit(const sim::ControlObject& object, sim::Vec3 start, sim::Vec3 delta,
                         std::vector<sim::HitRecord>& out) {
  if (!object.soldier_anim || !object.soldier_anim->skeleton) {
    collect_part_hits(object.mover.parts, object.mover.body, start, delta, out);
    return;
  }
  const sim::BoneHit hit = segment_hit(*object.soldier_anim->skeleton, object.mover.body.orientation,
                                        object.mover.body.position, start, delta);
  if (!hit.hit) return;
  out.push_back(sim::HitRecord{.kind = sim::HitKind::Bone,
                               .bone = hit.bone,
                               .point = hit.point,
                               .normal = hit.axis,
                               .material = hit.material,
                               .bone_flag = 1});
}

std::vector<sim::HitRecord> soldier_segment_hit(const sim::ControlObject& object, sim::Vec3 start, sim::Vec3 delta) {
  std::vector<sim::HitRecord> out;
  soldier_segment_hit(object, start, delta, out);
  return out;
}

}  // namespace skeleton
