// The 34 graphics keys in their fixed order, with kinds, ranges and the defaults of both editions.
// The order here is the order of content.cfg's key lines, of the key list in messages and of the overrides.
#include "content/graphics_internal.h"

namespace graphics {

namespace {
// Builds the constant table that info() indexes with a GraphicsKey cast to size_t, so a row's
// position, not its name, ties it to a key. Small constexpr helpers make the rows for whole
// numbers, numbers and switches, and the rows of enum kinds are written out in place. The helpers'
// parameter types decide which alternative of Value the two defaults hold, which keeps them in
// step with the row's kind.
constexpr KeyInfo whole16(std::string_view n, uint64_t o, uint64_t e) {
  return {.name = n, .kind = KeyKind::Whole16, .original = o, .enhanced = e};
}
// Differs from whole16() only in the kind: both hold their defaults as uint64_t and leave min and
// max at zero.
constexpr KeyInfo whole64(std::string_view n, uint64_t o, uint64_t e) {
  return {.name = n, .kind = KeyKind::Whole64, .original = o, .enhanced = e};
}
// The arguments run low, high, original, enhanced: mip_bias has the range -4 to 4 and defaults of
// 0 and -1.
constexpr KeyInfo number(std::string_view n, float lo, float hi, float o, float e) {
  return {.name = n, .kind = KeyKind::Number, .min = lo, .max = hi, .original = o, .enhanced = e};
}
constexpr KeyInfo flag(std::string_view n, bool o, bool e) {
  return {.name = n, .kind = KeyKind::Switch, .original = o, .enhanced = e};
}
}  // namespace

// Rows must follow the enumerators of GraphicsKey: MipBias has the value 2, so mip_bias is the
// third row. Two swapped rows would still compile, and so would a missing last row, which would
// leave an entry with an empty name.
const std::array<KeyInfo, KEY_COUNT> KEY_TABLE = {
    whole16("aniso", 1, 16),
    whole64("max_texture", 2048, 4096),
    number("mip_bias", -4.0f, 4.0f, 0.0f, -1.0f),
    flag("shadows", false, true),
    KeyInfo{.name = "shadow_quality", .kind = KeyKind::Quality, .original = Quality::Medium,
            .enhanced = Quality::Medium},
    KeyInfo{.name = "aa", .kind = KeyKind::Aa, .original = AaMode::Msaa, .enhanced = AaMode::Smaa},
    number("sharpen", 0.0f, 1.0f, 0.0f, 0.0f),
    flag("reflections", false, true),
    flag("coverage", false, true),
    number("bloom", 0.0f, 1.0f, 0.0f, 0.0f),
    KeyInfo{.name = "look", .kind = KeyKind::Look, .original = Look::Neutral, .enhanced = Look::Neutral},
    number("vignette", 0.0f, 1.0f, 0.0f, 0.0f),
    number("view_distance", 0.5f, 4.0f, 1.0f, 1.0f),
    number("motion_blur", 0.0f, 1.0f, 0.0f, 0.0f),
    flag("ssao", false, false),
    flag("contact_shadows", false, false),
    flag("soft_particles", false, false),
    flag("dof", false, false),
    number("render_scale", 0.5f, 1.0f, 1.0f, 1.0f),
    flag("water_fx", false, false),
    flag("dyn_lights", false, false),
    flag("oit", false, false),
    flag("lightmaps", true, true),
    flag("object_shadows", true, false),
    flag("envmap", true, true),
    flag("fixed_light", true, false),
    flag("water_gamma", true, true),
    flag("mesh_shade", true, false),
    number("grass", 0.0f, 1.0f, 0.0f, 0.5f),
    number("clouds", 0.0f, 1.0f, 0.0f, 0.5f),
    flag("decals", false, false),
    flag("heat", false, true),
    number("relief", 0.0f, 1.0f, 0.0f, 0.5f),
    number("aerial", 0.0f, 1.0f, 0.0f, 0.5f),
};

}  // namespace graphics
