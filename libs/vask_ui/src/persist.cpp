/*
 * Keeps a small per-application JSON state document that holds a random 16-byte actor id as hex.
 * persist::open locates the file under the XDG state directory. open_state_document reads the id
 * when one is present and valid; otherwise it makes a new one and tries to save it. save creates
 * the folder and writes the whole document atomically.
 */
#include "vask_ui/persist.h"

#include <nlohmann/json.hpp>

#include "sys/atomic_file.h"
#include "sys/error.h"
#include "sys/fd_io.h"
#include "sys/hex.h"
#include "sys/random_bytes.h"
#include "xdg_paths/xdg_paths.h"

namespace vask_ui {
namespace {

std::vector<std::uint8_t> random_actor() {
  std::vector<std::uint8_t> bytes(16);
  sys::fill_random(bytes);
  return bytes;
}

}  // namespace

std::string StateDocument::actor_hex() const {
  return sys::to_hex(actor_);
}

std::expected<void, sys::Error> StateDocument::save() const {
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) {
    return std::unexpected(
        sys::Error::from_errno(ec.value(), path_.parent_path(), "creating the folder"));
  }
  // Only version and actor are written, so any other keys in an existing file are not kept once it
  // is saved.
  nlohmann::json doc = {{"version", 1}, {"actor", actor_hex()}};
  // Readable by all under the umask, as any new file of the user's.
  return sys::write_file_atomically(path_, doc.dump(2) + "\n", {.mode = 0666});
}

std::expected<StateDocument, sys::Error> open_state_document(const std::filesystem::path& path) {
  StateDocument doc;
  doc.path_ = path;
  if (const auto text = sys::read_file(path)) {
    auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    // A missing or unreadable file, malformed JSON and a non-string actor are not errors; each
    // falls through to a fresh actor below.
    if (parsed.is_object() && parsed.contains("actor") && parsed["actor"].is_string()) {
      auto actor = sys::from_hex(parsed["actor"].get<std::string>(), sys::HexCase::Lower);
      // An actor that decodes to no bytes counts as missing.
      if (actor && !actor->empty()) doc.actor_ = std::move(*actor);
    }
  }
  if (doc.actor_.empty()) {
    doc.actor_ = random_actor();
    // A document that cannot be written still works for this run; the next run tries again.
    (void)doc.save();
  }
  return doc;
}

namespace persist {
std::expected<StateDocument, sys::Error> open(std::string_view application_id) {
  auto state = xdg_paths::state_dir();
  if (!state) {
    return std::unexpected(sys::Error{.code = sys::ErrorCode::NotFound,
                                      .detail = "no home folder for the state document"});
  }
  return open_state_document(*state / application_id / "state.json");
}
}  // namespace persist

}  // namespace vask_ui
