// Builds the JSON tree through the SAX interface: each value is appended to the container on top of a stack;
// a key already present in the object being built stops the parse.
#include "content/json_tree_internal.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace content::json {

namespace {

class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return add(Node{Null{}}); }
  bool boolean(bool v) override { return add(Node{v}); }
  bool number_integer(number_integer_t v) override {
    if (v >= 0) return add(Node{static_cast<uint64_t>(v)});
    return add(Node{Signed{v}});
  }
  bool number_unsigned(number_unsigned_t v) override { return add(Node{static_cast<uint64_t>(v)}); }
  bool number_float(number_float_t v, const string_t&) override { return add(Node{static_cast<double>(v)}); }
  bool string(string_t& v) override { return add(Node{std::move(v)}); }
  bool binary(binary_t&) override { return fail("binary values are not JSON text"); }

  bool start_object(std::size_t) override { return open(Node{Object{}}); }
  bool key(string_t& k) override {
    const Object& obj = std::get<Object>(stack_.back().value);
    for (const std::string& name : obj.keys) {
      if (name == k) return fail(fmt::format("duplicate field {}", k));
    }
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Node{Array{}}); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    if (error_.empty()) error_ = fmt::format("at byte {}: {}", position, e.what());
    return false;
  }

  tl::expected<Node, std::string> result() {
    if (!error_.empty()) return tl::unexpected(error_);
    if (!root_) return tl::unexpected(std::string("no value"));
    return std::move(*root_);
  }

 private:
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  bool add(Node node) {
    if (stack_.empty()) {
      root_ = std::move(node);
      return true;
    }
    Node& top = stack_.back();
    if (Array* a = std::get_if<Array>(&top.value)) {
      a->push_back(std::move(node));
    } else {
      Object& obj = std::get<Object>(top.value);
      obj.keys.push_back(std::move(pending_key_));
      obj.values.push_back(std::move(node));
    }
    return true;
  }

  bool open(Node node) {
    if (stack_.size() >= MAX_DEPTH) return fail(fmt::format("nested deeper than {}", MAX_DEPTH));
    keys_.push_back(std::move(pending_key_));
    stack_.push_back(std::move(node));
    return true;
  }

  bool close() {
    Node done = std::move(stack_.back());
    stack_.pop_back();
    pending_key_ = std::move(keys_.back());
    keys_.pop_back();
    return add(std::move(done));
  }

  std::vector<Node> stack_;         // the containers being built, innermost last
  std::vector<std::string> keys_;   // the key under which each open container goes into its parent
  std::string pending_key_;
  std::optional<Node> root_;
  std::string error_;
};

}  // namespace

tl::expected<Node, std::string> parse(std::string_view text) {
  Builder builder;
  nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
  return builder.result();
}

std::string_view type_name(const Node& node) {
  struct Name {
    std::string_view operator()(const Null&) const { return "null"; }
    std::string_view operator()(bool) const { return "true/false"; }
    std::string_view operator()(uint64_t) const { return "whole number"; }
    std::string_view operator()(const Signed&) const { return "negative number"; }
    std::string_view operator()(double) const { return "fractional number"; }
    std::string_view operator()(const std::string&) const { return "string"; }
    std::string_view operator()(const Array&) const { return "array"; }
    std::string_view operator()(const Object&) const { return "object"; }
  };
  return std::visit(Name{}, node.value);
}

}  // namespace content::json
