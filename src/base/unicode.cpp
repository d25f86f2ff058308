// UTF-8 coding and Unicode lower-casing. ASCII takes a fast path; everything else looks up the generated tables.
#include "base/unicode.h"

#include <algorithm>
#include <vector>

#include "base/unicode_internal.h"

namespace base {

namespace {

// Decodes and encodes UTF-8 and lower-cases text, either by full Unicode rules or for ASCII
// letters alone. Readers loop over next_utf8, which moves the position on by at least one byte at
// each call, so they end on malformed input too. to_lower takes the ASCII route when it can;
// otherwise it gathers code points, picks the form of each capital sigma from its neighbours and
// encodes the results with append_utf8. The table lookups are binary searches, so ranges must be
// sorted and must not overlap, and the lower-case pairs must be sorted by `from`.
bool in_ranges(const unicode_table::Range* ranges, size_t count, char32_t cp) {
  const unicode_table::Range* end = ranges + count;
  auto it = std::upper_bound(ranges, end, cp, [](char32_t c, const unicode_table::Range& r) { return c < r.first; });
  if (it == ranges) return false;
  --it;
  return cp <= it->last;
}

bool is_cased(char32_t cp) { return in_ranges(unicode_table::CASED, unicode_table::CASED_COUNT, cp); }
bool is_case_ignorable(char32_t cp) {
  return in_ranges(unicode_table::CASE_IGNORABLE, unicode_table::CASE_IGNORABLE_COUNT, cp);
}

// Final sigma: a capital sigma preceded by a cased letter and not followed by one (case-ignorable characters
// skipped on both sides) lower-cases to the final form.
bool is_final_sigma(const std::vector<char32_t>& cps, size_t i) {
  bool before = false;
  for (size_t j = i; j-- > 0;) {
    if (is_case_ignorable(cps[j])) continue;
    // The nearest character that is not case-ignorable decides alone, so the search stops whether
    // or not it is cased.
    before = is_cased(cps[j]);
    break;
  }
  if (!before) return false;
  for (size_t j = i + 1; j < cps.size(); ++j) {
    if (is_case_ignorable(cps[j])) continue;
    return !is_cased(cps[j]);
  }
  // Reaching the end of the text counts as not being followed by a cased letter.
  return true;
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHAR;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t next_utf8(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // `pos` must be inside the text; this read has no check of its own.
  uint8_t b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t len = 0;
  char32_t cp = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F;
    // After E0 a lower second byte would be an overlong form, and after ED a higher one would
    // encode a surrogate.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07;
    // A second byte below 90 after F0 would be overlong; one above 8F after F4 would pass
    // U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++pos;
    return REPLACEMENT_CHAR;
  }
  size_t i = 1;
  for (; i < len; ++i) {
    if (pos + i >= text.size()) break;
    uint8_t b = byte(pos + i);
    uint8_t min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) break;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The byte that broke the sequence is not consumed: E2 82 41 gives U+FFFD, moves on by 2 and
  // leaves 41 to decode as 'A'.
  pos += i;
  return i == len ? cp : REPLACEMENT_CHAR;
}

std::string latin1_to_utf8(std::span<const uint8_t> bytes) {
  std::string out;
  // Only a first guess: bytes from 0x80 up take two bytes each.
  out.reserve(bytes.size());
  for (uint8_t b : bytes) append_utf8(out, b);
  return out;
}

std::string latin1_to_utf8(std::string_view bytes) {
  return latin1_to_utf8(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string utf8_lossy(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) append_utf8(out, next_utf8(text, pos));
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    char32_t cp = next_utf8(text, pos);
    // A genuine U+FFFD is three bytes long; a replacement for a bad subpart never is one of them.
    if (cp == REPLACEMENT_CHAR && !(pos - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

char32_t to_lower_simple(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  const auto* end = unicode_table::LOWER + unicode_table::LOWER_COUNT;
  auto it = std::lower_bound(unicode_table::LOWER, end, cp,
                             [](const unicode_table::LowerPair& p, char32_t c) { return p.from < c; });
  // lower_bound stops at the first entry not below `cp`, so equality must be tested; an unmapped
  // character returns unchanged.
  return (it != end && it->from == cp) ? it->to : cp;
}

std::string to_lower(std::string_view text) {
  bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (ascii) return ascii_lower(text);
  // The sigma rule looks both ways, so all code points are decoded before any is written.
  std::vector<char32_t> cps;
  for (size_t pos = 0; pos < text.size();) cps.push_back(next_utf8(text, pos));
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t cp = cps[i];
    if (cp == 0x130) {  // capital I with dot above: i followed by a combining dot above
      append_utf8(out, 'i');
      append_utf8(out, 0x307);
    } else if (cp == 0x3A3) {
      append_utf8(out, is_final_sigma(cps, i) ? 0x3C2 : 0x3C3);
    } else {
      append_utf8(out, to_lower_simple(cp));
    }
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte sequences are 0x80 or above and never match, so other characters stay
    // intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

AsciiLowered::AsciiLowered(std::string_view text) : view_(text) {
  size_t first = 0;
  while (first < text.size() && !(text[first] >= 'A' && text[first] <= 'Z')) ++first;
  if (first == text.size()) return;
  if (text.size() > ROOM) {
    spill_ = ascii_lower(text);
    // The view now points into this object, so a member-by-member copy would refer to the old one;
    // copying is deleted.
    view_ = spill_;
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    room_[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  view_ = std::string_view(room_.data(), text.size());
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool ascii_istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_iequals(text.substr(0, prefix.size()), prefix);
}

bool ascii_iends_with(std::string_view text, std::string_view suffix) {
  // The size test comes first, or the subtraction would wrap around.
  return text.size() >= suffix.size() && ascii_iequals(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace base
