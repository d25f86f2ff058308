// The LZO1X block decoder. The instruction stream is a small state machine (instruction, after a literal run,
// match, trailing literals), written with labels as the format is usually described. Every copy is checked first:
// input bytes against the input's end, output bytes against `expected`, match distances against the bytes
// already produced. Fast copies that write a few bytes past the current position stay inside the buffer's room.
#include "vfs/lzo.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <fmt/format.h>

namespace lzo {

std::string_view name(LzoError::Kind kind) {
  switch (kind) {
    case LzoError::Kind::InputOverrun: return "InputOverrun";
    case LzoError::Kind::OutputOverrun: return "OutputOverrun";
    case LzoError::Kind::LookBehindOverrun: return "LookBehindOverrun";
    case LzoError::Kind::ShortOutput: return "ShortOutput";
  }
  return "InputOverrun";
}

std::string LzoError::text() const {
  if (kind == Kind::ShortOutput) return fmt::format("LZO1X: ShortOutput {{ got: {}, expected: {} }}", got, expected);
  return fmt::format("LZO1X: {}", name(kind));
}

namespace {

constexpr size_t M2_MAX_OFFSET = 0x0800;  // distances of the 3-byte match right after a literal run start past it
constexpr size_t M4_BASE_OFFSET = 0x4000;

// The output window over the caller's vector: [begin, op) is what was decoded, [op, end) room already made (and
// zero-filled by the vector) for the next writes. Room is made in small steps, so its filling stays in the cache
// the decoder writes to next; long literal runs skip it and go straight into the vector. The caller checks every
// write against `limit` (the expected size) with `fits` first, so the window never passes it.
struct Window {
  static constexpr size_t ROOM_STEP = 0x4000;
  static constexpr size_t DIRECT_LITERALS = 64;  // literal runs at least this long skip the room

  std::vector<uint8_t>& buf;
  size_t base = 0;   // where this block's output starts in `buf`
  size_t limit = 0;  // the expected size
  uint8_t* begin = nullptr;
  uint8_t* op = nullptr;
  uint8_t* end = nullptr;

  size_t done() const { return static_cast<size_t>(op - begin); }
  size_t room() const { return static_cast<size_t>(end - op); }
  bool fits(size_t n) const { return n <= limit - done(); }

  // Points into `buf` again after it changed, `produced` bytes decoded and `size` bytes in use.
  void refresh(size_t produced, size_t size) {
    begin = buf.data() + base;
    op = begin + produced;
    end = begin + size;
  }

  // Makes room for `n` more bytes, which `fits`.
  void room_for(size_t n) {
    if (n > room()) [[unlikely]] grow(n);
  }

  [[gnu::noinline]] void grow(size_t n) {
    size_t produced = done();
    size_t size = produced + std::max(n, std::min(ROOM_STEP, limit - produced));
    buf.resize(base + size);
    refresh(produced, size);
  }

  // Appends `n` bytes, which `fits`, without filling room first.
  [[gnu::noinline]] void append(const uint8_t* from, size_t n) {
    size_t produced = done();
    buf.resize(base + produced);
    buf.insert(buf.end(), from, from + n);
    refresh(produced + n, produced + n);
  }
};

// Reads the extension of a length: 255 for every zero byte, then the first non-zero byte. None when the input
// ends first.
inline std::optional<size_t> read_extension(const uint8_t*& ip, const uint8_t* ip_end) {
  size_t add = 0;
  while (true) {
    if (ip == ip_end) return std::nullopt;
    uint8_t z = *ip++;
    if (z != 0) return add + z;
    add += 255;
  }
}

// Copies `n` literal bytes; the caller has checked that they fit and that the input holds them. Short runs take one
// 16-byte copy when both sides have that much left, the bytes past `n` being rewritten by what follows.
inline void copy_literals(Window& w, const uint8_t*& ip, const uint8_t* ip_end, size_t n) {
  if (n > w.room()) {
    if (n >= Window::DIRECT_LITERALS) {
      w.append(ip, n);
      ip += n;
      return;
    }
    w.grow(n);
  }
  if (n <= 16 && static_cast<size_t>(ip_end - ip) >= 16 && w.room() >= 16) {
    std::memcpy(w.op, ip, 16);
  } else {
    std::memcpy(w.op, ip, n);
  }
  w.op += n;
  ip += n;
}

// Copies a match of `n` bytes from `dist` back; the caller has checked the distance and that they fit.
// Overlapping matches repeat bytes, as the format requires.
inline void copy_match(Window& w, size_t dist, size_t n) {
  w.room_for(n);
  uint8_t* op = w.op;
  const uint8_t* m = op - dist;
  if (dist >= 16 && w.room() >= n + 15) {
    // Each 16-byte chunk reads only bytes already final, since the source stays at least 16 bytes behind.
    uint8_t* stop = op + n;
    do {
      std::memcpy(op, m, 16);
      op += 16;
      m += 16;
    } while (op < stop);
  } else if (dist >= 8 && w.room() >= n + 7) {
    uint8_t* stop = op + n;
    do {
      std::memcpy(op, m, 8);
      op += 8;
      m += 8;
    } while (op < stop);
  } else if (dist >= n) {
    std::memcpy(op, m, n);
  } else if (dist == 1) {
    std::memset(op, *m, n);
  } else {
    for (size_t i = 0; i < n; ++i) op[i] = m[i];
  }
  w.op += n;
}

}  // namespace

tl::expected<void, LzoError> decompress_append(std::span<const uint8_t> input, size_t expected,
                                               std::vector<uint8_t>& out) {
  if (expected == 0) return {};
  const size_t base = out.size();
  const size_t want = base + std::min({expected, MAX_RESERVED_BYTES, input.size() * MAX_EXPANSION});
  // Blocks appended one after another to one buffer: grow it at least twofold, or every block would move (copy)
  // all the bytes before it.
  if (want > out.capacity()) out.reserve(std::max(want, 2 * out.capacity()));
  Window w{.buf = out, .base = base, .limit = expected};
  w.refresh(0, 0);

  auto fail = [&](LzoError::Kind kind) {
    out.resize(base);
    return tl::unexpected(LzoError{.kind = kind});
  };
  constexpr auto INPUT = LzoError::Kind::InputOverrun;
  constexpr auto OUTPUT = LzoError::Kind::OutputOverrun;
  constexpr auto LOOK_BEHIND = LzoError::Kind::LookBehindOverrun;

  const uint8_t* ip = input.data();
  const uint8_t* const ip_end = ip + input.size();
  auto left = [&] { return static_cast<size_t>(ip_end - ip); };
  size_t t = 0;         // the instruction byte, then a run or match length
  size_t dist = 0;      // match distance
  size_t trailing = 0;  // literals after a match (0 to 3)

  if (ip == ip_end) return fail(INPUT);
  if (*ip > 17) {
    // A first byte above 17 starts with a literal run of (byte - 17).
    t = *ip++ - 17u;
    if (t < 4) {
      trailing = t;
      goto trailing_literals;
    }
    if (!w.fits(t)) return fail(OUTPUT);
    if (t > left()) return fail(INPUT);
    copy_literals(w, ip, ip_end, t);
    goto after_run;
  }

instruction:
  if (ip == ip_end) return fail(INPUT);
  t = *ip++;
  if (t >= 16) goto match;
  if (t == 0) {
    auto ext = read_extension(ip, ip_end);
    if (!ext) return fail(INPUT);
    t = 15 + *ext;
  }
  t += 3;
  if (!w.fits(t)) return fail(OUTPUT);
  if (t > left()) return fail(INPUT);
  copy_literals(w, ip, ip_end, t);

after_run:
  // Right after a literal run a byte below 16 is a 3-byte match from beyond M2_MAX_OFFSET.
  if (ip == ip_end) return fail(INPUT);
  t = *ip++;
  if (t >= 16) goto match;
  if (ip == ip_end) return fail(INPUT);
  dist = 1 + M2_MAX_OFFSET + (t >> 2) + (size_t{*ip++} << 2);
  trailing = t & 3;
  t = 3;
  goto copy;

match:
  if (t >= 64) {
    if (ip == ip_end) return fail(INPUT);
    dist = 1 + ((t >> 2) & 7) + (size_t{*ip++} << 3);
    trailing = t & 3;
    t = (t >> 5) + 1;
  } else if (t >= 32) {
    t &= 31;
    if (t == 0) {
      auto ext = read_extension(ip, ip_end);
      if (!ext) return fail(INPUT);
      t = 31 + *ext;
    }
    t += 2;
    if (left() < 2) return fail(INPUT);
    dist = 1 + (ip[0] >> 2) + (size_t{ip[1]} << 6);
    trailing = ip[0] & 3;
    ip += 2;
  } else if (t >= 16) {
    size_t high = (t & 8) << 11;
    t &= 7;
    if (t == 0) {
      auto ext = read_extension(ip, ip_end);
      if (!ext) return fail(INPUT);
      t = 7 + *ext;
    }
    t += 2;
    if (left() < 2) return fail(INPUT);
    dist = high + (ip[0] >> 2) + (size_t{ip[1]} << 6);
    trailing = ip[0] & 3;
    ip += 2;
    if (dist == 0) goto end_of_stream;
    dist += M4_BASE_OFFSET;
  } else {
    // Below 16 only right after trailing literals: a 2-byte match from close by.
    if (ip == ip_end) return fail(INPUT);
    dist = 1 + (t >> 2) + (size_t{*ip++} << 2);
    trailing = t & 3;
    t = 2;
  }

copy:
  if (dist > w.done()) return fail(LOOK_BEHIND);
  if (!w.fits(t)) return fail(OUTPUT);
  copy_match(w, dist, t);
  if (trailing == 0) goto instruction;

trailing_literals:
  if (!w.fits(trailing)) return fail(OUTPUT);
  if (trailing > left()) return fail(INPUT);
  copy_literals(w, ip, ip_end, trailing);
  if (ip == ip_end) return fail(INPUT);
  t = *ip++;
  goto match;

end_of_stream:
  if (w.done() != expected) {
    size_t got = w.done();
    out.resize(base);
    return tl::unexpected(LzoError{.kind = LzoError::Kind::ShortOutput, .got = got, .expected = expected});
  }
  out.resize(base + expected);
  return {};
}

tl::expected<std::vector<uint8_t>, LzoError> decompress(std::span<const uint8_t> input, size_t expected) {
  std::vector<uint8_t> out;
  auto done = decompress_append(input, expected, out);
  if (!done) return tl::unexpected(done.error());
  return out;
}

}  // namespace lzo
