// Template property access: a property's words parsed once into a PropertyValue, the lookup of a property on a
// node of an object template tree, and the small parsers of three- and four-component vectors, "/"-vectors and
// random-value texts. Nothing here fails: a missing or unreadable value gives the neutral result each reader
// names (none, or 0.0 for a component).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/vec3.h"

namespace create {

// Exactly one word that is a decimal number in standard notation.
struct Number {
  double value = 0;
  friend bool operator==(const Number&, const Number&) = default;
};
// Exactly one word of two or more "/"-separated numbers, each part trimmed and read leniently.
struct Vector {
  std::vector<double> values;  // [size >= 2]
  friend bool operator==(const Vector&, const Vector&) = default;
};
// Exactly one word that is neither of the above, unchanged.
struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};
// Zero words, or two or more, unchanged and in order.
struct List {
  std::vector<std::string> words;
  friend bool operator==(const List&, const List&) = default;
};

// The parsed value of one property; index() is its tag (0 Number, 1 Vector, 2 Text, 3 List).
using PropertyValue = std::variant<Number, Vector, Text, List>;

// Properties of a node by the name the registry stores (ASCII lower case, a leading "set" kept as written).
using PropertyMap = std::map<std::string, PropertyValue, std::less<>>;

// One node of an object template tree; built once by read_object_template, read only afterwards.
struct TemplateNode {
  std::string name;                    // the template's name as the registry holds it
  std::string kind;                    // the kind word as written ("PlayerControlObject", "LodObject")
  std::vector<TemplateNode> children;  // in the order of the addtemplate settings
  base::Vec3d position;                // where the parent placed this node [m]; 0 for the root
  base::Vec3d rotation;                // the parent's rotation numbers for it (yaw, pitch, roll) [deg]; 0 for the root
  PropertyMap properties;
};

// The value of property `name` (any case) on the node: the exact lower-case name, else "set" + it, else the name
// without a leading "set"; the first form found wins. Null when none is set. The pointer lives as long as the node.
const PropertyValue* find_property(const TemplateNode& node, std::string_view name);

// The words of one setting as a PropertyValue.
PropertyValue property_value(std::span<const std::string> words);

// Component i is word i, trimmed and read in standard notation as a 32-bit float; a missing or unreadable word
// gives 0 for its component, and further words are ignored.
base::Vec3f read_vec3_arg(std::optional<std::span<const std::string>> words);
std::array<float, 4> read_vec4_arg(std::optional<std::span<const std::string>> words);

// The first word split at every "/", each part trimmed and read leniently: the three numbers when there are
// exactly three parts and all read; none otherwise or without words.
std::optional<base::Vec3d> read_node_vector(std::span<const std::string> setting);
// The same, as 32-bit floats, for one setting of a repeatable property.
std::optional<base::Vec3f> read_vec3_entry(std::span<const std::string> words);
bool is_vec3_entry(std::span<const std::string> words);

// The random distributions of the game's "CRD_" values.
enum class RandomKind : uint8_t { None, Uniform, Exponential, Normal };
const char* name(RandomKind kind);

// A random value as a weapon draws it: kind, two numbers and whether the sign is drawn too.
struct RandomValue {
  RandomKind kind = RandomKind::None;
  float first = 0;
  float second = 0;
  bool random_sign = false;
  friend bool operator==(const RandomValue&, const RandomValue&) = default;
};

// The same text without the sign, as projectiles read it.
struct ProjectileValues {
  RandomKind kind = RandomKind::None;
  float first = 0;
  float second = 0;
  friend bool operator==(const ProjectileValues&, const ProjectileValues&) = default;
};

// The running "/" split of one word: each next() gives the text up to the next "/" or the rest, then none.
class SlashParts {
 public:
  explicit SlashParts(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> next();

 private:
  std::optional<std::string_view> rest_;
};

// The next part, trimmed and read in standard notation as a 32-bit float; 0 when missing or unreadable.
float next_part_f32(SlashParts& parts);

// "kind/first/second/sign": none when the kind (up to the first "/", trimmed, ASCII case ignored) is not one of
// CRD_NONE, CRD_UNIFORM, CRD_EXPONENTIAL and CRD_NORMAL. The sign is random when its number is not 0.
std::optional<RandomValue> read_random_value(std::string_view word);
// "kind/first/second"; anything after a third "/" is ignored.
std::optional<ProjectileValues> read_projectile_values(std::string_view word);

}  // namespace create
