/*
 * Answers history reads for the history demonstration from memory. demo_history_transport parses
 * the fixed projection from history_demo_projection and pairs its versions, oldest first, with the
 * two drafts and the file's current text. DemoHistoryTransport then serves pages, single versions
 * and contents from that pairing. Versions and texts are matched by position, so the drafts must
 * stay in the projection's order. Restore reviews, submissions and results answer Unavailable.
 */
#include "main/demo_history.h"

#include <collab_types/history_projection.h>

#include <iterator>

#include "main/demo_files.h"
#include "sys/fd_io.h"

namespace files::demo {
namespace {

namespace ct = collab_types;
using history::CheckedOutcome;
using history::ReadError;

/// The earlier drafts, oldest first; the newest version is the file as it is.
constexpr std::string_view kDrafts[] = {
    "# Launch brief\n\nGoal: ship the spring release.\n",
    "# Launch brief\n\nGoal: ship the spring release to every team.\n\n## Milestones\n\n"
    "- Feature freeze in June\n- Release in July\n",
};

class DemoHistoryTransport final : public history::HistoryTransport {
 public:
  DemoHistoryTransport(ct::HistoryProjection projection, std::vector<std::string> texts)
      : projection_(std::move(projection)), texts_(std::move(texts)) {}

  // A page query pages through the versions, a version query returns the matching version or
  // MissingVersion, and any other query kind gives InvalidRequest.
  std::expected<ct::FileHistoryReadResponseV1, ReadError> read_history(
      const ct::FileHistoryReadQueryV1& query) const override {
    ct::FileHistoryReadResponseV1 response{.schema_version = 1};
    if (const auto* page = std::get_if<ct::HistoryPageQuery>(&query.query)) {
      response.result = page_after(*page);
    } else if (const auto* one = std::get_if<ct::HistoryVersionQuery>(&query.query)) {
      response.result = std::unexpected(ReadError::MissingVersion);
      for (const auto& v : projection_.versions) {
        if (ct::Uuid::parse(v.id) == one->version)
          response.result = ct::FileHistoryVersionV1{.version = v};
      }
    } else {
      response.result = std::unexpected(ReadError::InvalidRequest);
    }
    return response;
  }

  std::expected<std::string, ReadError> read_content(const ct::Digest& hash,
                                                     const ct::Uuid&) const override {
    // Contents are found by position: the version whose content hash matches gives the text at the
    // same index, and a hash matching no version with a text gives MissingVersion.
    for (std::size_t i = 0; i < projection_.versions.size() && i < texts_.size(); ++i) {
      if (projection_.versions[i].content_hash == hash) return texts_[i];
    }
    return std::unexpected(ReadError::MissingVersion);
  }
  std::expected<ct::FileRestoreReviewV1, CheckedOutcome> read_review() const override {
    return std::unexpected(ct::checked::Unavailable{});
  }
  CheckedOutcome submit_restore(const ct::FileRestoreIntentV1&) const override {
    return ct::checked::Unavailable{};
  }
  CheckedOutcome read_restore_result(const ct::Uuid&) const override {
    return ct::checked::Unavailable{};
  }

 private:
  // Walks versions newest first, skipping up to and including after, and stops once limit are
  // taken; next_after is the last returned id, set only when another version remains. With three
  // versions and limit 2 the first page is v3, v2 with next_after v2, and after = v2 then gives v1
  // alone.
  ct::FileHistoryPageV1 page_after(const ct::HistoryPageQuery& query) const {
    ct::FileHistoryPageV1 page;
    page.total_versions = projection_.versions.size();
    for (const auto& head : projection_.heads) {
      // Head ids that fail to parse are left out of the page.
      if (auto id = ct::Uuid::parse(head)) page.heads.push_back(*id);
    }
    bool started = !query.after.has_value();
    for (auto v = projection_.versions.rbegin(); v != projection_.versions.rend(); ++v) {
      if (!started) {
        started = ct::Uuid::parse(v->id) == query.after;
        continue;
      }
      if (page.versions.size() == query.limit) {
        page.next_after = ct::Uuid::parse(page.versions.back().id);
        break;
      }
      page.versions.push_back(*v);
    }
    return page;
  }

  ct::HistoryProjection projection_;
  std::vector<std::string> texts_;
};

}  // namespace

std::shared_ptr<const history::HistoryTransport> demo_history_transport(
    const std::filesystem::path& file) {
  auto projection = ct::parse_history_projection(history_demo_projection());
  auto current = sys::read_file(file);
  // Without a parsable projection or a readable file there is no transport, and null is returned.
  if (!projection || !current) return nullptr;
  // Drafts come first and the current text last, matching the projection's oldest-first version
  // order.
  std::vector<std::string> texts(std::begin(kDrafts), std::end(kDrafts));
  texts.push_back(std::move(*current));
  return std::make_shared<DemoHistoryTransport>(std::move(*projection), std::move(texts));
}

}  // namespace files::demo
