// Generations of record index roots: a cheap fingerprint per root, polled a few roots at a
// time, so that a changed index is noticed and read again from the start.
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include <collab_types/keys.h>

#include "model/record_index_reader.h"
#include "model/xattr_read.h"

namespace files::model {
namespace {

namespace names = collab_types::attribute_names;

// SHA-256 over the bytes fed in, through OpenSSL's EVP interface. hex finalizes the context, so
// each Digest yields one result.
class Digest {
 public:
  Digest() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr);
  }
  void add(std::string_view bytes) { EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()); }
  // Feeds the low `bytes` bytes of value, most significant first. Example: add_be(0x0102, 2) feeds
  // 0x01 then 0x02.
  void add_be(std::uint64_t value, int bytes) {
    unsigned char out[8];
    for (int i = bytes - 1; i >= 0; --i) {
      out[i] = static_cast<unsigned char>(value & 0xff);
      value >>= 8;
    }
    EVP_DigestUpdate(ctx_.get(), out, static_cast<std::size_t>(bytes));
  }
  /// A length as 64-bit big-endian, then the bytes.
  void add_sized(std::string_view bytes) {
    add_be(bytes.size(), 8);
    add(bytes);
  }
  std::string hex() {
    collab_types::Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx_.get(), digest.data(), &size);
    return collab_types::digest_hex(digest);
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

// Feeds the root's own size and modification time, without following a link. When the root cannot
// be stat'ed, a distinct marker is fed instead.
void add_metadata(Digest& digest, const std::filesystem::path& root) {
  struct stat st {};
  int rc = 0;
  do {
    rc = ::lstat(root.c_str(), &st);
  } while (rc != 0 && errno == EINTR);
  // Each domain text ends in a backslash and a zero digit, not a NUL byte.
  if (rc != 0) {
    digest.add("missing\\0");
    return;
  }
  digest.add("metadata\\0");
  digest.add_be(static_cast<std::uint64_t>(st.st_size), 8);
  // A time before the epoch feeds no time bytes, so such a root is fingerprinted by its size
  // alone.
  if (st.st_mtim.tv_sec >= 0) {
    digest.add_be(static_cast<std::uint64_t>(st.st_mtim.tv_sec), 8);
    digest.add_be(static_cast<std::uint64_t>(st.st_mtim.tv_nsec), 4);
  }
}

}  // namespace

// Fingerprints a root. A readable v3 attribute alone decides the result. Otherwise the root's
// metadata and the v2 and v1 attributes feed it. Each v2 and v1 name goes in before its value, so
// an absent value and an empty one give different digests.
std::string root_generation(const std::filesystem::path& root) {
  Digest digest;
  digest.add("vask.files.record-index-root-generation.v2\\0");
  digest.add_sized(root.native());
  const std::string v3_name(names::kRecordIndexV3);
  if (auto v3 = read_attribute(root, v3_name.c_str(), kMaxAttributeBytes)) {
    digest.add("opaque-v3\\0");
    digest.add_sized(*v3);
    return digest.hex();
  }
  add_metadata(digest, root);
  // An absent attribute adds nothing after its name.
  for (auto name : {names::kRecordIndexV2, names::kRecordIndexV1}) {
    const std::string text(name);
    digest.add_sized(text);
    if (auto value = read_attribute(root, text.c_str(), kMaxAttributeBytes))
      digest.add_sized(*value);
  }
  return digest.hex();
}

// Fingerprints at most kRootsPerGenerationPoll roots per call, going on round-robin from
// rotation_. Example: 5 roots and 2 per poll cover roots 0-1, then 2-3, then 4-0. With no roots
// the loop never runs, so the modulo never divides by zero. A root seen for the first time only
// stores its generation.
bool RecordIndexReader::poll_generations() {
  generations_polled_ = true;
  bool changed = false;
  const std::size_t n = roots_.size();
  for (std::size_t k = 0; k < std::min(n, kRootsPerGenerationPoll); ++k) {
    const auto& root = roots_[rotation_];
    rotation_ = (rotation_ + 1) % n;
    auto now = root_generation(root);
    auto [it, first] = generations_.try_emplace(root, now);
    // it->second is overwritten in both cases, so the next poll compares against this reading.
    if (!first && it->second != now) changed = true;
    it->second = std::move(now);
  }
  status_ = "watching";
  // One changed root restarts discovery of every root, not only that one.
  if (changed) restart_discovery();
  return changed;
}

// Forgets every discovered root and queues all roots again, so each form is found anew.
// reset_pending_ marks the next batch poll returns as reset.
void RecordIndexReader::restart_discovery() {
  indexed_.clear();
  queue_.assign(roots_.begin(), roots_.end());
  position_ = 0;
  rotation_ = 0;
  reset_pending_ = true;
}

}  // namespace files::model
