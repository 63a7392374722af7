/*
 * Checks the builders behind the info sheets: how a sheet action maps to its label id, description
 * id and command; how a duration in milliseconds becomes clock-style text; and which detail lines
 * the properties and availability sheets make from a file entry. Entries are built in memory by
 * file_at with only name, path and type set, so an unset size shows as zero bytes and an unset
 * time as unknown.
 */
#include <gtest/gtest.h>

#include "files_app/info_sheets.h"
#include "i18n/i18n.h"
#include "views/sheet_view/sheet.h"

namespace files::app {
namespace {

using i18n::t;
using i18n::t_args;

TEST(SheetAction, LabelsDescriptionsAndCommands) {
  // Two paths go in, and the PurgePaths command must carry both.
  SheetAction purge = PermanentDeleteAction{{"/tmp/a", "/tmp/b"}};
  EXPECT_EQ(action_label_id(purge), "files-permanent-delete-confirm");
  EXPECT_EQ(action_description_id(purge), "files-permanent-delete-loss");
  auto command = action_command(purge);
  ASSERT_TRUE(std::holds_alternative<command::PurgePaths>(command));
  EXPECT_EQ(std::get<command::PurgePaths>(command).paths.size(), 2u);
  // Emptying the trash warns of the same permanent loss as deleting chosen paths.
  SheetAction empty = EmptyTrashAction{};
  EXPECT_EQ(action_description_id(empty), "files-permanent-delete-loss");
  EXPECT_TRUE(std::holds_alternative<command::EmptyTrash>(action_command(empty)));
}

// Worked cases: 245'000 ms is 245 s, or 4 min 5 s, giving "4:05". Leftover milliseconds are
// dropped, so 59'999 shows "0:59". From 3'600'000 (one hour) the hours get their own field, and
// 90'061'000 is 25 h 1 min 1 s, so hours run past 24.
TEST(DurationText, MinutesAndHours) {
  EXPECT_EQ(duration_text(245'000), "4:05");
  EXPECT_EQ(duration_text(59'999), "0:59");
  EXPECT_EQ(duration_text(3'599'999), "59:59");
  EXPECT_EQ(duration_text(3'600'000), "1:00:00");
  EXPECT_EQ(duration_text(3'723'000), "1:02:03");
  EXPECT_EQ(duration_text(90'061'000), "25:01:01");
}

// Only name, path and a PDF type are set; every other field keeps its default.
model::FileEntry file_at(std::filesystem::path path) {
  model::FileEntry e;
  e.name = path.filename().string();
  e.path = std::move(path);
  e.mime_type = "application/pdf";
  return e;
}

TEST(PropertiesSheet, FolderOutsideTheWorkspaceHasFourLines) {
  model::FileEntry folder = file_at("/home/ada/Projects");
  folder.is_dir = true;
  folder.mime_type = "application/octet-stream";
  auto sheet = properties_sheet(folder);
  EXPECT_EQ(sheet.title, t_args("files-properties-title", {{"name", "Projects"}}));
  EXPECT_EQ(sheet.summary, t("files-properties-summary"));
  // The four lines are type, location, size and modified time. The location is the parent folder,
  // and a folder's size is a dash.
  ASSERT_EQ(sheet.details.size(), 4u);
  EXPECT_EQ(sheet.details[0], t_args("files-property-type", {{"type", t("files-a11y-folder")}}));
  EXPECT_EQ(sheet.details[1], t_args("files-property-location", {{"location", "/home/ada"}}));
  EXPECT_EQ(sheet.details[2], t_args("files-property-size", {{"size", "—"}}));
  // No action is attached to a properties sheet.
  EXPECT_FALSE(sheet.action.has_value());
}

TEST(PropertiesSheet, UnreadableFileAtTheRoot) {
  auto sheet = properties_sheet(file_at("/report.pdf"));
  // A file at the root has "/" itself as its location.
  EXPECT_EQ(sheet.details[1], t_args("files-property-location", {{"location", "/"}}));
  // The default size formats as zero bytes, and an unset time as unknown.
  EXPECT_EQ(sheet.details[2], t_args("files-property-size", {{"size", i18n::format_bytes(0)}}));
  EXPECT_EQ(sheet.details[3],
            t_args("files-property-modified", {{"time", t("files-property-unknown")}}));
}

TEST(PropertiesSheet, CollaborativeFacts) {
  model::FileEntry e = file_at("/var/workspace/clip.mp4");
  e.record_id = collab_types::Uuid::parse("11111111-1111-4111-8111-111111111111");
  // Only the first three bytes are set. The content line expects the digest's first eight bytes in
  // lowercase hex: these three, then five zero bytes, sixteen characters in all.
  collab_types::Digest hash{};
  hash[0] = 0x00;
  hash[1] = 0x0a;
  hash[2] = 0xff;
  e.content_hash = hash;
  collab_types::MetadataProjection meta;
  meta.properties.image_width = 1920;  // no height: no dimensions line
  // 245'000 ms gives "4:05", as in the DurationText cases.
  meta.properties.duration_ms = 245'000;
  e.metadata = meta;
  collab_types::ShareProjection share;
  collab_types::ShareGrantProjection revoked;
  revoked.status = collab_types::GrantStatus::Revoked;
  // Both grants are revoked, so the sharing line counts none.
  share.grants = {revoked, revoked};
  e.share = share;
  collab_types::HistoryProjection history;
  history.total_versions = 4;
  collab_types::FileConflictV1 open, resolved;
  open.status = collab_types::ConflictStatus::Open;
  resolved.status = collab_types::ConflictStatus::Resolved;
  // Of three conflicts only one is open, and the history line counts just that one.
  history.conflicts = {resolved, open, resolved};
  e.history = history;

  auto sheet = properties_sheet(e);
  EXPECT_EQ(sheet.summary, t("files-properties-collab-summary"));
  const std::vector<std::string> expected_tail = {
      t_args("files-property-collaborative-record",
             {{"record", "11111111-1111-4111-8111-111111111111"}}),
      t_args("files-property-content", {{"hash", "000aff0000000000"}}),
      t_args("files-property-duration", {{"duration", "4:05"}}),
      t_args("files-property-sharing", {{"count", i18n::count(0)}}),
      t_args("files-property-history",
             {{"versions", i18n::count(4)}, {"conflicts", i18n::count(1)}}),
  };
  // Every file gets four lines; the collaborative facts follow them in this order.
  ASSERT_EQ(sheet.details.size(), 4 + expected_tail.size());
  for (std::size_t i = 0; i < expected_tail.size(); ++i)
    EXPECT_EQ(sheet.details[4 + i], expected_tail[i]);
}

TEST(AvailabilitySheet, PolicyReplicasAndTransferLines) {
  model::FileEntry e = file_at("/var/workspace/a.pdf");
  // With no availability projection there is no availability sheet at all.
  EXPECT_FALSE(availability_sheet(e).has_value());

  collab_types::AvailabilityProjection a;
  a.residency = collab_types::ResidencyPartial{4096};
  a.policy = collab_types::OfflinePolicy::Automatic;
  a.policy_inherited = true;
  // Per the expected line, ReplicasKnown{3, 1} reads as 3 reachable and 1 durable.
  a.replicas = collab_types::ReplicasKnown{3, 1};
  a.transfer.phase = collab_types::TransferPhase::Downloading;
  // A recorded transfer error takes the third line in place of the transfer state.
  a.transfer.last_error = "disk quota exceeded";
  e.availability = a;
  auto sheet = availability_sheet(e);
  ASSERT_TRUE(sheet.has_value());
  // Partial residency puts its byte count in the summary.
  EXPECT_EQ(sheet->summary, t_args("files-partly-stored", {{"bytes", i18n::count(4096)}}));
  ASSERT_EQ(sheet->details.size(), 3u);
  EXPECT_EQ(sheet->details[0], t("files-automatic-storage"));
  EXPECT_EQ(sheet->details[1], t_args("files-replica-counts", {{"reachable", i18n::count(3)},
                                                               {"durable", i18n::count(1)}}));
  EXPECT_EQ(sheet->details[2], "disk quota exceeded");

  // The policy is Pinned but still inherited, so the line speaks of the parent keeping the file
  // offline.
  a.policy = collab_types::OfflinePolicy::Pinned;
  a.transfer.last_error.reset();
  a.replicas = collab_types::ReplicasUnknown{};
  e.availability = a;
  sheet = availability_sheet(e);
  EXPECT_EQ(sheet->details[0], t("files-kept-offline-parent"));
  EXPECT_EQ(sheet->details[1], t("files-replica-unverified"));
  // With the error cleared, the third line falls back to the transfer phase.
  EXPECT_EQ(sheet->details[2],
            t_args("files-transfer-state", {{"state", t("files-transfer-downloading")}}));
}

}  // namespace
}  // namespace files::app
