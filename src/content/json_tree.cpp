// Builds the JSON tree through the SAX interface: each value is made in place at the end of the innermost open
// container; a key already present in the object being built stops the parse.
#include "content/json_tree_internal.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace content::json {

namespace {

class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return slot() != nullptr; }
  bool boolean(bool v) override { return set(v); }
  bool number_integer(number_integer_t v) override {
    if (v >= 0) return set(static_cast<uint64_t>(v));
    return set(Signed{v});
  }
  bool number_unsigned(number_unsigned_t v) override { return set(static_cast<uint64_t>(v)); }
  bool number_float(number_float_t v, const string_t&) override { return set(static_cast<double>(v)); }
  bool string(string_t& v) override { return set(std::move(v)); }
  bool binary(binary_t&) override { return fail("binary values are not JSON text"); }

  bool start_object(std::size_t) override { return open(Object{}); }
  bool key(string_t& k) override {
    const Object& obj = std::get<Object>(open_.back()->value);
    for (const std::string& name : obj.keys) {
      if (name == k) return fail(fmt::format("duplicate field {}", k));
    }
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Array{}); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    if (error_.empty()) error_ = fmt::format("at byte {}: {}", position, e.what());
    return false;
  }

  tl::expected<Node, std::string> result() {
    if (!error_.empty()) return tl::unexpected(error_);
    if (!has_root_) return tl::unexpected(std::string("no value"));
    return std::move(root_);
  }

 private:
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // A new null node where the next value goes: the root, the end of the open array, or the open object's member
  // under the pending key. Values are built in place, so nothing is moved between containers.
  Node* slot() {
    if (open_.empty()) {
      has_root_ = true;
      return &root_;
    }
    Node& top = *open_.back();
    if (Array* a = std::get_if<Array>(&top.value)) return &a->emplace_back();
    Object& obj = std::get<Object>(top.value);
    obj.keys.push_back(std::move(pending_key_));
    return &obj.values.emplace_back();
  }

  template <class T>
  bool set(T&& v) {
    slot()->value = std::forward<T>(v);
    return true;
  }

  template <class T>
  bool open(T container) {
    if (open_.size() >= MAX_DEPTH) return fail(fmt::format("nested deeper than {}", MAX_DEPTH));
    Node* node = slot();
    node->value = std::move(container);
    open_.push_back(node);
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  // The containers being filled, innermost last. Only the innermost one grows, so the addresses of the outer
  // ones, each held in its parent's list, stay valid while it is open.
  std::vector<Node*> open_;
  std::string pending_key_;
  Node root_;
  bool has_root_ = false;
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
