// Decoding of skeleton files. A lying bone count cannot reserve more room than the bytes could hold; every read is
// checked against the end, and the first short read ends decoding with its position.
#include "formats/skeleton.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/unicode.h"
#include "formats/anim_internal.h"

namespace anim {

using detail::truncated;

std::optional<uint64_t> SkeletonFile::bone_index(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (base::ascii_iequals(bones[i].name, name)) return i;
  }
  return std::nullopt;
}

Result<SkeletonFile> read_ske(std::span<const uint8_t> data) {
  base::ByteReader r(data);
  auto version = r.u32();
  if (!version) return truncated(version.error());
  if (*version != SKE_VERSION) return tl::unexpected(Error{.kind = Error::Kind::SkeVersion, .value = *version});
  auto count = r.u32();
  if (!count) return truncated(count.error());

  SkeletonFile out;
  out.bones.reserve(std::min<size_t>(*count, r.left() / SKE_BONE_FIXED_BYTES));
  for (uint32_t i = 0; i < *count; ++i) {
    Bone bone;
    auto name = detail::read_name(r);
    if (!name) return tl::unexpected(name.error());
    bone.name = std::move(*name);
    auto parent = r.i16();
    if (!parent) return truncated(parent.error());
    if (*parent >= 0) bone.parent = static_cast<uint16_t>(*parent);
    std::array<float, 12> m{};
    for (float& v : m) {
      auto f = r.f32();
      if (!f) return truncated(f.error());
      v = *f;
    }
    bone.rest_rows = {base::Vec3f{m[0], m[1], m[2]}, base::Vec3f{m[4], m[5], m[6]}, base::Vec3f{m[8], m[9], m[10]}};
    bone.rest_position = {m[3], m[7], m[11]};
    out.bones.push_back(std::move(bone));
  }
  if (auto end = detail::expect_end(r); !end) return tl::unexpected(end.error());
  return out;
}

}  // namespace anim
