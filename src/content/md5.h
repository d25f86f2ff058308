// MD5 digests (RFC 1321) through OpenSSL's libcrypto, or the Windows CNG where libcrypto is missing, fed piece by
// piece, and the digest of a whole file read in 1 MiB pieces, so no file is ever held whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "base/error.h"

namespace fingerprint {

using Digest = std::array<uint8_t, 16>;

inline constexpr size_t READ_PIECE_BYTES = 1u << 20;

class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void update(std::span<const uint8_t> bytes);
  Digest finish();  // once

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Two lower-case hexadecimal digits per byte, in byte order.
std::string hex(const Digest& digest);

Digest md5_of(std::span<const uint8_t> bytes);

// The digest of a whole file; an error when it cannot be opened or read.
base::IoResult<Digest> md5_file(const std::filesystem::path& path);

}  // namespace fingerprint
