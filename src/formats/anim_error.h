// The one error type of the skeleton and animation readers. Each failure names the position or the numbers that
// show what was wrong, in the words the game's tools use for these files.
#pragma once

#include <cstdint>
#include <string>

#include <tl/expected.hpp>

namespace anim {

struct Error {
  enum class Kind : uint8_t {
    Truncated,      // the file ends inside a field: pos, need
    SkeVersion,     // a skeleton file of another version: value
    BafVersion,     // an animation file of another version: value
    ChannelWords,   // a bone's seven word counts do not add up to its header: value = sum, other = header
    BytesLeft       // bytes after the last bone: value = how many
  };
  Kind kind = Kind::Truncated;
  uint64_t pos = 0;    // Truncated: where the failed read began
  uint64_t need = 0;   // Truncated: bytes the read needed
  uint64_t value = 0;
  uint64_t other = 0;

  // "truncated at {pos} (+{need})", "ske version {}", "baf version {}", "bone channels {} words, header {}",
  // "{} bytes left".
  std::string text() const;
};

template <class T>
using Result = tl::expected<T, Error>;

}  // namespace anim
