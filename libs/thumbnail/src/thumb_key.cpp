/*
 * Derives thumbnail cache keys as SHA-256 digests, through OpenSSL EVP, over length-prefixed
 * parts. One kind of key is built from a content hash and an edge, the other from the path bytes,
 * modification time, size and edge. Each kind starts with its own domain string, so the two kinds
 * never hash the same bytes. The digest is also exposed as hex and reduced to a std::size_t for
 * hash tables.
 */
#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "sys/hex.h"
#include "thumbnail/cache.h"

namespace thumbnail::cache {

namespace {

/// SHA-256 over the parts, each prefixed with its length so that no two different sequences of
/// parts hash the same bytes.
class KeyHasher {
 public:
  explicit KeyHasher(std::string_view domain) : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr);
    // The domain is hashed first, as a length-prefixed part of its own.
    add(domain.data(), domain.size());
  }
  KeyHasher& add(const void* data, std::size_t size) {
    // The length is hashed as 8 bytes in the machine's byte order.
    const std::uint64_t length = size;
    EVP_DigestUpdate(ctx_.get(), &length, sizeof length);
    EVP_DigestUpdate(ctx_.get(), data, size);
    return *this;
  }
  template <typename T>
  KeyHasher& add_value(T value) {
    // Hashes the raw bytes of the value, so its width counts. That is why the edge is cast to
    // int32 before it is added.
    return add(&value, sizeof value);
  }
  ThumbKey::Digest finish() {
    ThumbKey::Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx_.get(), digest.data(), &size);
    return digest;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

}  // namespace

ThumbKey ThumbKey::of_content_hash(std::span<const std::uint8_t, 32> content_hash, int edge) {
  KeyHasher hasher("files.thumbnail.content.v1");
  hasher.add(content_hash.data(), content_hash.size()).add_value(static_cast<std::int32_t>(edge));
  return ThumbKey(hasher.finish(), edge);
}

ThumbKey ThumbKey::of_path_meta(const std::filesystem::path& path, std::int64_t mtime_ms,
                                std::uint64_t size, int edge) {
  KeyHasher hasher("files.thumbnail.path.v1");
  // The native path bytes are hashed as they are, so two spellings of the same file, such as
  // "/a/b" and "/a//b", give different keys.
  const std::string& bytes = path.native();
  hasher.add(bytes.data(), bytes.size())
      .add_value(mtime_ms)
      .add_value(size)
      .add_value(static_cast<std::int32_t>(edge));
  return ThumbKey(hasher.finish(), edge);
}

std::string ThumbKey::hex() const {
  return sys::to_hex(digest_);
}

std::size_t ThumbKeyHash::operator()(const ThumbKey& key) const {
  std::size_t h = 0;
  // Uses the first sizeof(std::size_t) bytes of the digest, which are already spread evenly by
  // SHA-256.
  std::memcpy(&h, key.digest().data(), sizeof h);
  return h;
}

}  // namespace thumbnail::cache
