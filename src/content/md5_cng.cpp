// MD5 through the Windows Cryptography API: Next Generation (BCrypt), where libcrypto is not available. The
// algorithm provider is opened once per digest; a system without MD5 in its CNG cannot verify, and stops.
#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "content/md5.h"

namespace fingerprint {

namespace {

[[noreturn]] void cng_failed(const char* step, NTSTATUS status) {
  std::fprintf(stderr, "corvalisk-content: the system's MD5 failed at %s (status 0x%08lx)\n", step,
               static_cast<unsigned long>(status));
  std::abort();
}

}  // namespace

struct Md5::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Md5::Md5() : state_(std::make_unique<State>()) {
  NTSTATUS status = BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0);
  if (!BCRYPT_SUCCESS(status)) cng_failed("BCryptOpenAlgorithmProvider", status);
  status = BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0);
  if (!BCRYPT_SUCCESS(status)) cng_failed("BCryptCreateHash", status);
}

Md5::~Md5() {
  if (state_->hash) BCryptDestroyHash(state_->hash);
  if (state_->algorithm) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Md5::update(std::span<const uint8_t> bytes) {
  // BCryptHashData takes at most 4 GiB - 1 at a time.
  constexpr size_t MAX_PIECE = std::numeric_limits<ULONG>::max();
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), MAX_PIECE);
    NTSTATUS status = BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(n), 0);
    if (!BCRYPT_SUCCESS(status)) cng_failed("BCryptHashData", status);
    bytes = bytes.subspan(n);
  }
}

Digest Md5::finish() {
  Digest out{};
  NTSTATUS status = BCryptFinishHash(state_->hash, out.data(), static_cast<ULONG>(out.size()), 0);
  if (!BCRYPT_SUCCESS(status)) cng_failed("BCryptFinishHash", status);
  return out;
}

}  // namespace fingerprint
