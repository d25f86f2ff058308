// Sample contents from a SplitMix64 stream, so they repeat on every machine.
#include "gamemaker/samples.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace gamemaker {

namespace {

// Fills buffers from a small seeded generator whose state moves on with every draw, so a draw
// added or removed changes all the bytes that follow it. sample_text and sample_binary append
// whole records until the size is reached and then cut the surplus, so the last record may be
// partial. sample_noise copies the raw 64-bit draws.
struct SplitMix64 {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be zero.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

}  // namespace

base::Bytes sample_text(size_t size, uint64_t seed) {
  static constexpr std::array<std::string_view, 8> COMMANDS = {
      "ObjectTemplate.create", "ObjectTemplate.setNetworkableInfo", "ObjectTemplate.addTemplate",
      "ObjectTemplate.setPosition", "ObjectTemplate.geometry", "rem", "Object.create", "if v_arg1 =="};
  static constexpr std::array<std::string_view, 8> NAMES = {"Willys", "Sherman", "T34", "Bf109", "Spitfire",
                                                            "LCVP", "Flak38", "Kubelwagen"};
  SplitMix64 rng{seed};
  std::string text;
  text.reserve(size + 128);
  while (text.size() < size) {
    text += COMMANDS[rng.below(COMMANDS.size())];
    text += ' ';
    text += NAMES[rng.below(NAMES.size())];
    // One name in three gets a number, as in T34_17.
    if (rng.below(3) == 0) {
      text += '_';
      text += std::to_string(rng.below(40));
    }
    if (rng.below(2) == 0) {
      text += ' ' + std::to_string(rng.below(2000)) + "/" + std::to_string(rng.below(200)) + "." +
              std::to_string(rng.below(100)) + "/" + std::to_string(rng.below(2000));
    }
    text += "\r\n";
  }
  text.resize(size);
  return base::Bytes(text.begin(), text.end());
}

base::Bytes sample_binary(size_t size, uint64_t seed) {
  SplitMix64 rng{seed};
  base::Bytes out;
  out.reserve(size + 64);
  float x = 0;
  while (out.size() < size) {
    switch (rng.below(4)) {
      case 0: {  // a vertex: three floats that change a little
        for (int i = 0; i < 3; ++i) {
          // A step from -1.00 to 0.99. x lives outside the loop, so the walk carries on from one
          // vertex to the next.
          x += static_cast<float>(rng.below(200)) / 100.0f - 1.0f;
          uint8_t raw[4];
          std::memcpy(raw, &x, 4);
          out.insert(out.end(), raw, raw + 4);
        }
        break;
      }
      case 1: {  // small indices
        for (int i = 0; i < 6; ++i) {
          // Below 600 the high byte is 0, 1 or 2, which makes every second byte repetitive.
          uint16_t v = static_cast<uint16_t>(rng.below(600));
          out.push_back(static_cast<uint8_t>(v));
          out.push_back(static_cast<uint8_t>(v >> 8));
        }
        break;
      }
      case 2:  // a run of one byte
        out.insert(out.end(), 1 + rng.below(300), static_cast<uint8_t>(rng.below(4) == 0 ? rng.next() : 0));
        break;
      default: {  // a repeat of something recent, at a short or long distance
        // Too little to repeat yet; nothing is added and the loop draws again.
        if (out.size() < 16) break;
        // The distance is capped by the bytes already present, so from cannot fall before the
        // start.
        size_t dist = 1 + rng.below(static_cast<uint32_t>(std::min<size_t>(out.size(), rng.below(2) ? 64 : 60000)));
        size_t len = 3 + rng.below(60);
        size_t from = out.size() - dist;
        // Goes byte by byte because the source may overlap the new bytes: distance 2 and length 5
        // turn a trailing "ab" into "abababa".
        for (size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
        break;
      }
    }
  }
  out.resize(size);
  return out;
}

base::Bytes sample_noise(size_t size, uint64_t seed) {
  SplitMix64 rng{seed};
  base::Bytes out(size);
  for (size_t i = 0; i < size; i += 8) {
    uint64_t v = rng.next();
    // The last copy is shortened: size 10 takes 8 bytes, then 2.
    std::memcpy(out.data() + i, &v, std::min<size_t>(8, size - i));
  }
  return out;
}

}  // namespace gamemaker
