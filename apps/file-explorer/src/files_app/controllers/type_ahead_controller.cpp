/*
 * Turns typed letters into a focus move: each key's text joins a running prefix, the first listed
 * entry whose name begins with it is found by an ASCII case-folded compare, and a MoveFocus
 * command is queued. The prefix restarts after a pause or a new folder load.
 */
#include "files_app/controllers/type_ahead_controller.h"

#include <algorithm>

namespace files::app {
namespace {

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_folded(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), name.begin(),
                    [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

}  // namespace

std::optional<std::size_t> first_entry_starting_with(std::span<const model::FileEntry> entries,
                                                     std::string_view typed) {
  if (typed.empty()) return std::nullopt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (starts_with_folded(entries[i].name, typed)) return i;
  }
  return std::nullopt;
}

Outcome TypeAheadController::handle(const command::TypeAhead& c) {
  const auto now = vask_ui::ui_clock::now();
  // A gap longer than kPause, or a changed load generation, starts a fresh prefix, so letters
  // typed in the previous folder never carry over into the new list.
  if (now - last_key_ > kPause || generation_ != state_.load_generation()) typed_.clear();
  last_key_ = now;
  generation_ = state_.load_generation();
  typed_ += c.text;
  auto index = first_entry_starting_with(state_.entries(), typed_);
  if (!index) return Outcome::none();
  // The selection's own command moves the focus and scrolls the entry into sight.
  commands_->push(command::MoveFocus{*index, false});
  return Outcome::done();
}

}  // namespace files::app
