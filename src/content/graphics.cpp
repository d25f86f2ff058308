// Setting, writing, resolving and describing the graphics options. Settings change only through parse(), which
// leaves them untouched when it refuses a value.
#include "content/graphics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "base/white_space.h"
#include "content/graphics_internal.h"

namespace graphics {

// Converts graphics settings between text and typed values and works out the values in force.
// KEY_TABLE drives it: a key's index there is also its slot in the settings, and its kind decides
// how text is parsed. parse() stores a value or clears it, write() lists the stored ones as text,
// resolve() fills the gaps from the edition's defaults, and effective() first lays environment
// variables over a copy. The name() functions give the words that both the writer and the parsers
// use, so a written value reads back.
std::string_view name(Edition edition) {
  switch (edition) {
    case Edition::Original: return "original";
    case Edition::Enhanced: return "enhanced";
  }
  return "?";
}

// The question mark is reached only for a value outside the enumerators. A new enumerator needs
// its word here and a place in the list of parse_quality().
std::string_view name(Quality quality) {
  switch (quality) {
    case Quality::Low: return "low";
    case Quality::Medium: return "medium";
    case Quality::High: return "high";
  }
  return "?";
}

std::string_view name(AaMode mode) {
  switch (mode) {
    case AaMode::Off: return "off";
    case AaMode::Msaa: return "msaa";
    case AaMode::Fxaa: return "fxaa";
    case AaMode::Smaa: return "smaa";
    case AaMode::Taa: return "taa";
  }
  return "?";
}

std::string_view name(Look look) {
  switch (look) {
    case Look::Neutral: return "neutral";
    case Look::Vivid: return "vivid";
    case Look::Warm: return "warm";
  }
  return "?";
}

std::string_view name(GraphicsKey key) { return info(key).name; }

// Built once from the table and kept, so the error text of parse() always names the keys that
// find_key() accepts.
const std::string& key_list() {
  static const std::string list = [] {
    std::string out;
    for (const KeyInfo& k : KEY_TABLE) {
      if (!out.empty()) out += ", ";
      out += k.name;
    }
    return out;
  }();
  return list;
}

// Two words are taken for each edition, but name() gives only "original" and "enhanced", so the
// others are read and not written.
std::optional<Edition> parse_edition(std::string_view text) {
  std::string lower = base::ascii_lower(text);
  if (lower == "original" || lower == "vanilla") return Edition::Original;
  if (lower == "enhanced" || lower == "mejorado") return Edition::Enhanced;
  return std::nullopt;
}

std::optional<bool> parse_switch(std::string_view text) {
  std::string lower = base::ascii_lower(text);
  if (lower == "1" || lower == "on" || lower == "yes" || lower == "true") return true;
  if (lower == "0" || lower == "no" || lower == "off" || lower == "false") return false;
  return std::nullopt;
}

std::optional<Quality> parse_quality(std::string_view text) {
  for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) {
    if (base::ascii_iequals(text, name(q))) return q;
  }
  return std::nullopt;
}

std::optional<AaMode> parse_aa(std::string_view text) {
  // Extra words for off; "off" itself is matched by the loop.
  if (text == "none" || text == "0") return AaMode::Off;
  for (AaMode m : {AaMode::Off, AaMode::Msaa, AaMode::Fxaa, AaMode::Smaa, AaMode::Taa}) {
    if (base::ascii_iequals(text, name(m))) return m;
  }
  return std::nullopt;
}

std::optional<Look> parse_look(std::string_view text) {
  for (Look l : {Look::Neutral, Look::Vivid, Look::Warm}) {
    if (base::ascii_iequals(text, name(l))) return l;
  }
  return std::nullopt;
}

namespace {

// Decimal digits with an optional leading "+", within `max`.
std::optional<uint64_t> parse_whole(std::string_view text, uint64_t max) {
  // One plus sign is dropped: "+8" gives 8, while "++8" fails in the digit loop.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number too large for 64 bits makes from_chars() report an error, so it is refused instead of
  // wrapping. With a maximum of 65535, "65536" is refused as well, not clamped.
  if (ec != std::errc() || end != text.data() + text.size() || v > max) return std::nullopt;
  return v;
}

// A decimal float with optional sign, fraction and exponent; finite only.
std::optional<float> parse_number(std::string_view text) {
  bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  // from_chars() takes no leading plus, hence the removal above. Without this test "+-1" would
  // then be read as -1.
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  // from_chars also reads "inf", "nan" and hexadecimal forms only when asked; only digits, '.', signs and
  // exponents may appear here.
  for (char c : text) {
    bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!ok) return std::nullopt;
  }
  float v = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // The end test refuses text that is only partly a number: "1-2" passes the character loop, but
  // reading stops after the 1. "1e99" does not fit a float and is refused too.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Answers none for text that does not suit the key's kind. Numbers outside the key's range are
// clamped, whole numbers outside theirs are refused. The type stored must be the one that
// resolve() later takes out with std::get.
std::optional<Value> parse_value(const KeyInfo& k, std::string_view text) {
  switch (k.kind) {
    case KeyKind::Whole16:
      if (auto v = parse_whole(text, 65535)) return Value(*v);
      return std::nullopt;
    case KeyKind::Whole64:
      // Zero is refused because resolve() reads a stored zero of this kind as not set.
      if (auto v = parse_whole(text, UINT64_MAX); v && *v != 0) return Value(*v);
      return std::nullopt;
    case KeyKind::Number:
      // Adding zero turns a negative zero into zero, so that nothing is ever written as "-0".
      if (auto v = parse_number(text)) return Value(std::clamp(*v, k.min, k.max) + 0.0f);
      return std::nullopt;
    case KeyKind::Switch:
      if (auto v = parse_switch(text)) return Value(*v);
      return std::nullopt;
    case KeyKind::Quality:
      if (auto v = parse_quality(text)) return Value(*v);
      return std::nullopt;
    case KeyKind::Aa:
      if (auto v = parse_aa(text)) return Value(*v);
      return std::nullopt;
    case KeyKind::Look:
      if (auto v = parse_look(text)) return Value(*v);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<size_t> find_key(std::string_view key) {
  for (size_t i = 0; i < KEY_COUNT; ++i) {
    if (KEY_TABLE[i].name == key) return i;
  }
  return std::nullopt;
}

}  // namespace

// The value is trimmed, but the key must match the table exactly, case included. "-" clears the
// setting, so the edition's default applies again. The slot is assigned only once the value has
// parsed.
tl::expected<void, std::string> parse(GraphicsSettings& settings, std::string_view key, std::string_view value) {
  std::string_view trimmed = base::trim_white_space(value);
  std::optional<size_t> index = find_key(key);
  if (!index) return tl::unexpected(fmt::format("{}: one of {}", key, key_list()));
  if (trimmed == "-") {
    settings.values[*index].reset();
    return {};
  }
  std::optional<Value> v = parse_value(KEY_TABLE[*index], trimmed);
  if (!v) return tl::unexpected(fmt::format("{}: not a value: {}", key, trimmed));
  settings.values[*index] = *v;
  return {};
}

std::string value_text(const Value& value) {
  struct Text {
    std::string operator()(uint64_t v) const { return std::to_string(v); }
    std::string operator()(float v) const {
      // The shortest fixed-point text that reads back as the same float: 0.5, 1, -1.
      char buf[64];
      // to_chars() ignores the locale, so the point is always "." as parse_number() expects. The
      // buffer holds any finite float: the largest has 39 digits before the point.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
      if (ec != std::errc()) return "0";
      return std::string(buf, end);
    }
    std::string operator()(bool v) const { return v ? "1" : "0"; }
    std::string operator()(Quality v) const { return std::string(name(v)); }
    std::string operator()(AaMode v) const { return std::string(name(v)); }
    std::string operator()(Look v) const { return std::string(name(v)); }
  };
  return std::visit(Text{}, value);
}

// Settings that are not set are left out, so they keep following the edition's default when the
// text is read back. The order is that of the table.
std::vector<std::pair<std::string_view, std::string>> write(const GraphicsSettings& settings) {
  std::vector<std::pair<std::string_view, std::string>> out;
  for (size_t i = 0; i < KEY_COUNT; ++i) {
    if (settings.values[i]) out.emplace_back(KEY_TABLE[i].name, value_text(*settings.values[i]));
  }
  return out;
}

namespace {

// Anisotropy takes the power of two at or below the value, among 1 to 16.
uint64_t aniso_step(uint64_t v) {
  if (v >= 16) return 16;
  if (v >= 8) return 8;
  if (v >= 4) return 4;
  if (v >= 2) return 2;
  return 1;
}

}  // namespace

// For each key the stored value wins over the edition's default, and the limits are applied after
// that choice, so they hold for both sources. Every slot of the result is filled.
ResolvedGraphics resolve(Edition edition, const GraphicsSettings& settings) {
  ResolvedGraphics out{.edition = edition};
  for (size_t i = 0; i < KEY_COUNT; ++i) {
    const KeyInfo& k = KEY_TABLE[i];
    Value v = edition == Edition::Enhanced ? k.enhanced : k.original;
    if (const auto& set = settings.values[i]) {
      // parse() stores no zero for this kind, but settings filled in another way may hold one; it
      // then gives way to the edition's default.
      bool unset_zero = k.kind == KeyKind::Whole64 && std::get<uint64_t>(*set) == 0;
      if (!unset_zero) v = *set;
    }
    if (k.kind == KeyKind::Whole16) v = aniso_step(std::get<uint64_t>(v));
    // The mip bias is left out of this clamp, so its default passes through as the table has it; a
    // typed one was clamped in parse().
    if (k.kind == KeyKind::Number && static_cast<GraphicsKey>(i) != GraphicsKey::MipBias) {
      v = std::clamp(std::get<float>(v), k.min, k.max);
    }
    out.values[i] = v;
  }
  return out;
}

ResolvedGraphics effective(Edition edition, const GraphicsSettings& settings, const base::EnvLookup& env) {
  // The overrides go into a copy, so the caller's settings never pick up values from the
  // environment and cannot write them out later.
  GraphicsSettings copy = settings;
  for (const KeyInfo& k : KEY_TABLE) {
    std::string var = "CORVALISK_";
    // Only ASCII lower-case letters change; digits and underscores stay. A key "a_b" would be
    // looked up as CORVALISK_A_B.
    for (char c : k.name) var += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    std::optional<std::string> value = env(var.c_str());
    if (!value || !base::is_valid_utf8(*value)) continue;
    (void)parse(copy, k.name, *value);  // an override that does not parse is ignored
  }
  // The order of precedence is environment, stored setting, edition default. An override of "-"
  // clears the stored setting and so brings back the default.
  return resolve(edition, copy);
}

std::string describe(const ResolvedGraphics& r) {
  auto t = [&](GraphicsKey key) {
    // Switches read "on" and "off" here, while value_text() gives "1" and "0" for the stored form.
    const Value& v = r[key];
    if (const bool* b = std::get_if<bool>(&v)) return std::string(*b ? "on" : "off");
    return value_text(v);
  };
  using K = GraphicsKey;
  // The placeholders are filled by position: the edition first, then the keys in the order of the
  // labels. A new option needs its label and its argument at the same place in both lists.
  return fmt::format(
      "{} (aniso {}x, textures up to {}, mip bias {}, shadows {} {}, aa {}, sharpen {}, reflections {}, "
      "coverage {}, bloom {}, look {}, vignette {}, view distance {}, motion blur {}, ssao {}, contact shadows {}, "
      "soft particles {}, dof {}, render scale {}, water fx {}, dynamic lights {}, oit {}, lightmaps {}, "
      "object shadows {}, envmap {}, fixed light {}, grass {}, clouds {}, decals {}, heat {}, relief {}, "
      "aerial {})",
      name(r.edition), t(K::Aniso), t(K::MaxTexture), t(K::MipBias), t(K::Shadows), t(K::ShadowQuality), t(K::Aa),
      t(K::Sharpen), t(K::Reflections), t(K::Coverage), t(K::Bloom), t(K::Look), t(K::Vignette),
      t(K::ViewDistance), t(K::MotionBlur), t(K::Ssao), t(K::ContactShadows), t(K::SoftParticles), t(K::Dof),
      t(K::RenderScale), t(K::WaterFx), t(K::DynLights), t(K::Oit), t(K::Lightmaps), t(K::ObjectShadows),
      t(K::Envmap), t(K::FixedLight), t(K::Grass), t(K::Clouds), t(K::Decals), t(K::Heat), t(K::Relief),
      t(K::Aerial));
}

}  // namespace graphics
