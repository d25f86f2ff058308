// A small JSON tree for the built-in texts, built through nlohmann's SAX interface so that a key repeated in one
// object is refused and a whole number keeps all 64 bits. Nesting and sizes are capped, so a hostile text cannot
// make the reader hold more than it gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace content::json {

inline constexpr size_t MAX_DEPTH = 32;  // the built-in texts nest four deep

struct Node;
using Array = std::vector<Node>;
// Members in text order; keys unique. Kept as two lists so that the record can hold nodes before Node is
// complete.
struct Object {
  std::vector<std::string> keys;
  std::vector<Node> values;
};

struct Null {};
struct Signed {
  int64_t value = 0;  // negative whole numbers
};

struct Node {
  std::variant<Null, bool, uint64_t, Signed, double, std::string, Array, Object> value;

  bool is_null() const { return std::holds_alternative<Null>(value); }
  const std::string* string() const { return std::get_if<std::string>(&value); }
  const Array* array() const { return std::get_if<Array>(&value); }
  const Object* object() const { return std::get_if<Object>(&value); }
  const bool* boolean() const { return std::get_if<bool>(&value); }
  const uint64_t* whole() const { return std::get_if<uint64_t>(&value); }
};

// Parses a whole text: one value, nothing but white space after it. The error tells where and why.
tl::expected<Node, std::string> parse(std::string_view text);

// The name of a node's JSON type, for messages ("string", "array", ...).
std::string_view type_name(const Node& node);

}  // namespace content::json
