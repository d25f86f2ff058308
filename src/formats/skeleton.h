// Skeleton files (.ske): a soldier's named bones with their parents and rest transforms, in file order. A bone is
// referred to by its position in `bones`. The reader is a pure function of the file's bytes; parent positions are
// kept as the file gives them (a parent past the list is the caller's to ignore).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/vec3.h"
#include "formats/anim_error.h"

namespace anim {

inline constexpr uint32_t SKE_VERSION = 1;
// Bytes of one bone besides its name's bytes: name length, parent, twelve floats.
inline constexpr size_t SKE_BONE_FIXED_BYTES = 2 + 2 + 48;

struct Bone {
  std::string name;                        // UTF-8; the stored bytes up to the first zero byte
  std::optional<uint16_t> parent;          // position of the parent bone [0, 32767]; none for a root
  std::array<base::Vec3f, 3> rest_rows{};  // rest rotation, row by row: (m0 m1 m2), (m4 m5 m6), (m8 m9 m10)
  base::Vec3f rest_position{};             // (m3, m7, m11)
};

struct SkeletonFile {
  std::vector<Bone> bones;  // file order

  // The first bone whose name equals `name` with ASCII letters compared without regard to case.
  std::optional<uint64_t> bone_index(std::string_view name) const;
};

// Decodes a whole skeleton file; nothing may follow the last bone.
Result<SkeletonFile> read_ske(std::span<const uint8_t> data);

}  // namespace anim
