/*
 * Turns a folder into a breadcrumb trail and places that trail in a bar. build_crumbs and
 * build_remote_crumbs produce the Crumb list: a local trail starts from a workspace root, home or
 * "/", and a remote trail starts from the account. layout_crumbs turns the list into positioned
 * CrumbItems, with an icon first and middle crumbs folded into one ellipsis when space runs short.
 * clickable_element_at maps a pointer back to an element index. The layout reads only labels and
 * the Measure callback, so local and remote trails are placed alike.
 */
#include "path_bar/crumbs.h"

#include "favorites/folder_path.h"
#include "i18n/i18n.h"
#include "sys/utf8.h"

namespace files::path_bar {
namespace {

using favorites::folder_contains;
using favorites::plain_folder;

// Where the first crumb's text starts, relative to the icon's left edge.
constexpr float kIconAdvance = 24;
// The icon is a square of this side, centred vertically on the bar.
constexpr float kIconSize = 16;
// Pointer tolerance added on each side of a clickable label's x-range.
constexpr float kHitSlop = 3;
// The right inset limits the width the trail may fill before crumbs are folded.
constexpr float kLeftInset = 2;
constexpr float kRightInset = 4;

/// The root the trail starts from: the longest one holding `current`, the later on a tie.
std::optional<std::filesystem::path> containing_root(
    const std::filesystem::path& current, const std::vector<std::filesystem::path>& roots) {
  std::optional<std::filesystem::path> best;
  std::size_t best_length = 0;
  for (const auto& root : roots) {
    // Roots that do not hold current are never candidates, so with no matching root the result
    // stays empty.
    if (!folder_contains(root, current)) continue;
    std::size_t length = root.native().size();
    if (!best || length >= best_length) {
      best = root;
      best_length = length;
    }
  }
  return best;
}

Crumb first_crumb(const std::filesystem::path& current,
                  const std::optional<std::filesystem::path>& home,
                  const std::vector<std::filesystem::path>& roots) {
  if (auto root = containing_root(current, roots)) {
    // A root for which last_component yields nothing gets the translated workspace label. The
    // crumb's path is the root in plain form, so later components can be appended to it.
    return Crumb{favorites::last_component(*root).value_or(i18n::t("files-place-workspace")),
                 plain_folder(*root)};
  }
  if (home && folder_contains(*home, current)) {
    return Crumb{i18n::t("files-place-home"), plain_folder(*home)};
  }
  // Neither a workspace root nor home holds the folder, so the trail starts at the filesystem
  // root.
  return Crumb{favorites::display_text("/"), "/"};
}

}  // namespace

std::vector<Crumb> build_crumbs(const std::filesystem::path& current,
                                const std::optional<std::filesystem::path>& home,
                                const std::vector<std::filesystem::path>& workspace_roots) {
  std::vector<Crumb> crumbs{first_crumb(current, home, workspace_roots)};
  const auto start = crumbs.front().path;
  const auto plain = plain_folder(current);
  // The skip counts components rather than comparing them, so it relies on start being a prefix of
  // current. Example: start "/home/u" has 3 components ("/", "home", "u") and current is
  // "/home/u/docs/a", so part ends on "docs", giving crumbs "docs" (/home/u/docs) and "a"
  // (/home/u/docs/a).
  auto part = plain.begin();
  // Skip the components the first crumb already stands for.
  for (auto s = start.begin(); s != start.end() && part != plain.end(); ++s)
    ++part;
  // Each later crumb's path extends the previous one, so a crumb opens exactly that ancestor.
  std::filesystem::path path = start;
  for (; part != plain.end(); ++part) {
    // Only plain names make crumbs; ".." cannot be shown as a folder of its own.
    if (part->empty() || *part == "." || *part == ".." || *part == "/") continue;
    path /= *part;
    crumbs.push_back(Crumb{favorites::display_text(*part), path});
  }
  return crumbs;
}

std::vector<Crumb> build_remote_crumbs(const RemoteTrail& trail) {
  // The account crumb's empty path stands for the account's root.
  std::vector<Crumb> crumbs{Crumb{trail.account_label, ""}};
  std::string path;
  std::string_view rest = trail.folder;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // npos marks the last segment; rest becomes empty, so the loop ends after it.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Empty segments ("a//b", a trailing "/") name no folder of their own.
    if (segment.empty()) continue;
    // A slash goes in only between segments: "a//b/" yields paths "a" and "a/b".
    path += path.empty() ? "" : "/";
    path += segment;
    // A remote folder's name is the server's: shown, never obeyed.
    crumbs.push_back(Crumb{sys::visible_text(segment), path});
  }
  return crumbs;
}

vask_ui::icons::Icon trail_icon(const Crumb& first,
                                const std::vector<std::filesystem::path>& workspace_roots) {
  for (const auto& root : workspace_roots) {
    if (folder_contains(root, first.path)) return vask_ui::icons::Icon::Workspace;
  }
  if (first.path == "/") return vask_ui::icons::Icon::Root;
  // Anything neither inside a workspace root nor at "/" gets the home icon.
  return vask_ui::icons::Icon::Home;
}

std::vector<CrumbItem> layout_crumbs(const std::vector<Crumb>& crumbs, vask_ui::Rect bounds,
                                     const Measure& measure) {
  std::vector<CrumbItem> items;
  if (crumbs.empty()) return items;
  // Each separator takes its glyph width plus kSeparatorPad on both sides. This slot comes before
  // every element except the icon and the first label.
  const float separator_slot = measure(kSeparator) + 2 * kSeparatorPad;
  // Label rectangles are 13 high and the icon 16; both are centred on this line.
  const float cy = (bounds.y0 + bounds.y1) / 2;
  float x = bounds.x0 + kLeftInset;
  items.push_back(CrumbItem{.kind = CrumbItem::Kind::Icon,
                            .rect = {x, cy - kIconSize / 2, x + kIconSize, cy + kIconSize / 2}});
  x += kIconAdvance;

  auto place = [&](CrumbItem::Kind kind, std::string text, std::optional<std::size_t> crumb,
                   float width, bool separator) {
    if (separator) x += separator_slot;
    items.push_back(CrumbItem{.kind = kind,
                              .text = std::move(text),
                              .crumb = crumb,
                              .rect = {x, cy - 6.5f, x + width, cy + 6.5f},
                              .is_current = crumb && *crumb + 1 == crumbs.size(),
                              .has_separator = separator});
    x += width;
  };

  place(CrumbItem::Kind::Label, crumbs[0].label, 0, measure(crumbs[0].label), false);

  // widths[0] stays unused: the first crumb is already placed and is never folded.
  std::vector<float> widths(crumbs.size(), 0);
  // needed starts after the first label, so it ends as the right edge the whole trail would reach.
  float needed = x;
  for (std::size_t i = 1; i < crumbs.size(); ++i) {
    widths[i] = measure(crumbs[i].label);
    needed += widths[i] + separator_slot;
  }
  const float right = bounds.x1 - kRightInset;
  std::size_t first_kept = 1;
  // With only two crumbs there is nothing between the first and the current crumb to fold. An
  // overlong current label is shortened when drawn instead.
  if (needed > right && crumbs.size() >= 3) {
    // This is the space after the first label, less room for the ellipsis and its separator.
    // Example: bounds 0..300, a separator 4 wide (slot 16), a first label 40 wide (x = 66) and an
    // ellipsis 10 wide give a budget of 230 - 26 = 204. Four more crumbs 60 wide cost 76 each:
    // crumbs 4 and 3 fit (152), crumb 2 would make 228 and breaks, so first_kept = 3.
    const float budget = (right - x) - (measure(kEllipsis) + separator_slot);
    float sum = 0;
    first_kept = crumbs.size();
    // The walk goes back from the current folder and stops before crumb 0, which is already
    // placed.
    for (std::size_t i = crumbs.size() - 1; i >= 1; --i) {
      float add = widths[i] + separator_slot;
      // The current folder stays even when it alone does not fit.
      if (sum + add > budget && first_kept != crumbs.size()) break;
      sum += add;
      first_kept = i;
    }
    // Every dropped crumb collapses into this one element; it has no crumb index, so it cannot be
    // clicked.
    if (first_kept > 1) {
      place(CrumbItem::Kind::Ellipsis, std::string(kEllipsis), std::nullopt, measure(kEllipsis),
            true);
    }
  }
  // Without folding, first_kept is still 1, so every crumb follows the first.
  for (std::size_t i = first_kept; i < crumbs.size(); ++i)
    place(CrumbItem::Kind::Label, crumbs[i].label, i, widths[i], true);
  return items;
}

std::optional<std::size_t> clickable_element_at(const std::vector<CrumbItem>& elements,
                                                vask_ui::Rect bounds, vask_ui::Point p) {
  // The y-range is half-open, so the bar's bottom edge belongs to whatever lies below it.
  if (p.y < bounds.y0 || p.y >= bounds.y1) return std::nullopt;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const CrumbItem& e = elements[i];
    // The icon, the ellipsis and the current folder are skipped. The result is an element index;
    // callers read e.crumb to get the crumb.
    if (!e.crumb || e.is_current) continue;
    if (p.x >= e.rect.x0 - kHitSlop && p.x <= e.rect.x1 + kHitSlop) return i;
  }
  return std::nullopt;
}

}  // namespace files::path_bar
