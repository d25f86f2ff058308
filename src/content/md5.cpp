// MD5 through OpenSSL's EVP interface; files are read through one 1 MiB buffer
// with the C library's streams.
#include "content/md5.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <openssl/evp.h>

namespace fingerprint {

struct Md5::State {
  EVP_MD_CTX* ctx = nullptr;
};

Md5::Md5() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx, EVP_md5(), nullptr) != 1) std::abort();
}

Md5::~Md5() { EVP_MD_CTX_free(state_->ctx); }

void Md5::update(std::span<const uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

Digest Md5::finish() {
  Digest out{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(state_->ctx, out.data(), &len);
  return out;
}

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
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return tl::unexpected(base::os_error(errno));
  std::vector<uint8_t> buffer(READ_PIECE_BYTES);
  Md5 md5;
  for (;;) {
    size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    if (n > 0) md5.update(std::span<const uint8_t>(buffer.data(), n));
    if (n < buffer.size()) break;
  }
  if (std::ferror(file)) {
    int err = errno;
    std::fclose(file);
    return tl::unexpected(base::os_error(err != 0 ? err : EIO));
  }
  std::fclose(file);
  return md5.finish();
}

}  // namespace fingerprint
