/*
 * Lists the sidebar's system places, maps favourite kinds to icons and works out where rows lie.
 * SidebarGeometry stacks up to three sections top to bottom: Favourites, System and Remote. Each
 * has a header followed by rows of equal height, and empty Favourites or Remote sections take no
 * space. row_rect and row_at both derive from first_row_top, so drawing and hit-testing agree on
 * every row.
 */
#include "places_sidebar/places.h"

#include <cmath>

#include "favorites/folder_path.h"
#include "i18n/i18n.h"

namespace files::places {

using vask_ui::icons::Icon;

std::vector<Place> system_places(const std::vector<std::filesystem::path>& workspace_roots,
                                 const std::optional<std::filesystem::path>& trash_folder) {
  std::vector<Place> out;
  for (const auto& root : workspace_roots) {
    // A root with no last component, such as "/", takes the translated "Workspace" name.
    out.push_back(Place{favorites::last_component(root).value_or(i18n::t("files-place-workspace")),
                        Icon::Workspace, root});
  }
  out.push_back(Place{i18n::t("files-place-root"), Icon::Root, "/"});
  if (trash_folder) out.push_back(Place{i18n::t("files-place-trash"), Icon::Trash, *trash_folder});
  return out;
}

Icon favourite_icon(favorites::FavouriteKind kind) {
  using favorites::FavouriteKind;
  switch (kind) {
    case FavouriteKind::Home:
      return Icon::Home;
    case FavouriteKind::Documents:
      return Icon::Documents;
    case FavouriteKind::Downloads:
      return Icon::Downloads;
    case FavouriteKind::Pictures:
      return Icon::Pictures;
    case FavouriteKind::Music:
      return Icon::Music;
    case FavouriteKind::Videos:
      return Icon::Videos;
    case FavouriteKind::Other:
      return Icon::Folder;
  }
  // Reached only for a value outside the listed kinds.
  return Icon::Folder;
}

SidebarGeometry::SidebarGeometry(vask_ui::Rect bounds, std::size_t favourites, std::size_t system,
                                 float scale, std::size_t remote)
    : bounds_(bounds), favourites_(favourites), system_(system), scale_(scale), remote_(remote) {}

std::size_t SidebarGeometry::count(Section section) const {
  switch (section) {
    case Section::Favourites:
      return favourites_;
    case Section::System:
      return system_;
    case Section::Remote:
      return remote_;
  }
  return 0;
}

std::optional<float> SidebarGeometry::header_top(Section section) const {
  const float top = bounds_.y0 + kInset;
  if (section == Section::Favourites) {
    if (favourites_ == 0) return std::nullopt;
    return top;
  }
  if (section == Section::Remote) {
    if (remote_ == 0) return std::nullopt;
    // Remote sits below the System rows plus one gap, so its position follows from System's and,
    // through it, from Favourites'.
    return first_row_top(Section::System) + static_cast<float>(system_) * row_height() +
           kSectionGap;
  }
  // With no favourites, System moves up to where Favourites would have started.
  if (favourites_ == 0) return top;
  return top + kHeaderHeight * scale_ + static_cast<float>(favourites_) * row_height() +
         kSectionGap;
}

float SidebarGeometry::first_row_top(Section section) const {
  // An empty Favourites or Remote section has no header top, so it falls back to the top inset.
  return header_top(section).value_or(bounds_.y0 + kInset) + kHeaderHeight * scale_;
}

vask_ui::Rect SidebarGeometry::row_rect(RowRef row) const {
  const float top = first_row_top(row.section) + static_cast<float>(row.index) * row_height();
  return {bounds_.x0 + kInset, top, bounds_.x1 - kInset, top + row_height()};
}

std::optional<RowRef> SidebarGeometry::row_at(vask_ui::Point p) const {
  // Points in the side insets hit no row.
  if (p.x < bounds_.x0 + kInset || p.x > bounds_.x1 - kInset) return std::nullopt;
  for (Section section : {Section::Favourites, Section::System, Section::Remote}) {
    if (count(section) == 0) continue;
    const float top = first_row_top(section);
    if (p.y < top) continue;
    // With scale 1, y0 = 0 and 2 favourites, the Favourites rows start at 38 and the System rows
    // at 12 + 26 + 68 + 12 + 26 = 144. For y = 150 the Favourites index is (150 − 38) / 34 → 3,
    // which is out of range, and the System index is 0. Points in headers or gaps match nothing.
    const auto index = static_cast<std::size_t>(std::floor((p.y - top) / row_height()));
    if (index < count(section)) return RowRef{section, index};
  }
  return std::nullopt;
}

}  // namespace files::places
