// Text helpers for names that come from the game's data: UTF-8 decoding and encoding, Latin-1 and lossy UTF-8
// decoding, full Unicode lower-casing (with its one multi-character mapping and the final sigma), ASCII case rules.
// All texts inside the system are UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

// Appends the UTF-8 form of `cp` (a scalar value; anything else becomes U+FFFD).
void append_utf8(std::string& out, char32_t cp);

// Decodes one scalar value at `pos` and advances `pos`. An ill-formed sequence yields U+FFFD and advances past
// its maximal prefix, as the Unicode standard recommends (so lossy decoding replaces each bad subpart once).
char32_t next_utf8(std::string_view text, size_t& pos);

// Every byte becomes the character with the same code (0x00 to 0xFF).
std::string latin1_to_utf8(std::span<const uint8_t> bytes);
std::string latin1_to_utf8(std::string_view bytes);

// UTF-8 with every ill-formed subpart replaced by U+FFFD.
std::string utf8_lossy(std::span<const uint8_t> bytes);
bool is_valid_utf8(std::string_view text);

// Full Unicode lower-casing of a UTF-8 text.
std::string to_lower(std::string_view text);

// The lower-case mapping of one code point when it is a single code point (U+0130 gives 'i' here; to_lower
// gives its full two-code-point form).
char32_t to_lower_simple(char32_t cp);

std::string ascii_lower(std::string_view text);

// `text` ASCII-lower-cased for a lookup, without allocating for names of ordinary length: `view()` is `text` itself
// when it has no capital letter, else a copy kept on the stack (on the heap only past 128 bytes). The view lives as
// long as this object and `text`.
class AsciiLowered {
 public:
  explicit AsciiLowered(std::string_view text);
  AsciiLowered(const AsciiLowered&) = delete;
  AsciiLowered& operator=(const AsciiLowered&) = delete;
  std::string_view view() const { return view_; }

 private:
  static constexpr size_t ROOM = 128;
  std::array<char, ROOM> room_;
  std::string spill_;
  std::string_view view_;
};
bool ascii_iequals(std::string_view a, std::string_view b);
bool ascii_istarts_with(std::string_view text, std::string_view prefix);
bool ascii_iends_with(std::string_view text, std::string_view suffix);

}  // namespace base
