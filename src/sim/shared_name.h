// A template or object name made once, when the thing that carries it is made, and shared by every record that
// names it afterwards: a contact, a hit. Copying one only counts a reference, so a tick that fills its logs with
// long names ("Willys_Wheel_Front_Left") allocates nothing. The text never changes once made.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace sim {

class SharedName {
 public:
  SharedName() = default;
  // Makes the shared text: one allocation for a long name, done where the carrier is made.
  SharedName(std::string_view text) : text_(text.empty() ? nullptr : std::make_shared<const std::string>(text)) {}
  SharedName(const std::string& text) : SharedName(std::string_view(text)) {}
  SharedName(const char* text) : SharedName(std::string_view(text)) {}

  const std::string& str() const { return text_ ? *text_ : empty_text(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return !text_; }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }

  friend bool operator==(const SharedName& a, const SharedName& b) {
    return a.text_ == b.text_ || a.str() == b.str();
  }
  friend bool operator==(const SharedName& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const SharedName& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const SharedName& a, const char* b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const SharedName& name) { return out << name.str(); }

 private:
  static const std::string& empty_text() {
    static const std::string none;
    return none;
  }
  std::shared_ptr<const std::string> text_;
};

}  // namespace sim

template <>
struct fmt::formatter<sim::SharedName> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const sim::SharedName& name, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(std::string_view(name.str()), ctx);
  }
};
