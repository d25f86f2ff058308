// Text rules of the interpreter: keywords, object.method words, escaped words for messages, and the candidate
// paths of run and include. Pure functions over UTF-8 texts made from the scripts' Latin-1 bytes.
#include "con-lang/interpreter_internal.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace con::internal {

// A word outside the table gives None, which is no error: step() then goes on to treat the
// statement as a command.
Keyword keyword_of(std::string_view word) {
  // Keywords are 2 to 8 letters; a length test first keeps ordinary commands at one comparison.
  if (word.size() < 2 || word.size() > 8) return Keyword::None;
  // A new keyword needs an entry here, an enumerator and a case in name(); one longer than 8
  // letters also needs the length test above widened, or it would never be found.
  static constexpr std::pair<std::string_view, Keyword> KEYWORDS[] = {
      {"if", Keyword::If},         {"elseif", Keyword::ElseIf},   {"else", Keyword::Else},
      {"endif", Keyword::EndIf},   {"rem", Keyword::Rem},         {"beginrem", Keyword::BeginRem},
      {"endrem", Keyword::EndRem}, {"while", Keyword::While},     {"endwhile", Keyword::EndWhile},
      {"return", Keyword::Return}, {"var", Keyword::Var},         {"const", Keyword::Const},
      {"run", Keyword::Run},       {"include", Keyword::Include}, {"echo", Keyword::Echo},
  };
  for (const auto& [text, keyword] : KEYWORDS) {
    if (base::ascii_iequals(word, text)) return keyword;
  }
  return Keyword::None;
}

// The views point at string literals, so callers may keep them for any length of time.
std::string_view name(Keyword keyword) {
  switch (keyword) {
    case Keyword::None: return "";
    case Keyword::If: return "if";
    case Keyword::ElseIf: return "elseif";
    case Keyword::Else: return "else";
    case Keyword::EndIf: return "endif";
    case Keyword::Rem: return "rem";
    case Keyword::BeginRem: return "beginrem";
    case Keyword::EndRem: return "endrem";
    case Keyword::While: return "while";
    case Keyword::EndWhile: return "endwhile";
    case Keyword::Return: return "return";
    case Keyword::Var: return "var";
    case Keyword::Const: return "const";
    case Keyword::Run: return "run";
    case Keyword::Include: return "include";
    case Keyword::Echo: return "echo";
  }
  return "";
}

namespace {

// Takes a decoded character, not a byte: in UTF-8, U+00C0 is the bytes C3 80, and a bytewise test
// would take the 80 for a control character.
bool is_control(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

bool has_control_char(std::string_view word) {
  size_t pos = 0;
  while (pos < word.size()) {
    if (is_control(base::next_utf8(word, pos))) return true;
  }
  return false;
}

std::string escape_word(std::string_view word) {
  std::string out;
  out.reserve(word.size() + 8);
  size_t pos = 0;
  while (pos < word.size()) {
    // next_utf8 moves `pos` past the character, so the start is kept to copy its original bytes
    // below.
    size_t start = pos;
    char32_t cp = base::next_utf8(word, pos);
    // Each `continue` goes to the next character of the while loop, skipping the general test
    // after the switch.
    switch (cp) {
      case '\\': out += "\\\\"; continue;
      case '\'': out += "\\'"; continue;
      case '"': out += "\\\""; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (is_control(cp) || cp == 0xA0 || cp == 0xAD) {
      out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(cp));
    } else {
      out.append(word.substr(start, pos - start));
    }
  }
  return out;
}

std::string join_words(std::span<const std::string> words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) out.push_back(' ');
    out += words[i];
  }
  return out;
}

std::optional<CommandWord> split_command_word(std::string_view word, Keyword keyword) {
  size_t dot = word.find('.');
  // Later dots stay in the method: "A.b.C" gives object "a" and method "b.c".
  if (dot != std::string_view::npos && dot != 0 && dot + 1 != word.size()) {
    return CommandWord{.object = base::ascii_lower(word.substr(0, dot)),
                       .method = base::ascii_lower(word.substr(dot + 1))};
  }
  // "echo.x" has a dot and was split above like any other command.
  if (dot == std::string_view::npos && keyword == Keyword::Echo) return CommandWord{.object = {}, .method = "echo"};
  return std::nullopt;
}

std::string_view folder_of(std::string_view file) {
  // Repeated calls climb from "a/b/c.con" to "a/b", "a" and then empty, which ends
  // for_each_search_path. The result views into `file`, which must outlive it.
  size_t slash = file.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : file.substr(0, slash);
}

std::vector<std::string> candidate_names(std::string_view target) {
  std::string name(target);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (base::ascii_iends_with(name, ".con") || base::ascii_iends_with(name, ".inc")) return {name};
  // The order decides which script wins: "sub\x" tries "sub/x.con" before "sub/x".
  return {name + ".con", name};
}

}  // namespace con::internal
