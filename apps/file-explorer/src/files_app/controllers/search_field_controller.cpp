/*
 * Drives the window's search field, an autocomplete field drawn over the path bar whose text is
 * looked up in the shared search catalog on a worker. The field calls ask as its source: ask
 * starts a query, or while one runs keeps only the latest text waiting, and returns the rows last
 * shown. poll takes the finished answer, starts any waiting text, and shows the answer only if it
 * still matches the field's text. route gives events to the field while it is open and turns
 * Escape, outside presses and the field's submit outcome into commands on the window's queue.
 */
#include "files_app/controllers/search_field_controller.h"

#include <algorithm>

#include "i18n/i18n.h"
#include "vask_ui/icons.h"
#include "vask_ui/theme.h"
#include "vask_ui/widgets/container.h"

namespace files::app {

namespace search = vask_ui::search;

namespace {

// Room at the panel's left for the search icon: a panel starting at x 100 puts the field at x 128.
constexpr float kIconRoom = 28;

// Only spaces and tabs count as blank, and an empty text is blank too.
bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

// Each item becomes one row, with its title used as both label and value.
std::vector<vask_ui::Suggestion> result_rows(std::span<const search::SearchItem> items) {
  std::vector<vask_ui::Suggestion> rows;
  rows.reserve(items.size());
  for (const auto& item : items) {
    rows.push_back({.label = item.title,
                    .value = item.title,
                    .icon = vask_ui::icons::icon_named(item.icon),
                    .detail = item.subtitle});
  }
  return rows;
}

SearchFieldController::SearchFieldController(WindowContext& window)
    : catalog_(window.search_catalog()), commands_(window.commands()), window_(window) {
  vask_ui::TextInput& input = field_.input();
  input.set_control_id("files.search_input");
  input.set_placeholder(i18n::t("files-search-field"));
  input.set_accessible_name(i18n::t("files-search-field"));
  // The source lambda captures this, which stays valid because field_ is a member of this same
  // object.
  field_.set_source([this](std::string_view text) { return ask(text); });
}

Outcome SearchFieldController::handle(const command::OpenSearch&) {
  // Opening again keeps the last text, selected, so typing replaces it.
  const std::string text = field_.input().text();
  open_ = true;
  // The field reopens with its own last text.
  field_.open(text);
  field_.input().select_all();
  return Outcome::done();
}

Outcome SearchFieldController::handle(const command::CloseSearch&) {
  if (!open_) return Outcome::none();
  close();
  return Outcome::done();
}

Outcome SearchFieldController::handle(const command::ChooseSearchResult& c) {
  // The field closes before the address is invoked, and the invocation's outcome is returned.
  close();
  return window_.invoke_address(c.address);
}

void SearchFieldController::close() {
  open_ = false;
  field_.close();
  field_.focus_changed(false);
  (void)field_.take_outcome();
}

std::vector<vask_ui::Suggestion> SearchFieldController::ask(std::string_view text) {
  if (is_blank(text)) {
    // Blank text asks nothing: any waiting text is dropped and the shown results become empty for
    // that text.
    waiting_.reset();
    shown_ = {std::string(text), {}};
    return {};
  }
  // Only one query runs at a time; each text typed meanwhile replaces the waiting one, so texts
  // typed in quick succession between answers are never asked.
  if (queries_.busy()) {
    waiting_ = std::string(text);
  } else {
    start(std::string(text));
  }
  // For now the field gets the previous answer's rows; the new answer arrives through poll.
  return result_rows(shown_.items);
}

void SearchFieldController::start(std::string text) {
  // The catalog answers under its read lock; the UI thread never waits for it.
  queries_.start([catalog = catalog_, text = std::move(text)] {
    SearchAnswer answer{text, {}};
    // A failed page leaves the answer's items empty.
    if (auto page = catalog->query_page(text)) answer.items = std::move(page->items);
    return answer;
  });
}

std::optional<Outcome> SearchFieldController::poll() {
  auto answer = queries_.take();
  if (!answer) return std::nullopt;
  // The waiting text starts even when this answer is dropped below.
  if (waiting_) start(*std::exchange(waiting_, std::nullopt));
  // An answer for an older text is dropped: an answer for "re" is not shown once the field reads
  // "rep".
  if (!open_ || answer->text != field_.input().text()) return Outcome::none();
  shown_ = std::move(*answer);
  field_.show_suggestions(result_rows(shown_.items));
  return Outcome::done();
}

void SearchFieldController::take_outcome() {
  auto outcome = field_.take_outcome();
  if (!outcome) return;
  // Any end of the edit other than a submit closes the search.
  if (outcome->kind != vask_ui::AutocompleteOutcome::Kind::Submitted) {
    commands_->push(command::CloseSearch{});
    return;
  }
  // Enter with no row highlighted takes the best result, once the results answer the text.
  auto row = field_.chosen();
  if (!row && shown_.text == outcome->text) row = 0;
  // The row must also lie within the shown items, so Enter with no results posts nothing.
  if (row && *row < shown_.items.size())
    commands_->push(command::ChooseSearchResult{shown_.items[*row].action.address});
}

std::optional<vask_ui::EventResult> SearchFieldController::route(const vask_ui::Event& event) {
  if (!open_) return std::nullopt;
  using vask_ui::EventResult;
  // Escape closes the field wherever the pointer is.
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event);
      key != nullptr && key->key == vask_ui::Key::Escape) {
    commands_->push(command::CloseSearch{});
    return EventResult::Handled;
  }
  const auto position = vask_ui::pointer_position(event);
  // Positionless events and pointer events over the panel or popup go to the field; positionless
  // events are forced to Handled so they never reach the file view.
  if (!position || covers(*position)) {
    // Keys and text stay in the field while it is open, even those it does not use.
    const EventResult result = field_.handle_event(event);
    take_outcome();
    return position ? result : EventResult::Handled;
  }
  if (std::holds_alternative<vask_ui::PointerPress>(event)) {
    // A press elsewhere closes the field and still does its own job where it landed.
    commands_->push(command::CloseSearch{});
  } else if (std::holds_alternative<vask_ui::PointerRelease>(event)) {
    (void)field_.handle_event(event);  // ends a press on a row that slid off it
  }
  // Outside pointer events return nullopt, so the view under the pointer still handles them.
  return std::nullopt;
}

void SearchFieldController::sync(const vask_ui::FrameContext& frame) {
  if (open_) field_.sync(frame);
}

void SearchFieldController::layout(vask_ui::Rect place) {
  // The place is kept even while the field is closed, so covers and drawing use it as soon as the
  // field opens.
  panel_ = place;
  if (!open_) return;
  const vask_ui::Rect field{panel_.x0 + kIconRoom, panel_.y0, panel_.x1, panel_.y1};
  if (field_.input().rect() != field) vask_ui::layout_child(field_, field);
}

void SearchFieldController::draw_overlay(vask_ui::Canvas& canvas, const vask_ui::Theme& theme) {
  if (!open_) return;
  // The field stands in for the path bar while it is open.
  canvas.fill_rect(panel_, theme.content_background);
  // The 16 by 16 icon sits 6 units in from the panel's left and is centred vertically, inside the
  // room the field leaves free.
  vask_ui::icons::draw_icon(canvas, vask_ui::icons::Icon::Search,
                            vask_ui::Rect::from_xywh(panel_.x0 + 6, panel_.center().y - 8, 16, 16),
                            theme.icon, 1.5f);
  field_.draw(canvas);
  // The popup is drawn after the field so the results lie over it.
  field_.draw_overlay(canvas);
}

vask_ui::AccessNode SearchFieldController::accessibility() const {
  return field_.accessibility();
}

std::optional<vask_ui::TimePoint> SearchFieldController::next_wake_deadline() const {
  return open_ ? field_.next_wake_deadline() : std::nullopt;
}

std::optional<vask_ui::Rect> SearchFieldController::caret() const {
  return open_ ? field_.input_caret_rect() : std::nullopt;
}

vask_ui::CursorShape SearchFieldController::cursor_shape(vask_ui::Point position) const {
  return field_.cursor_shape(position);
}

bool SearchFieldController::covers(vask_ui::Point position) const {
  // A closed field covers nothing, whatever its stored rectangles hold.
  return open_ && (panel_.contains(position) || field_.popup_rect().contains(position));
}

}  // namespace files::app
