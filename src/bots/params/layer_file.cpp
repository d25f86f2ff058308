// Reading a bot parameter layer: the TOML document into a LayerFile, and its values tested against the
// descriptor table. The only file of the system that sees the TOML reader; its errors come back as text naming
// the fault and its line and column. The reader throws its syntax errors; they are caught here and go no further.
#include "bots/params/params.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include <toml++/toml.h>

namespace params {

namespace {

// Refuses a text whose key paths could nest tables deeper than the reader can free: counts the dots outside
// strings and comments on each line (a float's point counts too, which only makes the test stricter).
std::optional<std::string> check_key_depth(std::string_view text) {
  enum class State : uint8_t { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral };
  State state = State::Plain;
  size_t dots = 0;
  uint64_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') line += 1;
    const std::string_view rest = text.substr(i);
    switch (state) {
      case State::Plain:
        if (c == '\n') {
          dots = 0;
        } else if (c == '#') {
          state = State::Comment;
        } else if (rest.starts_with("\"\"\"")) {
          state = State::MultiBasic;
          i += 2;
        } else if (rest.starts_with("'''")) {
          state = State::MultiLiteral;
          i += 2;
        } else if (c == '"') {
          state = State::Basic;
        } else if (c == '\'') {
          state = State::Literal;
        } else if (c == '.') {
          dots += 1;
          if (dots > MAX_KEY_DOTS_PER_LINE) {
            return fmt::format("line {} holds more than {} dots outside strings: keys nested that deep are not read",
                               line, MAX_KEY_DOTS_PER_LINE);
          }
        }
        break;
      case State::Comment:
        if (c == '\n') {
          dots = 0;
          state = State::Plain;
        }
        break;
      case State::Basic:
        if (c == '\\') {
          i += 1;  // an escaped quote does not end the string (an escaped line end is the reader's error)
        } else if (c == '"' || c == '\n') {
          state = State::Plain;
          if (c == '\n') dots = 0;
        }
        break;
      case State::Literal:
        if (c == '\'' || c == '\n') {
          state = State::Plain;
          if (c == '\n') dots = 0;
        }
        break;
      case State::MultiBasic:
        if (c == '\\') {
          if (i + 1 < text.size() && text[i + 1] == '\n') line += 1;
          i += 1;
        } else if (rest.starts_with("\"\"\"")) {
          state = State::Plain;
          i += 2;
        }
        break;
      case State::MultiLiteral:
        if (rest.starts_with("'''")) {
          state = State::Plain;
          i += 2;
        }
        break;
    }
  }
  return std::nullopt;
}

std::string where(const toml::node& node) {
  const toml::source_position at = node.source().begin;
  return fmt::format("line {}, column {}", at.line, at.column);
}

// A node as the type errors name it.
std::string kind_text(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::none: return "nothing";
    case toml::node_type::table: return "map";
    case toml::node_type::array: return "sequence";
    case toml::node_type::string: return fmt::format("string {:?}", node.value_or(std::string_view()));
    case toml::node_type::integer: return fmt::format("integer `{}`", node.value_or(int64_t{0}));
    case toml::node_type::floating_point: return fmt::format("floating point `{}`", node.value_or(0.0));
    case toml::node_type::boolean: return fmt::format("boolean `{}`", node.value_or(false));
    case toml::node_type::date: return "date";
    case toml::node_type::time: return "time";
    case toml::node_type::date_time: return "date-time";
  }
  return "nothing";
}

std::string type_error(const toml::node& node, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {} at {}", kind_text(node), expected, where(node));
}

tl::expected<LayerFile, std::string> read_layer(const toml::table& doc) {
  LayerFile layer;
  for (const auto& [key, node] : doc) {
    const std::string_view name = key.str();
    if (name == "about") {
      const std::optional<std::string_view> about = node.value_exact<std::string_view>();
      if (!about) return tl::unexpected(type_error(node, "a string"));
      layer.about = std::string(*about);
    } else if (name == "params") {
      const toml::table* table = node.as_table();
      if (table == nullptr) return tl::unexpected(type_error(node, "a map"));
      for (const auto& [param, value] : *table) {
        double number = 0;
        if (const auto i = value.value_exact<int64_t>()) {
          number = static_cast<double>(*i);
        } else if (const auto f = value.value_exact<double>()) {
          number = *f;
        } else {
          return tl::unexpected(type_error(value, "f64"));
        }
        layer.params.emplace_back(std::string(param.str()), number);
      }
    } else {
      return tl::unexpected(
          fmt::format("unknown field `{}`, expected `about` or `params` at {}", name, where(node)));
    }
  }
  std::sort(layer.params.begin(), layer.params.end(),
            [](const auto& a, const auto& b) { return std::string_view(a.first) < std::string_view(b.first); });
  return layer;
}

}  // namespace

tl::expected<LayerFile, std::string> parse_layer(std::string_view text) {
  if (text.size() > MAX_LAYER_BYTES) {
    return tl::unexpected(
        fmt::format("the layer is {} bytes, more than the {} a layer may hold", text.size(), MAX_LAYER_BYTES));
  }
  if (auto deep = check_key_depth(text)) return tl::unexpected(*deep);
  // The reader reports a syntax error by throwing it; it goes no further than this call.
  toml::table doc;
  try {
    doc = toml::parse(text);
  } catch (const toml::parse_error& e) {
    return tl::unexpected(fmt::format("{} at line {}, column {}", e.description(), e.source().begin.line,
                                      e.source().begin.column));
  }
  auto layer = read_layer(doc);
  if (!layer) return layer;
  BotParams scratch;
  for (const auto& [name, value] : layer->params) {
    if (auto ok = set(scratch, name, value); !ok) return tl::unexpected(ok.error());
  }
  return layer;
}

}  // namespace params
