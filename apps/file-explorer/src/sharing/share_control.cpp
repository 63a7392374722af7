#include "sharing/share_control.h"

#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "collab_types/attribute_names.h"
#include "fileops/item_name.h"
#include "sys/system_error.h"
#include "sys/utf8.h"

namespace files::sharing {
namespace {

constexpr std::size_t kMaxControlBytes = 4096;

}  // namespace

std::optional<std::filesystem::path> read_share_control(
    std::span<const std::filesystem::path> roots, const std::filesystem::path& item) {
  const auto root = std::find_if(roots.begin(), roots.end(), [&](const std::filesystem::path& r) {
    return fileops::is_same_or_inside(item, r);
  });
  if (root == roots.end()) return std::nullopt;
  // One byte more than the bound tells a value that is too long from one that just fits.
  std::array<char, kMaxControlBytes + 1> value{};
  const std::string name(collab_types::attribute_names::kShareControl);
  const ssize_t n = sys::retry_eintr(
      [&] { return ::lgetxattr(root->c_str(), name.c_str(), value.data(), value.size()); });
  if (n <= 0 || static_cast<std::size_t>(n) > kMaxControlBytes) return std::nullopt;
  const std::string_view text(value.data(), static_cast<std::size_t>(n));
  // A path never holds a NUL byte: such a value would name another socket than it says.
  if (!sys::is_valid_utf8(text) || !text.starts_with('/') ||
      text.find('\0') != std::string_view::npos)
    return std::nullopt;
  return std::filesystem::path(text);
}

}  // namespace files::sharing
