// The game client's graphics options: an edition and an optional value for each of 34 named keys, their text
// forms, setting a key from text, the effective values after the edition's defaults and the environment, and the
// one-line description. The key table's order is the order of every list and of the lines written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "con-game/mod_dirs.h"

namespace graphics {

enum class Edition : uint8_t { Original, Enhanced };
enum class Quality : uint8_t { Low, Medium, High };
enum class AaMode : uint8_t { Off, Msaa, Fxaa, Smaa, Taa };
enum class Look : uint8_t { Neutral, Vivid, Warm };

std::string_view name(Edition edition);
std::string_view name(Quality quality);
std::string_view name(AaMode mode);
std::string_view name(Look look);

enum class GraphicsKey : uint8_t {
  Aniso, MaxTexture, MipBias, Shadows, ShadowQuality, Aa, Sharpen, Reflections, Coverage, Bloom, Look, Vignette,
  ViewDistance, MotionBlur, Ssao, ContactShadows, SoftParticles, Dof, RenderScale, WaterFx, DynLights, Oit,
  Lightmaps, ObjectShadows, Envmap, FixedLight, WaterGamma, MeshShade, Grass, Clouds, Decals, Heat, Relief, Aerial,
};
inline constexpr size_t KEY_COUNT = 34;

// The key's name as written in content.cfg and typed on the command line ("max_texture").
std::string_view name(GraphicsKey key);
// The 34 names joined by ", ", in table order.
const std::string& key_list();

// A key's value. Whole numbers are held in 64 bits (aniso never exceeds 65535); numbers are 32-bit floats.
using Value = std::variant<uint64_t, float, bool, Quality, AaMode, Look>;

struct GraphicsSettings {
  std::array<std::optional<Value>, KEY_COUNT> values{};  // by key, in table order; unset by default

  const std::optional<Value>& operator[](GraphicsKey key) const { return values[static_cast<size_t>(key)]; }
  std::optional<Value>& operator[](GraphicsKey key) { return values[static_cast<size_t>(key)]; }
  bool operator==(const GraphicsSettings&) const = default;
};

struct ResolvedGraphics {
  Edition edition = Edition::Original;
  std::array<Value, KEY_COUNT> values{};  // every key, in table order

  const Value& operator[](GraphicsKey key) const { return values[static_cast<size_t>(key)]; }
  bool operator==(const ResolvedGraphics&) const = default;
};

// Sets one key from text ("-" unsets it). The error is "{key}: one of {keys}" or "{key}: not a value: {value}";
// on error the settings are unchanged.
tl::expected<void, std::string> parse(GraphicsSettings& settings, std::string_view key, std::string_view value);

std::optional<Edition> parse_edition(std::string_view text);
std::optional<bool> parse_switch(std::string_view text);
std::optional<Quality> parse_quality(std::string_view text);
std::optional<AaMode> parse_aa(std::string_view text);
std::optional<Look> parse_look(std::string_view text);

// The (key, value text) pairs of the set keys, in table order.
std::vector<std::pair<std::string_view, std::string>> write(const GraphicsSettings& settings);

// The text of one value as written to content.cfg.
std::string value_text(const Value& value);

ResolvedGraphics resolve(Edition edition, const GraphicsSettings& settings);

// resolve() after the overrides of CORVALISK_<KEY> variables (invalid values ignored); `settings` is not changed.
ResolvedGraphics effective(Edition edition, const GraphicsSettings& settings,
                           const base::EnvLookup& env = base::process_env());

std::string describe(const ResolvedGraphics& resolved);

}  // namespace graphics
