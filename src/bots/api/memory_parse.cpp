// The memory file's reader: nlohmann-json's SAX interface builds a small tree of the text, nested at most
// MAX_NESTING deep, and the records are read off the tree, each as an object of named members (others ignored, a
// missing or repeated one refused) or as an array of its values in order. Integers refuse fractions and overflow.
#include "bots/api/memory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace memory {
namespace {

// Reads a memory file's text in two passes. First parse drives TreeBuilder, which gathers the
// values into one tree of Nodes; then memory_of walks down that tree through side and layer, while
// record, number and integer check the shape and range of what they meet. The first refusal stops
// the walk and travels up unchanged as the ParseError that parse returns. The pointers that record
// hands out lead into the tree, so the tree must outlive the walk, as it does inside parse.
struct Node {
  enum class Kind : uint8_t { Null, Bool, Signed, Unsigned, Float, String, Array, Object };
  Kind kind = Kind::Null;
  // Just the field that belongs to kind carries a value; the rest keep their defaults.
  int64_t i = 0;
  uint64_t u = 0;
  double f = 0;
  std::string s;
  std::vector<Node> items;
  std::vector<std::string> keys;  // of an object, beside its items
};

// Receives the parser's events under the names nlohmann-json requires. Returning false from one of
// them ends the parse.
class TreeBuilder {
 public:
  using json = nlohmann::json;
  // Set once the outermost value is complete, and empty until then.
  std::optional<Node> root;
  // Why the parse stopped: the parser's own message or the nesting limit's.
  std::string error;

  bool null() { return add(Node{}); }
  // The value is dropped, since no record reads a boolean, but the node must be added all the
  // same: in an object it keeps items in step with keys.
  bool boolean(bool) { return add(Node{.kind = Node::Kind::Bool}); }
  bool number_integer(json::number_integer_t v) { return add(Node{.kind = Node::Kind::Signed, .i = v}); }
  // The parser reports integers without a minus sign here and negative ones as number_integer.
  // Those too large for 64 bits arrive as floats, which integer() then refuses.
  bool number_unsigned(json::number_unsigned_t v) { return add(Node{.kind = Node::Kind::Unsigned, .u = v}); }
  bool number_float(json::number_float_t v, const json::string_t&) {
    return add(Node{.kind = Node::Kind::Float, .f = v});
  }
  bool string(json::string_t& v) { return add(Node{.kind = Node::Kind::String, .s = std::move(v)}); }
  bool binary(json::binary_t&) { return add(Node{}); }
  bool start_object(std::size_t) { return open(Node::Kind::Object); }
  // A key arrives before its value, so keys[m] names items[m] once the value has been added. The
  // top of the stack is the object being read.
  bool key(json::string_t& k) {
    stack_.back().keys.push_back(std::move(k));
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Node::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error = ex.what();
    return false;
  }

 private:
  // The limit counts open containers, so the seventeenth is refused. A cell lies six deep: memory,
  // sides, side, layer, cells, cell.
  bool open(Node::Kind kind) {
    if (stack_.size() >= MAX_NESTING) {
      error = fmt::format("nested deeper than {} levels", MAX_NESTING);
      return false;
    }
    stack_.push_back(Node{.kind = kind});
    return true;
  }
  // The container is taken off the stack before it is added; otherwise add() would put it into
  // itself and not into its parent, and the outermost one could not become the root.
  bool close() {
    Node done = std::move(stack_.back());
    stack_.pop_back();
    return add(std::move(done));
  }
  bool add(Node n) {
    if (stack_.empty()) {
      root = std::move(n);
    } else {
      stack_.back().items.push_back(std::move(n));
    }
    return true;
  }
  // The containers still open, outermost first. A finished value joins the last one.
  std::vector<Node> stack_;
};

template <class T>
using Read = tl::expected<T, ParseError>;

tl::unexpected<ParseError> refuse(std::string text) { return tl::unexpected(ParseError{std::move(text)}); }

// The members of a record in the order named, from either of its two forms.
template <size_t N>
Read<std::array<const Node*, N>> record(const Node& n, std::string_view what, const std::array<const char*, N>& names) {
  // A null entry means the member has not been seen yet; the checks for repeated and missing
  // members rest on that.
  std::array<const Node*, N> out{};
  if (n.kind == Node::Kind::Array) {
    // The array form carries no names, so its length must match exactly.
    if (n.items.size() != N) return refuse(fmt::format("{}: an array of {} values, not {}", what, N, n.items.size()));
    for (size_t k = 0; k < N; ++k) out[k] = &n.items[k];
    return out;
  }
  if (n.kind != Node::Kind::Object) return refuse(fmt::format("{}: neither an object nor an array", what));
  for (size_t m = 0; m < n.items.size(); ++m) {
    for (size_t k = 0; k < N; ++k) {
      if (n.keys[m] != names[k]) continue;
      if (out[k]) return refuse(fmt::format("{}: member \"{}\" repeated", what, names[k]));
      out[k] = &n.items[m];
    }
  }
  for (size_t k = 0; k < N; ++k) {
    if (!out[k]) return refuse(fmt::format("{}: member \"{}\" missing", what, names[k]));
  }
  return out;
}

// Large integers lose precision as floats: 16777217 becomes 16777216.
Read<float> number(const Node& n, std::string_view what) {
  switch (n.kind) {
    case Node::Kind::Signed: return static_cast<float>(n.i);
    case Node::Kind::Unsigned: return static_cast<float>(n.u);
    case Node::Kind::Float: return static_cast<float>(n.f);
    default: return refuse(fmt::format("{}: not a number", what));
  }
}

// An integer within [lo, hi]: written without a fraction or exponent, and fitting.
Read<int64_t> integer(const Node& n, std::string_view what, int64_t lo, int64_t hi) {
  // lo must not be above zero nor hi below it: the unsigned branch skips lo and casts hi to
  // unsigned. For a cell's i, 2147483648 arrives unsigned and is out of range, while 1.0 and 1e3
  // arrive as floats and count as no integers.
  if (n.kind == Node::Kind::Signed && n.i >= lo && n.i <= hi) return n.i;
  if (n.kind == Node::Kind::Unsigned && n.u <= static_cast<uint64_t>(hi)) return static_cast<int64_t>(n.u);
  if (n.kind == Node::Kind::Signed || n.kind == Node::Kind::Unsigned) {
    return refuse(fmt::format("{}: out of range [{}, {}]", what, lo, hi));
  }
  return refuse(fmt::format("{}: not an integer", what));
}

// The layer may take either form of a record, but its cells must be arrays of six.
Read<Layer> layer(const Node& n, std::string_view what) {
  auto m = record<2>(n, what, {"mean", "cells"});
  if (!m) return tl::unexpected(m.error());
  Layer out;
  auto mean = number(*(*m)[0], "\"mean\"");
  if (!mean) return tl::unexpected(mean.error());
  out.mean = *mean;
  const Node& cells = *(*m)[1];
  if (cells.kind != Node::Kind::Array) return refuse("\"cells\": not an array");
  out.cells.reserve(cells.items.size());
  for (const Node& c : cells.items) {
    if (c.kind != Node::Kind::Array || c.items.size() != 6) return refuse("a cell: not an array of six numbers");
    // The int32_t limits here and for j make the narrowing casts below exact.
    auto i = integer(c.items[0], "a cell's i", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!i) return tl::unexpected(i.error());
    auto j = integer(c.items[1], "a cell's j", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!j) return tl::unexpected(j.error());
    std::array<float, 4> v{};
    for (size_t k = 0; k < 4; ++k) {
      // Items 2 to 5 become a, b, c and d, in that order.
      auto x = number(c.items[2 + k], "a cell's figure");
      if (!x) return tl::unexpected(x.error());
      v[k] = *x;
    }
    out.cells.push_back(Cell{.i = static_cast<int32_t>(*i), .j = static_cast<int32_t>(*j),
                             .a = v[0], .b = v[1], .c = v[2], .d = v[3]});
  }
  return out;
}

// Both layers must be there and well formed, so a bad vehicle layer refuses the whole file
// although its figures go unused.
Read<Side> side(const Node& n) {
  auto m = record<2>(n, "a side", {"foot", "vehicle"});
  if (!m) return tl::unexpected(m.error());
  auto foot = layer(*(*m)[0], "\"foot\"");
  if (!foot) return tl::unexpected(foot.error());
  auto vehicle = layer(*(*m)[1], "\"vehicle\"");
  if (!vehicle) return tl::unexpected(vehicle.error());
  return Side{.foot = std::move(*foot), .vehicle = std::move(*vehicle)};
}

// Checks shapes and ranges, not whether the record suits a level: a file of format 7 passes here
// and is turned away by read().
Read<Memory> memory_of(const Node& n) {
  auto m = record<5>(n, "the memory", {"format", "level", "flags", "cell_m", "sides"});
  if (!m) return tl::unexpected(m.error());
  Memory out;
  auto format = integer(*(*m)[0], "\"format\"", 0, std::numeric_limits<uint32_t>::max());
  if (!format) return tl::unexpected(format.error());
  out.format = static_cast<uint32_t>(*format);
  if ((*m)[1]->kind != Node::Kind::String) return refuse("\"level\": not a string");
  out.level = (*m)[1]->s;
  const Node& flags = *(*m)[2];
  if (flags.kind != Node::Kind::Array) return refuse("\"flags\": not an array");
  for (const Node& f : flags.items) {
    if (f.kind != Node::Kind::Array || f.items.size() != 3) return refuse("a flag: not an array of three numbers");
    std::array<float, 3> p{};
    for (size_t k = 0; k < 3; ++k) {
      auto x = number(f.items[k], "a flag's coordinate");
      if (!x) return tl::unexpected(x.error());
      p[k] = *x;
    }
    out.flags.push_back(p);
  }
  auto cell_m = number(*(*m)[3], "\"cell_m\"");
  if (!cell_m) return tl::unexpected(cell_m.error());
  out.cell_m = *cell_m;
  const Node& sides = *(*m)[4];
  // Unlike the records, this must be an object, because the keys carry the side numbers.
  if (sides.kind != Node::Kind::Object) return refuse("\"sides\": not an object");
  for (size_t k = 0; k < sides.items.size(); ++k) {
    auto s = side(sides.items[k]);
    if (!s) return tl::unexpected(s.error());
    // A repeated side replaces the earlier one in its place, which keeps the keys unique: "1",
    // "2", "1" leaves two entries, with "1" first and holding the later content.
    auto same = std::find_if(out.sides.begin(), out.sides.end(), [&](const auto& e) { return e.first == sides.keys[k]; });
    if (same != out.sides.end()) {
      same->second = std::move(*s);
    } else {
      out.sides.emplace_back(sides.keys[k], std::move(*s));
    }
  }
  return out;
}

}  // namespace

tl::expected<Memory, ParseError> parse(std::string_view text) {
  TreeBuilder builder;
  // The last argument makes the parser strict: text after the value, other than white space, is an
  // error.
  const bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
  if (!ok || !builder.root) {
    return refuse(builder.error.empty() ? std::string("the text is not JSON") : builder.error);
  }
  // The Memory owns copies of its strings and numbers, so it stays valid when the builder and its
  // tree go.
  return memory_of(*builder.root);
}

}  // namespace memory
