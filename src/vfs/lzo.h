// LZO1X decompression of one block, written for untrusted input: every input byte is checked against the input's
// end, every output byte against the size the caller expects, every match against the output produced so far.
// A block decodes to exactly the expected size or to an error; nothing is ever read or written out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace lzo {

// Room reserved up front for one block; the output grows past it only as the input really produces bytes.
inline constexpr size_t MAX_RESERVED_BYTES = 0x1000000;  // 16 MiB

// No block decodes to this many bytes per input byte (the longest match, 255 bytes for each zero byte of its
// length, stays below it), so a short block never needs more room up front than this times its length.
inline constexpr size_t MAX_EXPANSION = 256;

struct LzoError {
  enum class Kind : uint8_t { InputOverrun, OutputOverrun, LookBehindOverrun, ShortOutput };
  Kind kind = Kind::InputOverrun;
  uint64_t got = 0;       // ShortOutput: bytes produced before the end marker
  uint64_t expected = 0;  // ShortOutput: bytes the caller asked for

  // "LZO1X: InputOverrun", ..., "LZO1X: ShortOutput { got: 10, expected: 20 }".
  std::string text() const;
};

std::string_view name(LzoError::Kind kind);

// Decodes one block into exactly `expected` bytes. With `expected` 0 the input is not looked at.
tl::expected<std::vector<uint8_t>, LzoError> decompress(std::span<const uint8_t> input, size_t expected);

// The same, appending the `expected` bytes to `out`; on an error `out` keeps its old contents. Lets several
// blocks decode straight into one buffer.
tl::expected<void, LzoError> decompress_append(std::span<const uint8_t> input, size_t expected,
                                               std::vector<uint8_t>& out);

}  // namespace lzo
