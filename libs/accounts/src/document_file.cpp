#include "document_file.h"

#include "sys/atomic_file.h"
#include "sys/fd_io.h"
#include "sys/system_error.h"

namespace accounts::detail {
namespace {

std::string error_text(const std::filesystem::path& file, const sys::Error& error) {
  // The system's text for the error number wins when there is one; otherwise the library's own
  // detail.
  if (error.os_error != 0) return file.string() + ": " + sys::system_error_text(error.os_error);
  return file.string() + ": " + error.detail;
}

}  // namespace

std::expected<void, std::string> write_document(const std::filesystem::path& file,
                                                std::string_view content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // A failure to make the folder is reported against the folder, not the file.
  if (ec) return std::unexpected(file.parent_path().string() + ": " + ec.message());
  auto written = sys::write_file_atomically(file, content);
  if (!written) return std::unexpected(error_text(file, written.error()));
  return {};
}

std::expected<std::optional<std::string>, std::string> read_document(
    const std::filesystem::path& file, std::uintmax_t max_bytes) {
  auto bytes = sys::read_file(file, max_bytes);
  if (bytes) return std::optional<std::string>(std::move(*bytes));
  // Not found maps to nullopt, so callers see a missing file as no document.
  if (bytes.error().code == sys::ErrorCode::NotFound) return std::optional<std::string>{};
  if (bytes.error().code == sys::ErrorCode::TooLarge) {
    return std::unexpected(file.string() + ": larger than " + std::to_string(max_bytes) + " bytes");
  }
  return std::unexpected(error_text(file, bytes.error()));
}

}  // namespace accounts::detail
