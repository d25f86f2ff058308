// The digest helpers over `Md5` (md5_openssl.cpp with libcrypto, md5_cng.cpp with the Windows CNG): hexadecimal
// text, the digest of bytes, and the digest of a file read through one 1 MiB buffer with positioned reads.
#include "content/md5.h"

#include <algorithm>

#include "base/platform.h"

namespace fingerprint {

std::string hex(const Digest& digest) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (uint8_t b : digest) {
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

Digest md5_of(std::span<const uint8_t> bytes) {
  Md5 md5;
  md5.update(bytes);
  return md5.finish();
}

base::IoResult<Digest> md5_file(const std::filesystem::path& path) {
  auto file = base::RegularFile::open(path);
  if (!file) return tl::unexpected(std::move(file.error()));
  Md5 md5;
  // Read until a read gives nothing, so a file that grew since it was opened is digested whole.
  for (uint64_t at = 0;;) {
    auto piece = file->read_up_to(at, READ_PIECE_BYTES);
    if (!piece) return tl::unexpected(std::move(piece.error()));
    if (piece->empty()) break;
    md5.update(*piece);
    at += piece->size();
  }
  return md5.finish();
}

}  // namespace fingerprint
