/*
 * Paints the version history screen and builds its accessibility tree, both from the same borrowed
 * session and layout geometry. `draw` paints the background, then header, banner, timeline and
 * detail pane in that order, each over the last; the detail pane adds the action buttons, the
 * status line and the content box. The content box shows either the selected version's preview or
 * its comparison with the current version. `content_lines` produces the text for both the drawing
 * and the accessible nodes, so what is read out matches what is drawn. Buttons are drawn through
 * the mutable button array, and a decoded preview image is wrapped once and cached in `image_`.
 */
#include <algorithm>

#include "i18n/i18n.h"
#include "sys/overloaded.h"
#include "vask_ui/text.h"
#include "vask_ui/widgets/text.h"
#include "views/history_view/history_view.h"

// How the history screen looks and how it describes itself to assistive technology.

namespace files::history {
namespace {

using vask_ui::Canvas;
using vask_ui::FontWeight;
using vask_ui::Rect;
using vask_ui::TextStyle;

// The unsigned timestamp is clamped to the largest signed 64-bit value before the cast, so a value
// above it, such as 2^64-1, formats as that maximum instead of turning negative.
std::string preview_title(const FileVersionV1& version) {
  return i18n::t_args(
      "files-history-preview-title",
      {{"time", i18n::format_time(static_cast<std::int64_t>(std::min<std::uint64_t>(
                    version.timestamp_ms, std::numeric_limits<std::int64_t>::max())))}});
}

// Upper bound on content lines put into the accessibility tree; the drawn content is not limited
// by it.
constexpr std::size_t kAccessibleContentLines = 200;

std::string compare_state(bool same) {
  return i18n::t(same ? "files-history-same" : "files-history-different");
}

/// The message the content box shows instead of content, if any.
std::optional<std::string> preview_message(const VersionPreview* preview) {
  // A null preview has not arrived yet and reads as loading. Text and image previews return no
  // message because the caller draws them; every other alternative becomes a localized message.
  if (preview == nullptr) return i18n::t("files-history-loading");
  return std::visit(
      sys::Overloaded{
          [](const TextPreview&) -> std::optional<std::string> { return std::nullopt; },
          [](const ImagePreview&) -> std::optional<std::string> { return std::nullopt; },
          [](const NoContent&) -> std::optional<std::string> {
            return i18n::t("files-history-no-content");
          },
          [](const UnsupportedContent&) -> std::optional<std::string> {
            return i18n::t("files-history-preview-unsupported");
          },
          [](ReadError e) -> std::optional<std::string> {
            return i18n::t_args("files-history-read-failed", {{"error", read_error_text(e)}});
          },
      },
      *preview);
}

// The pill is the measured text plus 7 units of padding on each side and 18 units high; the radius
// of 9 is half that height, so the ends are fully round. Text measuring 40 gives a 54-unit pill.
void draw_pill(Canvas& canvas, vask_ui::Point at, const std::string& text,
               const vask_ui::Theme& th) {
  const TextStyle style{th.font_size_small, FontWeight::Medium};
  const float width = vask_ui::TextRenderer::shared().measure(text, style).width + 14;
  const Rect pill = Rect::from_xywh(at.x, at.y, width, 18);
  canvas.fill_rounded_rect(pill, 9, th.accent.with_alpha(0.14f));
  canvas.draw_text(text, style, {pill.x0 + 7, pill.y0 + 2}, th.accent);
}

}  // namespace

// Order matters: the root fill comes first and every later part paints over it.
void HistoryView::draw(Canvas& canvas) const {
  const vask_ui::Theme& th = *theme_;
  canvas.fill_rect(g_.root, th.content_background);
  draw_header(canvas);
  draw_banner(canvas);
  draw_timeline(canvas);
  draw_detail(canvas);
}

void HistoryView::draw_header(Canvas& canvas) const {
  const vask_ui::Theme& th = *theme_;
  buttons_[Back].draw(canvas);
  const TextStyle title{th.font_size_title, FontWeight::Semibold};
  // The title starts 64 units in to clear the back button and is elided to the header width minus
  // 88, which is those 64 plus 24 on the right.
  const float x = g_.header.x0 + 64, width = g_.header.width() - 88;
  canvas.draw_text(vask_ui::elide_end(this->title(), title, width), title, {x, g_.header.y0 + 16},
                   th.text);
  // The summary appears only once at least one version is loaded; it counts all versions from the
  // session total, not only the loaded page, together with the number of current versions.
  if (session_ != nullptr && !session_->versions().empty()) {
    const std::string summary = i18n::t_args("files-history-summary",
                                             {{"versions", i18n::count(session_->total_versions())},
                                              {"heads", i18n::count(session_->heads().size())}});
    const TextStyle body{th.font_size, FontWeight::Regular};
    canvas.draw_text(vask_ui::elide_end(summary, body, width), body, {x, g_.header.y0 + 42},
                     th.text_secondary);
  }
  // A one-unit separator along the header's bottom edge.
  canvas.fill_rect({g_.header.x0, g_.header.y1 - 1, g_.header.x1, g_.header.y1}, th.separator);
}

void HistoryView::draw_banner(Canvas& canvas) const {
  const std::vector<std::string> lines = banner_lines();
  // Nothing is drawn when there are no lines or when the layout gave the banner no height.
  if (lines.empty() || g_.banner.height() <= 0) return;
  const vask_ui::Theme& th = *theme_;
  canvas.fill_rect(g_.banner, th.warning.with_alpha(0.10f));
  canvas.fill_rect({g_.banner.x0, g_.banner.y1 - 1, g_.banner.x1, g_.banner.y1}, th.separator);
  // The text lines up with the title; the warning sign sits under the back button.
  const float x = g_.banner.x0 + 64, width = g_.banner.width() - 88;
  // The first line is the heading in the warning colour; each line moves down by
  // kBannerLineHeight, and the warning sign shares the heading's baseline.
  float y = g_.banner.y0 + 10;
  const TextStyle heading{th.font_size, FontWeight::Semibold};
  canvas.draw_text("\u26A0", heading, {g_.banner.x0 + 28, y}, th.warning);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TextStyle style = i == 0 ? heading : TextStyle{th.font_size, FontWeight::Regular};
    canvas.draw_text(vask_ui::elide_end(lines[i], style, width), style, {x, y},
                     i == 0 ? th.warning : th.text_secondary);
    y += kBannerLineHeight;
  }
}

void HistoryView::draw_status(Canvas& canvas) const {
  const auto text = status_text();
  if (!text) return;
  const vask_ui::Theme& th = *theme_;
  const auto& last = session_->last_restore();
  // The text turns to the danger colour only when no restore is running and the last recorded
  // restore failed; while a restore runs, it stays secondary.
  const bool failed = !session_->restoring() && last && restore_failed(last->outcome);
  const TextStyle body{th.font_size, FontWeight::Regular};
  float y = g_.status.y0;
  // Wrapped to the status box width and cut to at most kStatusLines lines.
  for (const std::string& line :
       vask_ui::Text::wrap(*text, body, g_.status.width(), static_cast<int>(kStatusLines))) {
    canvas.draw_text(line, body, {g_.status.x0, y}, failed ? th.danger : th.text_secondary);
    y += kStatusLineHeight;
  }
}

void HistoryView::draw_timeline(Canvas& canvas) const {
  const vask_ui::Theme& th = *theme_;
  canvas.fill_rect(g_.timeline, th.sidebar_background);
  canvas.fill_rect({g_.timeline.x1, g_.timeline.y0, g_.timeline.x1 + 1, g_.timeline.y1},
                   th.separator);
  const TextStyle heading{th.font_size_small, FontWeight::Semibold};
  // The heading is drawn even without a session, so the empty sidebar still has its label.
  canvas.draw_text(i18n::t("files-history-timeline-a11y"), heading,
                   {g_.timeline.x0 + 16, g_.timeline.y0 + 14}, th.text_secondary);
  if (session_ == nullptr) return;
  // With nothing loaded, the list shows loading unless the page load reported an error, in which
  // case that error is shown.
  if (session_->versions().empty()) {
    std::string text = i18n::t("files-history-loading");
    if (session_->page_error())
      text = i18n::t_args("files-history-read-failed",
                          {{"error", read_error_text(*session_->page_error())}});
    draw_message(canvas, g_.list, text);
    return;
  }
  {
    // Rows are clipped to the list so that partly scrolled rows do not spill over the header or
    // the Older button; rows wholly outside the list are skipped.
    vask_ui::ClipScope clip(canvas, g_.list);
    for (std::size_t i = 0; i < session_->versions().size(); ++i) {
      if (row_rect(i).intersects(g_.list)) draw_row(canvas, i);
    }
  }
  // The button sits below the list, outside its clip.
  if (session_->has_older()) buttons_[Older].draw(canvas);
}

void HistoryView::draw_row(Canvas& canvas, std::size_t index) const {
  const vask_ui::Theme& th = *theme_;
  const FileVersionV1& version = session_->versions()[index];
  const Rect r = row_rect(index);
  if (session_->selected_index() == index) {
    const bool focused = focus_ == Focus::Timeline;
    // The highlight is inset 8 units horizontally and 3 vertically; it uses the focused tier only
    // while the timeline holds keyboard focus.
    canvas.fill_rounded_rect(
        r.inset({8, 3, 8, 3}), 6,
        vask_ui::chrome::shell::selection_tier(
            th, focused ? vask_ui::chrome::shell::SelectionTier::SelectedFocused
                        : vask_ui::chrome::shell::SelectionTier::Selected));
  }
  const TextStyle title{th.font_size, FontWeight::Semibold};
  const std::string text = row_title(version);
  canvas.draw_text(text, title, {r.x0 + 20, r.y0 + 9}, th.text);
  if (session_->is_head(version)) {
    const float after = vask_ui::TextRenderer::shared().measure(text, title).width;
    // The title starts at x0 + 20, so placing the pill at x0 + 28 + its width leaves an 8-unit
    // gap.
    draw_pill(canvas, {r.x0 + 28 + after, r.y0 + 9}, i18n::t("files-history-current-version-label"),
              th);
  }
  const TextStyle small{th.font_size_small, FontWeight::Regular};
  canvas.draw_text(vask_ui::elide_end(row_detail(version, names_), small, r.width() - 36), small,
                   {r.x0 + 20, r.y0 + 30}, th.text_secondary);
}

void HistoryView::draw_detail(Canvas& canvas) const {
  const vask_ui::Theme& th = *theme_;
  // Without a session or a selected version, the detail pane stays empty.
  const FileVersionV1* version = session_ != nullptr ? session_->selected() : nullptr;
  if (version == nullptr) return;
  const float x = g_.detail.x0 + kDetailPadding, width = g_.detail.width() - 2 * kDetailPadding;
  const TextStyle heading{th.font_size_title, FontWeight::Semibold};
  const std::string title = preview_title(*version);
  // The title is elided 120 units short of the full width to leave room for the current-version
  // pill.
  canvas.draw_text(vask_ui::elide_end(title, heading, width - 120), heading, {x, g_.detail.y0 + 18},
                   th.text);
  if (session_->is_head(*version)) {
    const float after = vask_ui::TextRenderer::shared().measure(title, heading).width;
    // The pill follows the drawn title: min() keeps it right after an elided title instead of past
    // the pane, 10 units further on and 3 units lower to line up with the larger font.
    draw_pill(canvas, {x + std::min(after, width - 120) + 10, g_.detail.y0 + 21},
              i18n::t("files-history-current-version"), th);
  }
  const TextStyle body{th.font_size, FontWeight::Regular};
  float y = g_.detail.y0 + 50;
  for (const std::string& line : version_lines(*version, names_)) {
    canvas.draw_text(vask_ui::elide_end(line, body, width), body, {x, y}, th.text_secondary);
    y += kInfoLineHeight;
  }
  // Only the action buttons that button_shown allows are drawn, and the accessibility tree uses
  // the same check.
  for (ButtonIndex index : {Compare, Restore, Undo, Redo}) {
    if (button_shown(index)) buttons_[index].draw(canvas);
  }
  draw_status(canvas);
  draw_content(canvas);
}

void HistoryView::draw_content(Canvas& canvas) const {
  vask_ui::surface::draw_panel(canvas, g_.content, vask_ui::chrome::shell::edge_on(*theme_));
  const Rect box = g_.content.inset(1);
  // Everything in the content box is clipped to the panel's inside, one unit in from its edge.
  vask_ui::ClipScope clip(canvas, box);
  if (session_->comparing()) {
    draw_comparison(canvas, box);
  } else {
    draw_preview(canvas, box);
  }
}

void HistoryView::draw_message(Canvas& canvas, Rect box, const std::string& text) const {
  const TextStyle body{theme_->font_size, FontWeight::Regular};
  canvas.draw_text(vask_ui::elide_end(text, body, box.width() - 32), body,
                   {box.x0 + 16, box.y0 + 16}, theme_->text_secondary);
}

void HistoryView::draw_preview(Canvas& canvas, Rect box) const {
  const VersionPreview* preview = session_->preview();
  if (auto message = preview_message(preview)) return draw_message(canvas, box, *message);
  if (const auto* image = std::get_if<ImagePreview>(preview)) {
    // The image is rewrapped only when the preview now holds a different image object than the
    // cached one, so repeated frames reuse the wrapper.
    if (!image_ || image_->first != image->image.get()) {
      const auto& rgba = *image->image;
      image_.emplace(image->image.get(), vask_ui::Image::wrap_premultiplied_rgba(
                                             rgba.width, rgba.height, rgba.pixels, image->image));
    }
    const auto& rgba = *image->image;
    const Rect inner = box.inset(16);
    // The scale fits the image inside the box without ever enlarging it. For an 800×400 image in a
    // 400×300 box, the ratios are 0.5 and 0.75, so the scale is 0.5 and a 400×200 image is
    // centered.
    const float scale = std::min({1.0f, inner.width() / static_cast<float>(rgba.width),
                                  inner.height() / static_cast<float>(rgba.height)});
    const float w = static_cast<float>(rgba.width) * scale,
                h = static_cast<float>(rgba.height) * scale;
    canvas.draw_image(
        image_->second,
        Rect::from_xywh(0, 0, static_cast<float>(rgba.width), static_cast<float>(rgba.height)),
        Rect::from_xywh(inner.center().x - w / 2, inner.center().y - h / 2, w, h));
    return;
  }
  const TextStyle body{theme_->font_size, FontWeight::Regular};
  // Lines start 12 units below the top, shifted up by the scroll offset. Lines above the box are
  // skipped without drawing, and the loop stops at the first line below it.
  float y = box.y0 + 12 - content_offset_;
  for (const auto& [line, mark] : content_lines()) {
    if (y > box.y1) break;
    if (y + kContentLineHeight > box.y0)
      canvas.draw_text(vask_ui::elide_end(line, body, box.width() - 32), body, {box.x0 + 16, y},
                       theme_->text);
    y += kContentLineHeight;
  }
}

void HistoryView::draw_comparison(Canvas& canvas, Rect box) const {
  const vask_ui::Theme& th = *theme_;
  const Comparison* c = session_->comparison();
  // A null comparison means it is still being computed.
  if (c == nullptr) return draw_message(canvas, box, i18n::t("files-history-loading"));
  if (c->error) {
    return draw_message(
        canvas, box,
        i18n::t_args("files-history-read-failed", {{"error", read_error_text(*c->error)}}));
  }
  const TextStyle body{th.font_size, FontWeight::Regular};
  float y = box.y0 + 12 - content_offset_;
  for (const auto& [line, mark] : content_lines()) {
    if (y > box.y1) break;
    if (y + kContentLineHeight > box.y0) {
      // The tinted band runs from 2 units above to 2 units below the text origin, so it covers the
      // line's glyphs.
      const Rect band{box.x0, y - 2, box.x1, y + kContentLineHeight - 2};
      vask_ui::Color ink = th.text;
      if (mark == DiffMark::Added) {
        canvas.fill_rect(band, th.success.with_alpha(0.12f));
        ink = th.success;
      } else if (mark == DiffMark::Removed) {
        canvas.fill_rect(band, th.danger.with_alpha(0.10f));
        ink = th.danger;
      }
      // Added lines get '+' and removed lines a minus sign; unchanged lines leave the marker
      // column empty.
      const char* marker = mark == DiffMark::Added     ? "+"
                           : mark == DiffMark::Removed ? "\u2212"
                                                       : "";
      canvas.draw_text(marker, body, {box.x0 + 12, y}, ink);
      // The text starts at x0 + 30, past the marker column, and is elided to the width minus 48 to
      // allow for both margins.
      canvas.draw_text(vask_ui::elide_end(line, body, box.width() - 48), body, {box.x0 + 30, y},
                       mark == DiffMark::Same ? th.text : ink);
    }
    y += kContentLineHeight;
  }
}

// Shared by drawing and accessibility. Outside comparison, only a text preview yields lines, all
// marked Same. In comparison, the list starts with a title, content and metadata verdicts and a
// blank line, so the first diff line sits at index 4.
std::vector<std::pair<std::string, DiffMark>> HistoryView::content_lines() const {
  std::vector<std::pair<std::string, DiffMark>> out;
  if (session_ == nullptr) return out;
  if (!session_->comparing()) {
    if (const auto* text = std::get_if<TextPreview>(session_->preview())) {
      for (const std::string& line : text->lines)
        out.emplace_back(line, DiffMark::Same);
    }
    return out;
  }
  const Comparison* c = session_->comparison();
  // An error or a missing comparison yields no lines; the caller shows a message instead.
  if (c == nullptr || c->error) return out;
  out.emplace_back(i18n::t("files-history-compare-title"), DiffMark::Same);
  out.emplace_back(
      i18n::t_args("files-history-compare-content", {{"state", compare_state(c->content_same)}}),
      DiffMark::Same);
  out.emplace_back(
      i18n::t_args("files-history-compare-metadata", {{"state", compare_state(c->metadata_same)}}),
      DiffMark::Same);
  out.emplace_back("", DiffMark::Same);
  for (const DiffLine& line : c->lines)
    out.emplace_back(display_line(line.text), line.mark);
  return out;
}

vask_ui::AccessNode HistoryView::accessibility() const {
  using vask_ui::AccessNode;
  using vask_ui::AccessRole;
  // The screen is one dialog named by its title; it asks for focus only while requests_focus_ is
  // set.
  AccessNode screen{.role = AccessRole::Dialog, .name = title(), .bounds = g_.root};
  screen.requests_focus = requests_focus_;
  screen.children.push_back(buttons_[Back].accessibility());
  // Without a session, only the back button is exposed.
  if (session_ == nullptr) return screen;
  if (!session_->versions().empty()) {
    screen.description = i18n::t_args("files-history-summary",
                                      {{"versions", i18n::count(session_->total_versions())},
                                       {"heads", i18n::count(session_->heads().size())}});
  }
  if (notice_) {
    // Every open conflict is read out, also those the banner has no room for.
    AccessNode banner{.role = AccessRole::Alert, .name = notice_->heading, .bounds = g_.banner};
    for (const std::string& line : notice_->conflicts)
      banner.children.push_back({.role = AccessRole::StaticText, .name = line});
    if (notice_->hint)
      banner.children.push_back({.role = AccessRole::StaticText, .name = *notice_->hint});
    screen.children.push_back(std::move(banner));
  }
  screen.children.push_back(timeline_accessibility());
  // The Older button is listed only when more versions can be loaded, which matches when it is
  // drawn.
  if (session_->has_older()) screen.children.push_back(buttons_[Older].accessibility());
  // The detail nodes exist only with a selection; content_accessibility dereferences the selected
  // version and relies on this check.
  if (const FileVersionV1* version = session_->selected()) {
    screen.children.push_back({.role = AccessRole::Heading, .name = preview_title(*version)});
    for (std::string& line : version_lines(*version, names_))
      screen.children.push_back({.role = AccessRole::StaticText, .name = std::move(line)});
    for (ButtonIndex index : {Compare, Restore, Undo, Redo}) {
      if (button_shown(index)) screen.children.push_back(buttons_[index].accessibility());
    }
    if (auto status = status_text())
      screen.children.push_back(
          {.role = AccessRole::Status, .name = std::move(*status), .bounds = g_.status});
    screen.children.push_back(content_accessibility());
  }
  return screen;
}

vask_ui::AccessNode HistoryView::timeline_accessibility() const {
  using vask_ui::AccessNode;
  using vask_ui::AccessRole;
  // One list item per loaded version, in the same order as the drawn rows.
  AccessNode list{
      .role = AccessRole::List, .name = i18n::t("files-history-timeline-a11y"), .bounds = g_.list};
  const auto& versions = session_->versions();
  for (std::size_t i = 0; i < versions.size(); ++i) {
    AccessNode row{.role = AccessRole::ListItem,
                   .name = i18n::t_args("files-history-timeline-a11y-item",
                                        {{"title", row_title(versions[i])},
                                         {"details", row_detail(versions[i], names_)}}),
                   .bounds = row_rect(i).intersect(g_.list)};
    row.states.selected = session_->selected_index() == i;
    row.states.focused = row.states.selected && focus_ == Focus::Timeline;
    row.states.current = session_->is_head(versions[i]);
    // Position is 1-based: the third row reports 3 of versions.size().
    row.position_in_set = static_cast<int>(i) + 1;
    row.set_size = static_cast<int>(versions.size());
    // The default action names the version by its id, so an invocation can be matched back to this
    // row.
    row.default_action = "files-history-version-" + versions[i].id;
    list.children.push_back(std::move(row));
  }
  return list;
}

vask_ui::AccessNode HistoryView::content_accessibility() const {
  using vask_ui::AccessNode;
  using vask_ui::AccessRole;
  const bool comparing = session_->comparing();
  AccessNode box{.role = AccessRole::Group,
                 .name = comparing ? i18n::t("files-history-compare-title")
                                   : preview_title(*session_->selected()),
                 .bounds = g_.content};
  if (!comparing) {
    // Outside comparison, a preview message or a single image node comes first, followed by any
    // text lines.
    if (auto message = preview_message(session_->preview())) {
      box.children.push_back({.role = AccessRole::StaticText, .name = *message});
    } else if (std::holds_alternative<ImagePreview>(*session_->preview())) {
      box.children.push_back({.role = AccessRole::Image, .name = box.name, .bounds = g_.content});
    }
  }
  // The first lines only: a screen reader reads on from the text, not line by line.
  auto lines = content_lines();
  // Only the first 200 lines are exposed; a longer preview or diff is cut at that point.
  if (lines.size() > kAccessibleContentLines) lines.resize(kAccessibleContentLines);
  for (auto& [line, mark] : lines) {
    if (mark == DiffMark::Same) {
      box.children.push_back({.role = AccessRole::StaticText, .name = std::move(line)});
    } else {
      // Changed lines are wrapped in an added or removed phrase, because the colour and marker
      // that show the change are not read aloud.
      box.children.push_back(
          {.role = AccessRole::StaticText,
           .name = i18n::t_args(
               mark == DiffMark::Added ? "files-history-diff-added" : "files-history-diff-removed",
               {{"line", line}})});
    }
  }
  return box;
}

}  // namespace files::history
