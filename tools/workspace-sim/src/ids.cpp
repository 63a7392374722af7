/*
 * SHA-256 helpers over OpenSSL's EVP interface, a UUID derived deterministically from a string,
 * and the wall clock in milliseconds.
 */
#include "ids.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include "sys/uuid.h"

namespace workspace_sim {
namespace {

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

// Takes the first 16 digest bytes, as many as UuidBytes holds, and sets the version-4 bits, so the
// same seed always gives the same UUID.
Uuid derived_uuid(std::string_view seed) {
  Digest digest = sha256(seed);
  sys::UuidBytes bytes{};
  std::copy_n(digest.begin(), bytes.size(), bytes.begin());
  return Uuid{sys::as_version4(bytes)};
}

Digest sha256(std::span<const std::uint8_t> bytes) {
  Digest out{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_sha256(), nullptr);
  return out;
}

Digest sha256(std::string_view bytes) {
  return sha256(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<Digest> sha256_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  // Hashed in 64 KiB chunks; the last short read still counts because gcount is positive at end of
  // file.
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(in.gcount()));
  }
  // End of file stops the loop without setting bad, so only a real read error returns empty.
  if (in.bad()) return std::nullopt;
  Digest out{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), out.data(), &size);
  return out;
}

std::uint64_t system_now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before the epoch gives 0.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace workspace_sim
