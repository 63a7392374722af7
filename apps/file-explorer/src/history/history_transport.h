#pragma once

#include <collab_types/history_query.h>
#include <collab_types/history_records.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sys/unique_fd.h"

/// The history transport: how the history view reads a file's versions and carries out a
/// checked restore. It speaks to the workspace filesystem through extended attributes on an
/// open descriptor of the file, and turns every system error, size overrun and malformed answer
/// into a read error kind or a checked outcome; no operation fails in any other way.
namespace files::history {

using ReadError = collab_types::FileHistoryReadErrorV1;
using CheckedOutcome = collab_types::CheckedHistoryOutcomeV1;

/// The five operations, in the order the history view's interface declares them. Each is a
/// bounded number of attribute reads and at most one write; none keeps state, so one transport
/// may serve several background reads at once.
class HistoryTransport {
 public:
  virtual ~HistoryTransport() = default;
  virtual std::expected<collab_types::FileHistoryReadResponseV1, ReadError> read_history(
      const collab_types::FileHistoryReadQueryV1& query) const = 0;
  /// The raw bytes of one version's content.
  virtual std::expected<std::string, ReadError> read_content(
      const collab_types::Digest& content_hash, const collab_types::Uuid& version) const = 0;
  virtual std::expected<collab_types::FileRestoreReviewV1, CheckedOutcome> read_review() const = 0;
  /// Writes the intent and answers its result; never retried.
  virtual CheckedOutcome submit_restore(const collab_types::FileRestoreIntentV1& intent) const = 0;
  virtual CheckedOutcome read_restore_result(const collab_types::Uuid& intent_id) const = 0;
};

/// The read error kind of a failed read of a history attribute.
ReadError read_error_of(int error_number);
/// The checked outcome of a failed read or write in the restore exchange.
CheckedOutcome checked_outcome_of(int error_number);
inline constexpr std::string_view kUnsupportedOwnerMapping =
    "The filesystem has no checked restore mapping for this content owner";

/// The transport over one open file. The descriptor is opened once, read-only and following
/// links, and stays open until the transport is destroyed.
class XattrHistoryTransport final : public HistoryTransport {
 public:
  /// None when the file cannot be opened.
  static std::shared_ptr<XattrHistoryTransport> open(const std::filesystem::path& path);
  explicit XattrHistoryTransport(sys::UniqueFd fd) : fd_(std::move(fd)) {}

  std::expected<collab_types::FileHistoryReadResponseV1, ReadError> read_history(
      const collab_types::FileHistoryReadQueryV1& query) const override;
  std::expected<std::string, ReadError> read_content(
      const collab_types::Digest& content_hash, const collab_types::Uuid& version) const override;
  std::expected<collab_types::FileRestoreReviewV1, CheckedOutcome> read_review() const override;
  CheckedOutcome submit_restore(const collab_types::FileRestoreIntentV1& intent) const override;
  CheckedOutcome read_restore_result(const collab_types::Uuid& intent_id) const override;

 private:
  /// The attribute's value, none when it is longer than `bound` (never read whole: the buffer
  /// holds `bound + 1` bytes), or the error number of the read.
  std::expected<std::optional<std::string>, int> read_attribute(const std::string& name,
                                                                std::size_t bound) const;

  sys::UniqueFd fd_;
};

}  // namespace files::history
