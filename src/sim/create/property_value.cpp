// Parsing of template property words: strict numbers for single values, lenient numbers for the parts of
// "/"-separated vectors, and the CRD_ random-value texts.
#include "sim/create/property_value.h"

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "world/values.h"

namespace create {

namespace {

std::string ascii_lower_name(std::string_view name) { return base::ascii_lower(name); }

// The key is compared as given, so callers pass it in lower case. The pointer refers into the
// node's own map and lasts only as long as that entry.
const PropertyValue* lookup(const TemplateNode& node, std::string_view key) {
  auto it = node.properties.find(key);
  return it == node.properties.end() ? nullptr : &it->second;
}

// Every "/"-part trimmed and read leniently; none when one does not read.
std::optional<std::vector<double>> lenient_parts(std::string_view word) {
  std::vector<double> out;
  SlashParts parts(word);
  while (auto part = parts.next()) {
    auto v = world::lenient_f64(base::trim_white_space(*part));
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

// Takes the first part off the cursor, so it has to run before the numbers are read. An unknown
// word gives none, which makes the whole value unreadable.
std::optional<RandomKind> random_kind(SlashParts& parts) {
  auto word = parts.next();
  std::string kind = base::ascii_lower(base::trim_white_space(word.value_or("")));
  if (kind == "crd_none") return RandomKind::None;
  if (kind == "crd_uniform") return RandomKind::Uniform;
  if (kind == "crd_exponential") return RandomKind::Exponential;
  if (kind == "crd_normal") return RandomKind::Normal;
  return std::nullopt;
}

// A missing list, a missing word and a word that does not parse all give 0, so callers cannot tell
// these from a written 0.
float word_f32(std::optional<std::span<const std::string>> words, size_t i) {
  if (!words || i >= words->size()) return 0.0f;
  return base::parse_f32(base::trim_white_space((*words)[i])).value_or(0.0f);
}

}  // namespace

// Tries the name as given, then with "set" in front, then with a leading "set" removed; the first
// hit wins. For "setMass" the keys are "setmass", "setsetmass" and "mass".
const PropertyValue* find_property(const TemplateNode& node, std::string_view name) {
  std::string key = ascii_lower_name(name);
  if (const PropertyValue* v = lookup(node, key)) return v;
  if (const PropertyValue* v = lookup(node, "set" + key)) return v;
  if (key.size() >= 3 && key.starts_with("set")) return lookup(node, std::string_view(key).substr(3));
  return nullptr;
}

// The order of the tests decides the type: "5" becomes a Number, "1/2" a Vector of 1 and 2, and
// anything else a Text. No words, or several, become a List.
PropertyValue property_value(std::span<const std::string> words) {
  if (words.size() != 1) return List{.words = {words.begin(), words.end()}};
  const std::string& word = words.front();
  if (auto n = base::parse_f64(word)) return Number{.value = *n};
  // At least two parts are required, so a single word that only the lenient reader accepts stays
  // Text.
  if (auto parts = lenient_parts(word); parts && parts->size() >= 2) return Vector{.values = std::move(*parts)};
  return Text{.text = word};
}

// The components are three separate words here, not the "/"-parts of one word that
// read_node_vector expects.
base::Vec3f read_vec3_arg(std::optional<std::span<const std::string>> words) {
  return {word_f32(words, 0), word_f32(words, 1), word_f32(words, 2)};
}

std::array<float, 4> read_vec4_arg(std::optional<std::span<const std::string>> words) {
  return {word_f32(words, 0), word_f32(words, 1), word_f32(words, 2), word_f32(words, 3)};
}

// Only the first word is looked at and later ones are ignored. Two or four parts give none rather
// than being padded or cut.
std::optional<base::Vec3d> read_node_vector(std::span<const std::string> setting) {
  if (setting.empty()) return std::nullopt;
  auto parts = lenient_parts(setting.front());
  if (!parts || parts->size() != 3) return std::nullopt;
  return base::Vec3d{(*parts)[0], (*parts)[1], (*parts)[2]};
}

std::optional<base::Vec3f> read_vec3_entry(std::span<const std::string> words) {
  auto v = read_node_vector(words);
  if (!v) return std::nullopt;
  return base::Vec3f{static_cast<float>(v->x), static_cast<float>(v->y), static_cast<float>(v->z)};
}

bool is_vec3_entry(std::span<const std::string> words) { return read_vec3_entry(words).has_value(); }

const char* name(RandomKind kind) {
  switch (kind) {
    case RandomKind::None: return "CRD_NONE";
    case RandomKind::Uniform: return "CRD_UNIFORM";
    case RandomKind::Exponential: return "CRD_EXPONENTIAL";
    case RandomKind::Normal: return "CRD_NORMAL";
  }
  return "?";
}

// An unset rest means finished, while an empty one still yields a part. So "a/b/" gives "a", "b"
// and "", then none, and an empty text gives one empty part.
std::optional<std::string_view> SlashParts::next() {
  if (!rest_) return std::nullopt;
  std::string_view text = *rest_;
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    rest_.reset();
    return text;
  }
  rest_ = text.substr(slash + 1);
  return text.substr(0, slash);
}

// A part that is absent reads as 0, which lets a random value leave out its trailing numbers.
float next_part_f32(SlashParts& parts) {
  auto part = parts.next();
  if (!part) return 0.0f;
  return base::parse_f32(base::trim_white_space(*part)).value_or(0.0f);
}

std::optional<RandomValue> read_random_value(std::string_view word) {
  SlashParts parts(word);
  auto kind = random_kind(parts);
  if (!kind) return std::nullopt;
  // Each call advances the cursor, so the order of these three statements fixes which number goes
  // where. "CRD_NORMAL/1/2/1" gives 1, 2 and a random sign; "CRD_NORMAL/1" gives 1, 0 and no
  // random sign.
  float first = next_part_f32(parts);
  float second = next_part_f32(parts);
  float sign = next_part_f32(parts);
  return RandomValue{.kind = *kind, .first = first, .second = second, .random_sign = sign != 0.0f};
}

// Stops after two numbers, so a fourth part, which read_random_value takes as the sign, is ignored
// here.
std::optional<ProjectileValues> read_projectile_values(std::string_view word) {
  SlashParts parts(word);
  auto kind = random_kind(parts);
  if (!kind) return std::nullopt;
  float first = next_part_f32(parts);
  float second = next_part_f32(parts);
  return ProjectileValues{.kind = *kind, .first = first, .second = second};
}

}  // namespace create
