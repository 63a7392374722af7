#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "vask_ui/background.h"
#include "vask_ui/canvas.h"
#include "vask_ui/event.h"
#include "vask_ui/frame.h"
#include "vask_ui/search.h"
#include "vask_ui/widgets/autocomplete.h"

/// The search field of the window (Primary+F): a field in the path bar's place whose text is
/// looked up in the search catalog on a worker as it is typed; the results drop down
/// below it, and choosing one invokes its action address, as the desktop's search would.
/// Escape, or a press elsewhere, closes it.
namespace files::app {

/// One answer of the catalog for a text.
struct SearchAnswer {
  std::string text;
  std::vector<vask_ui::search::SearchItem> items;
};

/// The rows the field shows for the catalog's results: title, where it comes from, icon.
std::vector<vask_ui::Suggestion> result_rows(std::span<const vask_ui::search::SearchItem> items);

class SearchFieldController {
 public:
  /// `invoke` runs an action address of the window's semantic catalog.
  explicit SearchFieldController(WindowContext& window);

  Outcome handle(const command::OpenSearch&);
  Outcome handle(const command::CloseSearch&);
  Outcome handle(const command::ChooseSearchResult& c);

  bool is_open() const { return open_; }
  const vask_ui::Autocomplete& field() const { return field_; }
  /// The results shown, for the text they answer.
  const SearchAnswer& shown() const { return shown_; }
  bool querying() const { return queries_.busy(); }
  /// Waits for the running query (tests and screenshot mode only).
  void wait_idle() const { queries_.wait_idle(); }

  /// Every event while the field is open: keys are the field's, a press elsewhere closes it
  /// and goes on. nullopt when the event is not the field's.
  std::optional<vask_ui::EventResult> route(const vask_ui::Event& event);
  /// Takes one finished query and shows its results when they still answer the text.
  std::optional<Outcome> poll();
  void sync(const vask_ui::FrameContext& frame);
  /// Places the field over the path bar, whose place it takes while it is open.
  void layout(vask_ui::Rect place);
  void draw_overlay(vask_ui::Canvas& canvas, const vask_ui::Theme& theme);
  vask_ui::AccessNode accessibility() const;
  bool needs_redraw() const { return open_ && field_.needs_redraw(); }
  std::optional<vask_ui::TimePoint> next_wake_deadline() const;
  std::optional<vask_ui::Rect> caret() const;
  vask_ui::CursorShape cursor_shape(vask_ui::Point position) const;
  /// Whether `position` is over the field or its results.
  bool covers(vask_ui::Point position) const;

 private:
  /// The field's source: asks the worker, and meanwhile keeps the rows already shown.
  std::vector<vask_ui::Suggestion> ask(std::string_view text);
  void start(std::string text);
  /// Turns what ended the edit into a command.
  void take_outcome();
  void close();

  std::shared_ptr<const vask_ui::search::SearchCatalog> catalog_;
  command::CommandQueueHandle commands_;
  WindowContext& window_;
  vask_ui::Autocomplete field_;
  vask_ui::background::BackgroundJobs<SearchAnswer> queries_;
  /// A text typed while a query ran: asked as soon as the worker is free.
  std::optional<std::string> waiting_;
  SearchAnswer shown_;
  vask_ui::Rect panel_;
  bool open_ = false;
};

}  // namespace files::app
