#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "vask_ui/canvas.h"

/// Stroke icons drawn from paths on a 24-unit grid, scaled to any size.
namespace vask_ui::icons {

enum class Icon {
  Folder,
  File,
  FileText,
  FileImage,
  FileAudio,
  FileVideo,
  FileArchive,
  FileCode,
  FilePdf,
  FileSpreadsheet,
  FilePresentation,
  FileFont,
  Home,
  Documents,
  Downloads,
  Pictures,
  Music,
  Videos,
  Workspace,
  Root,
  Trash,
  Back,
  Forward,
  Up,
  ViewOptions,
  Sort,
  Extract,
  Close,
  ViewList,
  ViewGrid,
  ChevronRight,
  Star,
  Search,
};
inline constexpr Icon kLastIcon = Icon::Search;

/// The icon for an item: folders by their well-known names don't matter here (the places
/// sidebar chooses those); files by their extension.
Icon icon_for_path(const std::filesystem::path& path, bool is_dir);
/// The same from the item's name alone, for views that hold names and draw many items a frame.
Icon icon_for_name(std::string_view file_name, bool is_dir);
/// A stable kebab-case name of the icon ("folder", "file-pdf"), for clients that draw their own.
std::string_view icon_name(Icon icon);
/// The icon with that name; none for a name no icon has.
std::optional<Icon> icon_named(std::string_view name);

/// A file name's extension with its dot, as std::filesystem::path::extension() reads it: empty
/// for "", ".", "..", a name without a dot and a name whose only dot is its first character.
std::string_view name_extension(std::string_view file_name);

/// Draws the icon centred in `box` (square icons keep their aspect ratio).
void draw_icon(Canvas& canvas, Icon icon, Rect box, Color color, float stroke_width = 1.6f);

}  // namespace vask_ui::icons
