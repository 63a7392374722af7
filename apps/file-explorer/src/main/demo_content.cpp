/*
 * Builds the demonstration folders, plus one ZIP, that the file explorer opens for a named
 * scenario. demo_folder_for maps a scenario name to a DemoFolder, and demo_folder_name gives its
 * entry name under the temporary folder. create_demo deletes any earlier copy, runs the matching
 * build_* helper, then stamps every item with one fixed time. The builders write content with
 * write_file, write_zip and picture and attach extended attributes with set_attribute; each step
 * returns a std::expected, and the first error ends the build. The sharing grants name keys made
 * by demo_key from the same seeds that sharing_demo_people and sharing_demo_user use, so the
 * people shown match the grants.
 */
#include "main/demo_content.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "collab_types/attribute_names.h"
#include "collab_types/uuid.h"
#include "main/demo_files.h"
#include "model/collab_state.h"
#include "sys/system_error.h"

namespace files::demo {
namespace {

namespace fs = std::filesystem;
using Result = std::expected<void, std::string>;

// Copies raw bytes into a string, because the write helpers take text.
std::string as_text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// create_directories creates any missing parents, and a folder that already exists is not an
// error.
Result make_folder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return std::unexpected(fmt::format("{}: {}", path.string(), ec.message()));
  return {};
}

Result write_picture(const fs::path& path, Scene scene, int width, int height) {
  // The extension comparison is exact, so ".png" selects PNG and every other extension, including
  // ".PNG", selects JPEG.
  auto format = path.extension() == ".png" ? PictureFormat::Png : PictureFormat::Jpeg;
  auto bytes = picture(scene, width, height, format);
  // Rendering errors are prefixed with the target path, so the caller can tell which picture
  // failed.
  if (!bytes) return std::unexpected(path.string() + ": " + bytes.error());
  return write_file(path, as_text(*bytes));
}

/// An OpenDocument file: a ZIP whose stored first member names the type, as office suites
/// expect when they sniff it.
Result write_open_document(const fs::path& path, std::string_view mime, std::string_view body) {
  // The manifest gives the root entry the same media type as the mimetype member.
  return write_zip(path,
                   {{"mimetype", std::string(mime), true},
                    {"content.xml", std::string(body)},
                    {"META-INF/manifest.xml", fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">
  <manifest:file-entry manifest:full-path="/" manifest:media-type="{}"/>
  <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
)",
                                                          mime)}});
}

/// A second of silence as 8 kHz mono 8-bit PCM.
std::string silent_wav() {
  // At one byte per mono sample, the byte rate equals the sample rate, so one second of audio is
  // 8000 bytes.
  constexpr std::uint32_t kRate = 8000;
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  };
  // The RIFF size counts everything after its own 8-byte header: 4 for WAVE, 24 for the fmt chunk
  // and 8 for the data chunk header, which is 36, plus 8000 data bytes, giving 8036 of an
  // 8044-byte file.
  std::string wav = "RIFF" + le32(36 + kRate) + "WAVEfmt " + le32(16);
  // The fields are format 1 (PCM) and 1 channel, then the sample rate and byte rate, then a block
  // alignment of 1 and 8 bits per sample.
  wav += std::string("\x01\x00\x01\x00", 4) + le32(kRate) + le32(kRate) +
         std::string("\x01\x00\x08\x00", 4);
  // 0x80 is the midpoint of unsigned 8-bit PCM, so every sample is silence.
  wav += "data" + le32(kRate) + std::string(kRate, static_cast<char>(0x80));
  return wav;
}

// Shared by the sync brief, the history file and the sharing notes.
const std::string kBriefText =
    "# Launch brief\n\nGoal: ship the spring release to every team by the end of the "
    "quarter.\n\n## Milestones\n\n- Feature freeze on 14 June\n- Translations in by 21 June\n"
    "- Release on 2 July\n";

Result build_sync(const fs::path& dir) {
  struct Document {
    std::string_view name;
    const char* sync;
  };
  // Two documents per state, so each badge shows up twice in a short list.
  static constexpr std::array<Document, 6> kDocuments = {{
      {"Design brief.md", "local"},
      {kConflictDemoFile, "projected"},
      {"Q3 budget.ods", "downloading"},
      {"architecture.pdf", "local"},
      {"launch-video.mp4", "projected"},
      {"dataset.parquet", "downloading"},
  }};
  // One Result is reused for every step, and each failure returns at once with that step's error.
  Result made;
  for (const Document& doc : kDocuments) {
    fs::path path = dir / doc.name;
    std::string_view name = doc.name;
    // Content is chosen by the name's ending; a name with none of these endings receives the
    // meeting notes text.
    if (name.ends_with(".ods")) {
      made = write_open_document(path, "application/vnd.oasis.opendocument.spreadsheet",
                                 "<office:document-content/>");
    } else if (name.ends_with(".pdf")) {
      made = write_file(path, one_page_pdf("Architecture", {"Services, storage and sync",
                                                            "Draft for the design review"}));
    } else if (name.ends_with(".mp4")) {
      // The start of an MP4 file type box; the video itself lives on other devices.
      made = write_file(path, std::string("\0\0\0\x18"
                                          "ftypisom\0\0\x02\0isomiso2",
                                          24));
    } else if (name.ends_with(".parquet")) {
      // Only the four-byte Parquet magic; the file has no data.
      made = write_file(path, "PAR1");
    } else if (name.ends_with(".md")) {
      made = write_file(path, kBriefText);
    } else {
      made = write_file(path, "Meeting notes\n\n- Agree the release date\n- Review the budget\n");
    }
    if (!made) return made;
    // The sync state is set only after the content is written, so a failed write never leaves a
    // badge on a missing file.
    if (made = set_attribute(path, model::kSyncAttribute, doc.sync); !made) return made;
  }
  // The notes were edited on two devices at once: the list shows the conflict's badge.
  const ConflictDemo conflict = conflict_demo();
  const fs::path notes = dir / kConflictDemoFile;
  // The history and the content hash both come from one conflict_demo call, so the two attributes
  // describe the same conflict.
  if (made = set_attribute(notes, model::kHistoryAttribute, conflict.history); !made) return made;
  return set_attribute(notes, model::kContentHashAttribute, conflict.content_hash);
}

Result build_thumbnails(const fs::path& dir) {
  fs::path roll = dir / "Camera Roll";
  // Every shot goes into the Camera Roll subfolder, which must exist before the first picture is
  // written.
  if (auto made = make_folder(roll); !made) return made;
  struct Shot {
    const char* name;
    Scene scene;
  };
  static constexpr std::array<Shot, 5> kShots = {{{"sunset.png", Scene::Sunset},
                                                  {"harbour.jpg", Scene::Harbour},
                                                  {"forest-path.png", Scene::Forest},
                                                  {"bloom.jpg", Scene::Bloom},
                                                  {"study.png", Scene::Study}}};
  for (const Shot& shot : kShots) {
    // All five shots are 800 by 600, and write_picture picks PNG or JPEG from each name's
    // extension.
    if (auto made = write_picture(roll / shot.name, shot.scene, 800, 600); !made) return made;
  }
  auto pdf = one_page_pdf("Field guide",
                          {"Birds of the northern coast", "Gulls, terns and the common eider",
                           "How to tell them apart at a distance"});
  if (auto made = write_file(dir / "Field guide.pdf", pdf); !made) return made;
  auto epub = epub_members("The Lantern-Keeper", "Mara Ellison");
  // The EPUB members are built before writing; their error is returned without a path prefix.
  if (!epub) return std::unexpected(epub.error());
  if (auto made = write_zip(dir / "The Lantern-Keeper.epub", *epub); !made) return made;
  fs::path assets = dir / "shared-assets";
  if (auto made = make_folder(assets); !made) return made;
  // A picture in a subfolder, so a folder's contents are also covered.
  return write_picture(assets / "banner.png", Scene::Coast, 640, 240);
}

Result build_thumbnails_fs(const fs::path& dir) {
  struct Embedded {
    const char* name;
    Scene scene;
  };
  // The workspace filesystem publishes small previews beside the content; they stay well under
  // the few KiB of attributes that ext4 keeps per file.
  static constexpr std::array<Embedded, 3> kImages = {{{"Sunset over bay.png", Scene::Sunset},
                                                       {"Studio.jpg", Scene::Study},
                                                       {"Harbour at noon.jpg", Scene::Harbour}}};
  for (const Embedded& image : kImages) {
    fs::path path = dir / image.name;
    if (auto made = write_picture(path, image.scene, 1024, 768); !made) return made;
    // The 96 by 72 thumbnail keeps the 4:3 shape of the 1024 by 768 picture and is always JPEG,
    // whatever the picture's own format.
    auto thumb = picture(image.scene, 96, 72, PictureFormat::Jpeg);
    if (!thumb) return std::unexpected(thumb.error());
    // The thumbnail is attached only after the picture is written, because the attribute needs the
    // file to exist.
    if (auto set = set_attribute(path, "user.vask.thumb", as_text(*thumb)); !set) return set;
  }
  struct Plain {
    const char* name;
    std::string content;
  };
  // Not static constexpr like the other tables, because the entries hold std::string.
  const std::array<Plain, 4> kPlain = {{
      {"render_loop.cpp",
       "// Draws one frame.\nvoid render_frame(Frame& frame) {\n  frame.clear();\n}\n"},
      {"README.md", "# Studio assets\n\nPictures and sounds for the spring campaign.\n"},
      {"settings.json", "{\n  \"theme\": \"dark\",\n  \"autosave_minutes\": 5\n}\n"},
      // A font file's header with an empty table directory: enough for its type, not its look.
      {"Display Sans.ttf", std::string("\0\x01\0\0\0\0\0\0\0\0\0\0", 12)},
  }};
  for (const Plain& file : kPlain) {
    if (auto made = write_file(dir / file.name, file.content); !made) return made;
  }
  if (auto made = write_file(dir / "Voice memo.wav", silent_wav()); !made) return made;
  if (auto made = write_open_document(dir / "Campaign letter.odt",
                                      "application/vnd.oasis.opendocument.text",
                                      "<office:document-content/>");
      !made) {
    return made;
  }
  return write_open_document(dir / "Budget.ods", "application/vnd.oasis.opendocument.spreadsheet",
                             "<office:document-content/>");
}

Result build_history(const fs::path& dir) {
  fs::path path = dir / kHistoryDemoFile;
  if (auto made = write_file(path, kBriefText); !made) return made;
  // The sync state is set before the history projection.
  if (auto set = set_attribute(path, model::kSyncAttribute, "local"); !set) return set;
  return set_attribute(path, model::kHistoryAttribute, history_demo_projection());
}

/// A demonstration key: 32 bytes of `seed`.
collab_types::PublicKey demo_key(std::uint8_t seed) {
  collab_types::PublicKey key;
  key.fill(seed);
  return key;
}

std::string key_json(std::uint8_t seed) {
  // Writes each of the 32 key bytes as a decimal number, so seed 2 gives a JSON array of
  // thirty-two 2s.
  return fmt::format("[{}]", fmt::join(demo_key(seed), ","));
}

/// One grant of a "user.vask.share" value; `person` 0 is a link.
std::string grant_json(std::string_view id, std::uint8_t person, std::string_view status,
                       std::uint64_t redemptions, std::string_view max_redemptions) {
  // For people, the key seed matches a person key in sharing_demo_people: 2 is Grace and 3 is
  // Alan.
  const std::string subject =
      person == 0 ? R"({"kind":"bearer_link"})"
                  : fmt::format(R"({{"kind":"person","person":{}}})", key_json(person));
  // expired follows from the status and used from a non-zero redemption count, while
  // max_redemptions is copied verbatim, so "null" becomes a JSON null and "10" a number.
  return fmt::format(
      R"({{"grant_id":"{}","subject":{},"permission":"View","expires_at_ms":1782900000000,)"
      R"("revoked":false,"expired":{},"used":{},"exhausted":false,"status":"{}",)"
      R"("redemptions":{},"max_redemptions":{}}})",
      id, subject, status == "expired", redemptions > 0, status, redemptions, max_redemptions);
}

std::string share_json(std::string_view record, const std::vector<std::string>& grants) {
  return fmt::format(R"({{"schema_version":1,"record_id":"{}","observed_at_ms":1718190000000,)"
                     R"("grants":[{}]}})",
                     record, fmt::join(grants, ","));
}

/// The record id attribute: the UUID's 16 raw bytes.
std::string record_bytes(std::string_view uuid) {
  const auto id = collab_types::Uuid::parse(uuid);
  // The optional from parse is dereferenced directly, so the argument must be a UUID that parse
  // accepts.
  return std::string(id->bytes.begin(), id->bytes.end());
}

/// A workspace folder whose share service is running: the plan is shared with Grace and by a
/// link used 3 of 10 times (an older link expired) and is in conflict; the budget is shared
/// with Alan; the notes are not shared.
Result build_sharing(const fs::path& dir) {
  // The control attribute is set on the folder itself, before any file is written.
  Result made = set_attribute(dir, collab_types::attribute_names::kShareControl.data(),
                              "/run/vask/share-demo.sock");
  if (!made) return made;
  const fs::path plan = dir / kSharingDemoFile;
  if (made = write_file(plan, "Meeting notes\n\n- Agree the release date\n"); !made) return made;
  const ConflictDemo conflict = conflict_demo();
  const std::string record(kConflictDemoRecordId);
  // The plan shares its record id with the conflict demonstration and carries three grants: Grace
  // with no redemptions and no limit, an active link used 3 of 10 times, and an expired link
  // allowed once.
  const std::vector<std::pair<const char*, std::string>> plan_attributes = {
      {model::kRecordIdAttribute, record_bytes(record)},
      {model::kSyncAttribute, "local"},
      {model::kHistoryAttribute, conflict.history},
      {model::kContentHashAttribute, conflict.content_hash},
      {model::kShareAttribute,
       share_json(record,
                  {grant_json("7d1c7c8e-1f2a-4b3c-8d4e-5f6a7b8c9d01", 2, "active", 0, "null"),
                   grant_json("7d1c7c8e-1f2a-4b3c-8d4e-5f6a7b8c9d02", 0, "active", 3, "10"),
                   grant_json("7d1c7c8e-1f2a-4b3c-8d4e-5f6a7b8c9d03", 0, "expired", 0, "1")})},
  };
  for (const auto& [name, value] : plan_attributes) {
    if (made = set_attribute(plan, name, value); !made) return made;
  }
  const std::string budget_record = "33333333-3333-4333-8333-333333333333";
  const fs::path budget = dir / "Budget 2025.ods";
  // The content is just the two bytes that begin a ZIP.
  if (made = write_file(budget, "PK"); !made) return made;
  if (made = set_attribute(budget, model::kRecordIdAttribute, record_bytes(budget_record)); !made)
    return made;
  if (made = set_attribute(budget, model::kSyncAttribute, "projected"); !made) return made;
  if (made = set_attribute(
          budget, model::kShareAttribute,
          share_json(budget_record,
                     {grant_json("7d1c7c8e-1f2a-4b3c-8d4e-5f6a7b8c9d04", 3, "active", 0, "null")}));
      !made) {
    return made;
  }
  const fs::path notes = dir / "Team notes.md";
  if (made = write_file(notes, kBriefText); !made) return made;
  // This record id has no share attribute, which is what leaves the notes unshared.
  return set_attribute(notes, model::kRecordIdAttribute,
                       record_bytes("44444444-4444-4444-8444-444444444444"));
}

std::expected<fs::path, std::string> build_archive(const fs::path& zip) {
  // Both pictures are rendered before either is checked, so a failing coast picture is reported
  // even if the harbour picture also failed.
  auto coast = picture(Scene::Coast, 640, 480, PictureFormat::Jpeg);
  auto harbour = picture(Scene::Harbour, 640, 480, PictureFormat::Jpeg);
  if (!coast) return std::unexpected(coast.error());
  if (!harbour) return std::unexpected(harbour.error());
  // Slashes in member names create the Photos and Documents folders inside the archive.
  std::vector<ZipMember> members = {
      {"Photos/Coast/IMG_2048.jpg", as_text(*coast)},
      {"Photos/Coast/IMG_2051.jpg", as_text(*harbour)},
      {"Documents/Itinerary.pdf",
       one_page_pdf("Itinerary", {"Day 1: ferry to the islands", "Day 2: coastal walk",
                                  "Day 3: harbour and home"})},
      {"Documents/Packing list.txt", "Rain jacket\nWalking boots\nCamera\nFerry tickets\n"},
      {"Read me.txt", "Photos and plans from the coast trip.\n"},
  };
  if (auto written = write_zip(zip, members); !written) return std::unexpected(written.error());
  return zip;
}

/// Dates every item of the demonstration 12 June 2024, 11:00 UTC (the last version of the
/// history demonstration), so the Modified column reads the same in every run.
Result set_fixed_times(const fs::path& root) {
  // Both the access time and the modification time are set to the same second.
  const timespec when[2] = {{1718190000, 0}, {1718190000, 0}};
  auto stamp = [&](const fs::path& path) -> Result {
    // AT_SYMLINK_NOFOLLOW stamps a link itself rather than its target.
    if (::utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW) != 0) {
      return std::unexpected(fmt::format("{}: {}", path.string(), sys::system_error_text(errno)));
    }
    return {};
  };
  std::error_code ec;
  // A root that is not a directory, such as the archive, is stamped alone.
  if (!fs::is_directory(root, ec)) return stamp(root);
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The walk stops at the first entry that cannot be stamped.
    if (auto stamped = stamp(it->path()); !stamped) return stamped;
  }
  if (ec) return std::unexpected(fmt::format("{}: {}", root.string(), ec.message()));
  // The root is stamped after its entries.
  return stamp(root);
}

}  // namespace

std::string_view demo_folder_name(DemoFolder folder) {
  switch (folder) {
    case DemoFolder::Sync:
      return "vask-files-sync-demo";
    case DemoFolder::Thumbnails:
      return "vask-files-thumbnails-demo";
    case DemoFolder::ThumbnailsFs:
      return "vask-files-thumbnails-fs-demo";
    case DemoFolder::History:
      return "vask-files-history-demo";
    case DemoFolder::Archive:
      return "vask-files-archive-demo.zip";
    case DemoFolder::Sharing:
      return "vask-files-sharing-demo";
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

identity::IdentityDirectory sharing_demo_people() {
  const auto device = [](std::string label, std::uint8_t seed) {
    identity::CertifiedDevice d;
    d.label = std::move(label);
    d.key = demo_key(seed);
    // Every device shares one issue time, which keeps runs identical.
    d.issued_at_ns = 1'718'190'000'000'000'000;
    return d;
  };
  identity::IdentityDirectory people;
  // Ada's key, seed 1, is also sharing_demo_user, so the demonstration runs as Ada.
  people.persons = {
      {"Ada Lovelace", {device("Ada's laptop", 11), device("Ada's phone", 12)}, demo_key(1)},
      {"Alan Turing", {device("Alan's tablet", 31)}, demo_key(3)},
      {"Grace Hopper", {device("Grace's desktop", 21)}, demo_key(2)},
  };
  return people;
}

collab_types::PublicKey sharing_demo_user() {
  return demo_key(1);
}

std::optional<DemoFolder> demo_folder_for(std::string_view scenario) {
  if (scenario == "sync") return DemoFolder::Sync;
  if (scenario == "thumbnails") return DemoFolder::Thumbnails;
  if (scenario == "thumbnails-fs") return DemoFolder::ThumbnailsFs;
  if (scenario == "history") return DemoFolder::History;
  // Two scenario names each lead to Archive and to Sharing, and an unknown name gives nullopt.
  if (scenario == "archive" || scenario == "archive-menu") return DemoFolder::Archive;
  if (scenario == "share-menu" || scenario == "sharing") return DemoFolder::Sharing;
  return std::nullopt;
}

std::expected<fs::path, std::string> create_demo(DemoFolder folder, const fs::path& temp_dir) {
  fs::path path = temp_dir / demo_folder_name(folder);
  std::error_code ec;
  // Deleting the earlier copy first means a rerun never mixes old and new items; a path that does
  // not exist is removed without error.
  fs::remove_all(path, ec);
  if (ec) return std::unexpected(fmt::format("{}: {}", path.string(), ec.message()));
  // The archive is a single .zip file rather than a folder, so it skips make_folder and the
  // builders below.
  if (folder == DemoFolder::Archive) {
    auto zip = build_archive(path);
    if (!zip) return zip;
    if (auto stamped = set_fixed_times(*zip); !stamped) return std::unexpected(stamped.error());
    return zip;
  }
  if (auto made = make_folder(path); !made) return std::unexpected(made.error());
  // A default-constructed Result is a success.
  Result built;
  switch (folder) {
    case DemoFolder::Sync:
      built = build_sync(path);
      break;
    case DemoFolder::Thumbnails:
      built = build_thumbnails(path);
      break;
    case DemoFolder::ThumbnailsFs:
      built = build_thumbnails_fs(path);
      break;
    case DemoFolder::History:
      built = build_history(path);
      break;
    case DemoFolder::Sharing:
      built = build_sharing(path);
      break;
    case DemoFolder::Archive:
      break;
  }
  if (!built) return std::unexpected(built.error());
  // Times are stamped last, after every file and attribute is written, so each item keeps the
  // fixed time.
  if (auto stamped = set_fixed_times(path); !stamped) return std::unexpected(stamped.error());
  return path;
}

}  // namespace files::demo
