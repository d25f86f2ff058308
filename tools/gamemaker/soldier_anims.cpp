// The demo soldier's skeleton and animations. Bone names come as the biped exporter writes them: most fields are
// exactly the name, a few are padded with a zero byte and leftovers, and the root's parent is −1. The run
// animation turns the thighs and calves sinusoidally and bobs the pelvis; the idle animation holds one pose. Every
// animated bone carries its rest offset in its position channels.
#include "gamemaker/soldier_anims.h"

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "gamemaker/anim_writer.h"

namespace gamemaker {
namespace {

struct DemoBone {
  const char* name;
  int16_t parent;
  float x, y, z;  // rest offset from the parent, metres
};

constexpr DemoBone BONES[DEMO_SKELETON_BONES] = {
    {"Bip01", -1, 0, 0, 0},
    {"Bip01 Pelvis", 0, 0, 0.95f, 0},
    {"Bip01 Spine", 1, 0, 0.1f, 0},
    {"Bip01 Spine1", 2, 0, 0.2f, 0},
    {"Bip01 Neck", 3, 0, 0.3f, 0},
    {"Bip01 Head", 4, 0, 0.12f, 0},
    {"Bip01 L Thigh", 1, -0.1f, -0.05f, 0},
    {"Bip01 L Calf", 6, 0, -0.45f, 0},
    {"Bip01 L Foot", 7, 0, -0.42f, 0},
    {"Bip01 R Thigh", 1, 0.1f, -0.05f, 0},
    {"Bip01 R Calf", 9, 0, -0.45f, 0},
    {"Bip01 R Foot", 10, 0, -0.42f, 0},
    {"Bip01 L UpperArm", 4, -0.2f, -0.05f, 0},
    {"Bip01 L Forearm", 12, -0.28f, 0, 0},
    {"Bip01 L Hand", 13, -0.25f, 0, 0},
    {"Bip01 R UpperArm", 4, 0.2f, -0.05f, 0},
    {"Bip01 R Forearm", 15, 0.28f, 0, 0},
    {"Bip01 R Hand", 16, 0.25f, 0, 0},
};

// A name field as the exporter leaves some of them: the name, a zero byte and stale bytes of a longer name.
std::string padded(const char* name) { return std::string(name) + std::string("\0ne", 3); }

// Quaternion (x, y, z, w) and position channels of a bone at rest, scaled to the precision's range.
constexpr float FULL = 32767.0f;

int16_t q(float v) { return static_cast<int16_t>(std::lround(v * FULL)); }

// Fills the position channels of `bone` with its rest offset from the parent for `frames` frames: a channel left
// empty reads 0 and would pull the bone onto its parent's joint.
void hold_rest_offset(BafBoneSpec& bone, const char* name, uint32_t frames) {
  for (const DemoBone& b : BONES) {
    if (std::string_view(b.name) != name) continue;
    bone.frames[4].assign(frames, q(b.x));
    bone.frames[5].assign(frames, q(b.y));
    bone.frames[6].assign(frames, q(b.z));
    return;
  }
}

// A bone turning about x by `amplitude_deg` × sin(phase) over the frames, at its rest offset.
BafBoneSpec swinging(const char* name, float amplitude_deg, float phase0, uint32_t frames) {
  BafBoneSpec bone{.name_field = name};
  for (uint32_t f = 0; f < frames; ++f) {
    float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(f) / static_cast<float>(frames) + phase0;
    float half = 0.5f * amplitude_deg * std::sin(t) * std::numbers::pi_v<float> / 180.0f;
    bone.frames[0].push_back(q(std::sin(half)));
    bone.frames[1].push_back(0);
    bone.frames[2].push_back(0);
    bone.frames[3].push_back(q(std::cos(half)));
  }
  hold_rest_offset(bone, name, frames);
  return bone;
}

}  // namespace

base::Bytes demo_skeleton_bytes() {
  std::vector<SkeBoneSpec> bones;
  for (size_t i = 0; i < DEMO_SKELETON_BONES; ++i) {
    const DemoBone& b = BONES[i];
    // The file is z-up, as the game's are: the root bone's rest rotation undoes the turn that takes z-up to the
    // soldier's y-up, so the bones below it stand up along y.
    const std::array<float, 12> m = i == 0 ? std::array<float, 12>{1, 0, 0, b.x, 0, 0, 1, b.y, 0, -1, 0, b.z}
                                           : std::array<float, 12>{1, 0, 0, b.x, 0, 1, 0, b.y, 0, 0, 1, b.z};
    bones.push_back(SkeBoneSpec{
        .name_field = (i % 5 == 3) ? padded(b.name) : std::string(b.name),
        .parent = b.parent,
        .m = m,
    });
  }
  return ske_bytes(bones);
}

base::Bytes demo_run_bytes() {
  std::vector<BafBoneSpec> bones;
  bones.push_back(swinging("Bip01 L Thigh", 40, 0, DEMO_RUN_FRAMES));
  bones.push_back(swinging("Bip01 R Thigh", 40, std::numbers::pi_v<float>, DEMO_RUN_FRAMES));
  bones.push_back(swinging("Bip01 L Calf", 30, 0.5f, DEMO_RUN_FRAMES));
  bones.push_back(swinging("Bip01 R Calf", 30, 0.5f + std::numbers::pi_v<float>, DEMO_RUN_FRAMES));
  // The pelvis bobs: an up-and-down position on y, and a constant rotation.
  BafBoneSpec pelvis{.name_field = padded("Bip01 Pelvis")};
  for (uint32_t f = 0; f < DEMO_RUN_FRAMES; ++f) {
    pelvis.frames[3].push_back(q(1.0f));
    pelvis.frames[5].push_back(static_cast<int16_t>(f % 12 < 6 ? 31000 : 31130));
  }
  bones.push_back(std::move(pelvis));
  return baf_bytes(DEMO_RUN_FRAMES, DEMO_ANIM_PRECISION, bones);
}

std::string demo_soldier_script() {
  std::string out = "rem *** Soldiers of both sides ***\r\n";
  for (std::string_view soldier : {DEMO_SOLDIER_1, DEMO_SOLDIER_2}) {
    out += "ObjectTemplate.create BFSoldier " + std::string(soldier) + "\r\n";
    out +=
        "ObjectTemplate.setNetworkableInfo SoldierInfo\r\n"
        "ObjectTemplate.setHasMobilePhysics 1\r\n"
        "ObjectTemplate.createSkeleton Animations/skeletons/soldier_3P.SKE\r\n"
        "ObjectTemplate.setSkeletonCollisionBone Bip01_Head 0.15 0.2 1\r\n"
        "ObjectTemplate.setSkeletonCollisionBone Bip01_Spine1 0.25\r\n"
        "ObjectTemplate.setSkeletonCollisionBone bip01_l_thigh 0.12 0.5 2\r\n"
        "ObjectTemplate.setSkeletonCollisionBone Bip01_R_Thigh 0.12 0.5 2\r\n"
        "ObjectTemplate.setSkeletonCollisionBone Bip01 0.3\r\n"
        "ObjectTemplate.setCharacterHeight -0.85\r\n"
        "ObjectTemplate.setLiePointUpDownAngle 25 -15\r\n"
        "ObjectTemplate.mass 80\r\n"
        "ObjectTemplate.drag 0.4\r\n"
        "ObjectTemplate.setParachuteDrag 6\r\n"
        "ObjectTemplate.healDistance 6\r\n"
        "ObjectTemplate.repairFactor 0.3\r\n"
        "ObjectTemplate.hasArmor 1\r\n"
        "ObjectTemplate.hitPoints 100\r\n"
        "ObjectTemplate.maxHitPoints 100\r\n";
  }
  return out;
}

void add_soldier_animations(ModLayout& base) {
  auto& objects = archive_in(base, "objects.rfa", RfaOptions{.compression = RfaCompression::Lzo1x999}).files;
  const std::string soldiers = demo_soldier_script();
  file_in(objects, "objects/soldiers/Common/Soldiers.con").data = base::Bytes(soldiers.begin(), soldiers.end());

  auto& files = archive_in(base, "animations.rfa", RfaOptions{}).files;
  file_in(files, std::string(DEMO_SOLDIER_SKELETON)).data = demo_skeleton_bytes();
  file_in(files, std::string(DEMO_ANIM_RUN)).data = demo_run_bytes();

  std::vector<BafBoneSpec> idle;
  for (const char* name : {"Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"}) {
    BafBoneSpec bone{.name_field = name};
    bone.frames[3] = {q(1.0f)};
    hold_rest_offset(bone, name, 1);
    idle.push_back(std::move(bone));
  }
  file_in(files, std::string(DEMO_ANIM_IDLE)).data = baf_bytes(1, DEMO_ANIM_PRECISION, idle);
}

}  // namespace gamemaker
