/*
 * Maps file names to icon kinds by extension and draws each icon as stroked vector paths. Each
 * shape function appends segments in the coordinates of a 24-unit grid, and Grid scales and
 * offsets those into the target box. build picks the shape from kIconShapes by the enumeration
 * value, and draw_icon centres a square grid in the box and strokes the result with round caps.
 * icon_name and icon_named convert between icons and fixed names, both following the enumeration
 * order.
 */
#include "vask_ui/icons.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "vask_ui/enum_table.h"

namespace vask_ui::icons {
namespace {

// The extension is compared exactly against a name's extension after its dot is removed and it is
// lower-cased, so the entries must be lower case.
struct ExtensionIcon {
  std::string_view extension;
  Icon icon;
};

// Lower-case extensions without the dot. Kept sorted by icon for reading, searched linearly:
// the table is small and only consulted when a row is (re)built.
constexpr std::array kExtensionIcons{
    ExtensionIcon{"txt", Icon::FileText},
    ExtensionIcon{"md", Icon::FileText},
    ExtensionIcon{"rtf", Icon::FileText},
    ExtensionIcon{"doc", Icon::FileText},
    ExtensionIcon{"docx", Icon::FileText},
    ExtensionIcon{"odt", Icon::FileText},
    ExtensionIcon{"log", Icon::FileText},
    ExtensionIcon{"epub", Icon::FileText},
    ExtensionIcon{"png", Icon::FileImage},
    ExtensionIcon{"jpg", Icon::FileImage},
    ExtensionIcon{"jpeg", Icon::FileImage},
    ExtensionIcon{"gif", Icon::FileImage},
    ExtensionIcon{"webp", Icon::FileImage},
    ExtensionIcon{"svg", Icon::FileImage},
    ExtensionIcon{"bmp", Icon::FileImage},
    ExtensionIcon{"tif", Icon::FileImage},
    ExtensionIcon{"tiff", Icon::FileImage},
    ExtensionIcon{"heic", Icon::FileImage},
    ExtensionIcon{"mp3", Icon::FileAudio},
    ExtensionIcon{"flac", Icon::FileAudio},
    ExtensionIcon{"ogg", Icon::FileAudio},
    ExtensionIcon{"wav", Icon::FileAudio},
    ExtensionIcon{"m4a", Icon::FileAudio},
    ExtensionIcon{"opus", Icon::FileAudio},
    ExtensionIcon{"mp4", Icon::FileVideo},
    ExtensionIcon{"mkv", Icon::FileVideo},
    ExtensionIcon{"webm", Icon::FileVideo},
    ExtensionIcon{"mov", Icon::FileVideo},
    ExtensionIcon{"avi", Icon::FileVideo},
    ExtensionIcon{"zip", Icon::FileArchive},
    ExtensionIcon{"tar", Icon::FileArchive},
    ExtensionIcon{"gz", Icon::FileArchive},
    ExtensionIcon{"tgz", Icon::FileArchive},
    ExtensionIcon{"xz", Icon::FileArchive},
    ExtensionIcon{"bz2", Icon::FileArchive},
    ExtensionIcon{"7z", Icon::FileArchive},
    ExtensionIcon{"zst", Icon::FileArchive},
    ExtensionIcon{"c", Icon::FileCode},
    ExtensionIcon{"h", Icon::FileCode},
    ExtensionIcon{"cpp", Icon::FileCode},
    ExtensionIcon{"hpp", Icon::FileCode},
    ExtensionIcon{"rs", Icon::FileCode},
    ExtensionIcon{"py", Icon::FileCode},
    ExtensionIcon{"js", Icon::FileCode},
    ExtensionIcon{"ts", Icon::FileCode},
    ExtensionIcon{"json", Icon::FileCode},
    ExtensionIcon{"toml", Icon::FileCode},
    ExtensionIcon{"yaml", Icon::FileCode},
    ExtensionIcon{"yml", Icon::FileCode},
    ExtensionIcon{"sh", Icon::FileCode},
    ExtensionIcon{"html", Icon::FileCode},
    ExtensionIcon{"css", Icon::FileCode},
    ExtensionIcon{"xml", Icon::FileCode},
    ExtensionIcon{"go", Icon::FileCode},
    ExtensionIcon{"pdf", Icon::FilePdf},
    ExtensionIcon{"ods", Icon::FileSpreadsheet},
    ExtensionIcon{"xls", Icon::FileSpreadsheet},
    ExtensionIcon{"xlsx", Icon::FileSpreadsheet},
    ExtensionIcon{"csv", Icon::FileSpreadsheet},
    ExtensionIcon{"parquet", Icon::FileSpreadsheet},
    ExtensionIcon{"odp", Icon::FilePresentation},
    ExtensionIcon{"ppt", Icon::FilePresentation},
    ExtensionIcon{"pptx", Icon::FilePresentation},
    ExtensionIcon{"ttf", Icon::FileFont},
    ExtensionIcon{"otf", Icon::FileFont},
    ExtensionIcon{"woff", Icon::FileFont},
    ExtensionIcon{"woff2", Icon::FileFont},
};

/// Maps the 24-unit icon grid into the target box.
struct Grid {
  // x0 and y0 are the top-left corner of the square grid in target coordinates; s is target units
  // per grid unit, side / 24.
  float x0, y0, s;
  // With x0 = 10, y0 = 20 and s = 2, grid point (6, 3) lands at (22, 26).
  Point operator()(float x, float y) const { return {x0 + x * s, y0 + y * s}; }
  // Takes two opposite corners in grid units; with s = 2, rect(8.5, 10, 11.5, 13) spans 6 target
  // units each way.
  Rect rect(float x0g, float y0g, float x1g, float y1g) const {
    return {x0 + x0g * s, y0 + y0g * s, x0 + x1g * s, y0 + y1g * s};
  }
};

// A page with a folded top-right corner: the closed outline cuts the corner from (14, 3) to (19,
// 8), and the fold is a separate open subpath. Each file shape draws its mark on top of it.
void sheet_outline(Path& p, const Grid& g) {
  p.move_to(g(6, 3)).line_to(g(14, 3)).line_to(g(19, 8)).line_to(g(19, 21)).line_to(g(6, 21));
  p.close();
  p.move_to(g(14, 3)).line_to(g(14, 8)).line_to(g(19, 8));
}

// Each rounded corner is a quadratic curve whose control point is the sharp corner, with a radius
// of 1.5 grid units; the tab rises from (9, 5) to (11, 7.5).
void folder_outline(Path& p, const Grid& g) {
  p.move_to(g(3, 6.5f)).quad_to(g(3, 5), g(4.5f, 5)).line_to(g(9, 5)).line_to(g(11, 7.5f));
  p.line_to(g(19.5f, 7.5f)).quad_to(g(21, 7.5f), g(21, 9)).line_to(g(21, 17.5f));
  p.quad_to(g(21, 19), g(19.5f, 19)).line_to(g(4.5f, 19)).quad_to(g(3, 19), g(3, 17.5f));
  p.close();
}

// Document sheets: the page outline with a mark that says what the file holds.

void file(Path& p, const Grid& g) {
  sheet_outline(p, g);
}

void file_text(Path& p, const Grid& g) {
  sheet_outline(p, g);
  p.move_to(g(9, 12)).line_to(g(16, 12)).move_to(g(9, 15)).line_to(g(16, 15));
  p.move_to(g(9, 18)).line_to(g(13, 18));
}

void file_image(Path& p, const Grid& g) {
  sheet_outline(p, g);
  p.ellipse(g.rect(8.5f, 10, 11.5f, 13));
  p.move_to(g(8, 19)).line_to(g(12, 15)).line_to(g(14, 17)).line_to(g(15.5f, 15.5f));
  p.line_to(g(18, 18));
}

void file_audio(Path& p, const Grid& g) {
  sheet_outline(p, g);
  p.ellipse(g.rect(8.5f, 15.5f, 11.5f, 18.5f));
  p.move_to(g(11.5f, 17)).line_to(g(11.5f, 11)).line_to(g(15.5f, 10)).line_to(g(15.5f, 12));
}

void file_video(Path& p, const Grid& g) {
  sheet_outline(p, g);
  // The closed triangle points right; its apex y of 14.75 is midway between 11.5 and 18.
  p.move_to(g(10, 11.5f)).line_to(g(15.5f, 14.75f)).line_to(g(10, 18)).close();
}

void file_archive(Path& p, const Grid& g) {
  sheet_outline(p, g);
  // Zipper dashes run down x = 11 from the top edge with 2-unit gaps, above the clasp.
  p.move_to(g(11, 3)).line_to(g(11, 5)).move_to(g(11, 7)).line_to(g(11, 9));
  p.move_to(g(11, 11)).line_to(g(11, 13));
  // rounded_rect takes its radius in target units, so grid radii are multiplied by g.s to keep the
  // shape when the icon is scaled.
  p.rounded_rect(g.rect(9.5f, 14, 12.5f, 18), 0.8f * g.s);
}

void file_code(Path& p, const Grid& g) {
  sheet_outline(p, g);
  p.move_to(g(10.5f, 11.5f)).line_to(g(8.5f, 14.5f)).line_to(g(10.5f, 17.5f));
  p.move_to(g(14.5f, 11.5f)).line_to(g(16.5f, 14.5f)).line_to(g(14.5f, 17.5f));
}

void file_pdf(Path& p, const Grid& g) {
  sheet_outline(p, g);
  // The letter P: stem and bowl, with the bowl's two corners rounded by quadratic curves; the F
  // follows at x = 14.5.
  p.move_to(g(9, 17)).line_to(g(9, 12)).line_to(g(11, 12)).quad_to(g(12.5f, 12), g(12.5f, 13.5f));
  p.quad_to(g(12.5f, 15), g(11, 15)).line_to(g(9, 15));
  p.move_to(g(14.5f, 12)).line_to(g(16.5f, 12)).move_to(g(14.5f, 12)).line_to(g(14.5f, 17));
  p.move_to(g(14.5f, 14.5f)).line_to(g(16, 14.5f));
}

void file_spreadsheet(Path& p, const Grid& g) {
  sheet_outline(p, g);
  p.rounded_rect(g.rect(8.5f, 11, 16.5f, 18.5f), 0.5f * g.s);
  p.move_to(g(8.5f, 14.75f))
      .line_to(g(16.5f, 14.75f))
      .move_to(g(12.5f, 11))
      .line_to(g(12.5f, 18.5f));
}

void file_presentation(Path& p, const Grid& g) {
  sheet_outline(p, g);
  p.rounded_rect(g.rect(8.5f, 11, 16.5f, 16.5f), 0.5f * g.s);
  p.move_to(g(12.5f, 16.5f)).line_to(g(12.5f, 19));
}

void file_font(Path& p, const Grid& g) {
  sheet_outline(p, g);
  p.move_to(g(9, 18)).line_to(g(12.5f, 11)).line_to(g(16, 18));
  // The crossbar ends lie on the legs of the A: the left leg runs from (9, 18) to (12.5, 11), so
  // at y = 15.5 it is at x = 9 + 3.5 × 2.5 / 7 = 10.25, rounded to 10.3.
  p.move_to(g(10.3f, 15.5f)).line_to(g(14.7f, 15.5f));
}

// Places: the folder and the well-known locations of the sidebar.

void folder(Path& p, const Grid& g) {
  folder_outline(p, g);
  // The line at y = 10 divides the tab band from the body.
  p.move_to(g(3, 10)).line_to(g(21, 10));
}

void home(Path& p, const Grid& g) {
  // Roof apex at (12, 4); the walls start at y = 9.5, under the roof lines, and the door spans x
  // 10 to 14.
  p.move_to(g(3.5f, 11)).line_to(g(12, 4)).line_to(g(20.5f, 11));
  p.move_to(g(6, 9.5f)).line_to(g(6, 20)).line_to(g(18, 20)).line_to(g(18, 9.5f));
  p.move_to(g(10, 20)).line_to(g(10, 14.5f)).line_to(g(14, 14.5f)).line_to(g(14, 20));
}

void documents(Path& p, const Grid& g) {
  p.move_to(g(8, 3)).line_to(g(15, 3)).line_to(g(19, 7)).line_to(g(19, 18)).line_to(g(8, 18));
  p.close();
  // The sheet behind shows only as an open L along the left and bottom of the front page.
  p.move_to(g(5, 6)).line_to(g(5, 21)).line_to(g(15, 21));
  p.move_to(g(11, 10.5f)).line_to(g(16, 10.5f)).move_to(g(11, 13.5f)).line_to(g(16, 13.5f));
}

void downloads(Path& p, const Grid& g) {
  // A shaft with a two-segment head pointing down into an open tray.
  p.move_to(g(12, 3.5f)).line_to(g(12, 15)).move_to(g(7, 10)).line_to(g(12, 15));
  p.line_to(g(17, 10));
  p.move_to(g(4, 16)).line_to(g(4, 20)).line_to(g(20, 20)).line_to(g(20, 16));
}

void pictures(Path& p, const Grid& g) {
  p.rounded_rect(g.rect(3, 5, 21, 19), 2 * g.s);
  p.ellipse(g.rect(7, 8, 10.5f, 11.5f));
  p.move_to(g(3.5f, 17.5f)).line_to(g(9, 13)).line_to(g(12.5f, 16)).line_to(g(15.5f, 12.5f));
  p.line_to(g(20.5f, 17));
}

void music(Path& p, const Grid& g) {
  p.ellipse(g.rect(4, 15, 9, 20));
  p.ellipse(g.rect(14, 13, 19, 18));
  // The stems start at the note heads' right edges and centres: the first head spans x 4 to 9 with
  // centre y 17.5, the second x 14 to 19 with centre y 15.5; the second line is the beam.
  p.move_to(g(9, 17.5f)).line_to(g(9, 6)).line_to(g(19, 4)).line_to(g(19, 15.5f));
  p.move_to(g(9, 9.5f)).line_to(g(19, 7.5f));
}

void videos(Path& p, const Grid& g) {
  p.rounded_rect(g.rect(3, 6, 16, 18), 2 * g.s);
  // Camera body, then an open cone for the lens on its right side.
  p.move_to(g(16, 10.5f)).line_to(g(21, 7.5f)).line_to(g(21, 16.5f)).line_to(g(16, 13.5f));
}

void workspace(Path& p, const Grid& g) {
  p.ellipse(g.rect(3.5f, 3.5f, 20.5f, 20.5f));
  p.ellipse(g.rect(9, 7, 15, 13));
  // Head circle and shoulder curve inside the outer circle.
  p.move_to(g(6.5f, 18)).quad_to(g(12, 11.5f), g(17.5f, 18));
}

void root(Path& p, const Grid& g) {
  // A drive: two stacked halves split at y = 13, with a small indicator dot in the lower one.
  p.rounded_rect(g.rect(3.5f, 6, 20.5f, 18), 2 * g.s);
  p.move_to(g(3.5f, 13)).line_to(g(20.5f, 13));
  p.ellipse(g.rect(15.5f, 14.5f, 17.5f, 16.5f));
}

void trash(Path& p, const Grid& g) {
  p.move_to(g(4, 6.5f)).line_to(g(20, 6.5f));
  p.move_to(g(9, 6.5f)).line_to(g(9, 4)).line_to(g(15, 4)).line_to(g(15, 6.5f));
  p.move_to(g(6, 6.5f)).line_to(g(7, 20)).line_to(g(17, 20)).line_to(g(18, 6.5f));
  p.move_to(g(10, 10.5f)).line_to(g(10, 16.5f)).move_to(g(14, 10.5f)).line_to(g(14, 16.5f));
}

// Toolbar and controls: navigation arrows, view switches and small actions.

void back(Path& p, const Grid& g) {
  // Shaft first, then the two-segment head meeting at the tip; forward and up use the same layout
  // mirrored or turned.
  p.move_to(g(19, 12)).line_to(g(5, 12)).move_to(g(11, 6)).line_to(g(5, 12)).line_to(g(11, 18));
}

void forward(Path& p, const Grid& g) {
  p.move_to(g(5, 12)).line_to(g(19, 12)).move_to(g(13, 6)).line_to(g(19, 12)).line_to(g(13, 18));
}

void up(Path& p, const Grid& g) {
  p.move_to(g(12, 19)).line_to(g(12, 5)).move_to(g(6, 11)).line_to(g(12, 5)).line_to(g(18, 11));
}

void view_options(Path& p, const Grid& g) {
  p.ellipse(g.rect(4, 10.5f, 7, 13.5f));
  p.ellipse(g.rect(10.5f, 10.5f, 13.5f, 13.5f));
  p.ellipse(g.rect(17, 10.5f, 20, 13.5f));
}

void sort(Path& p, const Grid& g) {
  p.move_to(g(8, 19)).line_to(g(8, 5)).move_to(g(4.5f, 8.5f)).line_to(g(8, 5));
  p.line_to(g(11.5f, 8.5f));
  p.move_to(g(16, 5)).line_to(g(16, 19)).move_to(g(12.5f, 15.5f)).line_to(g(16, 19));
  p.line_to(g(19.5f, 15.5f));
}

void extract(Path& p, const Grid& g) {
  p.rounded_rect(g.rect(4, 4, 20, 10), 1.5f * g.s);
  p.move_to(g(12, 12)).line_to(g(12, 20)).move_to(g(8.5f, 16.5f)).line_to(g(12, 20));
  p.line_to(g(15.5f, 16.5f));
}

void close(Path& p, const Grid& g) {
  p.move_to(g(6, 6)).line_to(g(18, 18)).move_to(g(18, 6)).line_to(g(6, 18));
}

void view_list(Path& p, const Grid& g) {
  // Each row has a short bullet dash and a longer line, at three fixed heights.
  for (float y : {6.5f, 12.0f, 17.5f}) {
    p.move_to(g(4, y)).line_to(g(5.5f, y)).move_to(g(9, y)).line_to(g(20, y));
  }
}

void view_grid(Path& p, const Grid& g) {
  p.rounded_rect(g.rect(4, 4, 10.5f, 10.5f), 1.5f * g.s);
  p.rounded_rect(g.rect(13.5f, 4, 20, 10.5f), 1.5f * g.s);
  p.rounded_rect(g.rect(4, 13.5f, 10.5f, 20), 1.5f * g.s);
  p.rounded_rect(g.rect(13.5f, 13.5f, 20, 20), 1.5f * g.s);
}

void chevron_right(Path& p, const Grid& g) {
  p.move_to(g(9.5f, 6)).line_to(g(15.5f, 12)).line_to(g(9.5f, 18));
}

void star(Path& p, const Grid& g) {
  // Ten points alternating between outer tips and inner corners, closed back to the top tip.
  p.move_to(g(12, 3.5f)).line_to(g(14.6f, 8.9f)).line_to(g(20.5f, 9.7f)).line_to(g(16.2f, 13.8f));
  p.line_to(g(17.3f, 19.7f)).line_to(g(12, 16.9f)).line_to(g(6.7f, 19.7f)).line_to(g(7.8f, 13.8f));
  p.line_to(g(3.5f, 9.7f)).line_to(g(9.4f, 8.9f)).close();
}

void search(Path& p, const Grid& g) {
  p.ellipse(g.rect(4, 4, 16, 16));
  // The handle starts just outside the lens rim: the lens has centre (10, 10) and radius 6, and
  // (14.5, 14.5) is about 6.4 from the centre.
  p.move_to(g(14.5f, 14.5f)).line_to(g(20, 20));
}

// Pairs an icon with the function that appends its segments to a path built on a given grid.
struct IconShape {
  Icon icon;
  void (*draw)(Path& p, const Grid& g);
};

// One entry per icon, in the order of the enumeration, so an icon finds its shape by its value.
constexpr std::array kIconShapes{
    IconShape{Icon::Folder, folder},
    IconShape{Icon::File, file},
    IconShape{Icon::FileText, file_text},
    IconShape{Icon::FileImage, file_image},
    IconShape{Icon::FileAudio, file_audio},
    IconShape{Icon::FileVideo, file_video},
    IconShape{Icon::FileArchive, file_archive},
    IconShape{Icon::FileCode, file_code},
    IconShape{Icon::FilePdf, file_pdf},
    IconShape{Icon::FileSpreadsheet, file_spreadsheet},
    IconShape{Icon::FilePresentation, file_presentation},
    IconShape{Icon::FileFont, file_font},
    IconShape{Icon::Home, home},
    IconShape{Icon::Documents, documents},
    IconShape{Icon::Downloads, downloads},
    IconShape{Icon::Pictures, pictures},
    IconShape{Icon::Music, music},
    IconShape{Icon::Videos, videos},
    IconShape{Icon::Workspace, workspace},
    IconShape{Icon::Root, root},
    IconShape{Icon::Trash, trash},
    IconShape{Icon::Back, back},
    IconShape{Icon::Forward, forward},
    IconShape{Icon::Up, up},
    IconShape{Icon::ViewOptions, view_options},
    IconShape{Icon::Sort, sort},
    IconShape{Icon::Extract, extract},
    IconShape{Icon::Close, close},
    IconShape{Icon::ViewList, view_list},
    IconShape{Icon::ViewGrid, view_grid},
    IconShape{Icon::ChevronRight, chevron_right},
    IconShape{Icon::Star, star},
    IconShape{Icon::Search, search},
};
// build looks entries up by position rather than by icon, so the rows must stay in enumeration
// order; a new icon needs its row here at its value's position, ahead of this compile-time check.
static_assert(indexed_by_enumeration<kLastIcon>(kIconShapes, &IconShape::icon));

// A value past the end of the table yields an empty path, so nothing is stroked.
Path build(Icon icon, const Grid& g) {
  Path p;
  const auto index = static_cast<std::size_t>(icon);
  if (index < kIconShapes.size()) kIconShapes[index].draw(p, g);
  return p;
}

}  // namespace

// Returns the extension with its dot, taken from the last dot: "archive.tar.gz" gives ".gz",
// "notes." gives ".", while ".bashrc", "." and ".." give an empty view because a dot only at the
// start does not count.
std::string_view name_extension(std::string_view file_name) {
  if (file_name == "." || file_name == "..") return {};
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return file_name.substr(dot);
}

// Only the last path component is used; a path ending in a separator has an empty file name and
// maps to File unless is_dir is set.
Icon icon_for_path(const std::filesystem::path& path, bool is_dir) {
  return icon_for_name(path.filename().native(), is_dir);
}

// Names are indexed by the enumeration value; the static_assert ties the array's length to
// kLastIcon, so adding an enumerator without a name stops the build.
std::string_view icon_name(Icon icon) {
  // In the order of the enumeration.
  static constexpr std::string_view kNames[] = {"folder",
                                                "file",
                                                "file-text",
                                                "file-image",
                                                "file-audio",
                                                "file-video",
                                                "file-archive",
                                                "file-code",
                                                "file-pdf",
                                                "file-spreadsheet",
                                                "file-presentation",
                                                "file-font",
                                                "home",
                                                "documents",
                                                "downloads",
                                                "pictures",
                                                "music",
                                                "videos",
                                                "workspace",
                                                "root",
                                                "trash",
                                                "back",
                                                "forward",
                                                "up",
                                                "view-options",
                                                "sort",
                                                "extract",
                                                "close",
                                                "view-list",
                                                "view-grid",
                                                "chevron-right",
                                                "star",
                                                "search"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(kLastIcon) + 1);
  return kNames[static_cast<std::size_t>(icon)];
}

// Compares against each icon's name in turn, so the match is exact and case-sensitive: "file-pdf"
// gives FilePdf and "File-PDF" gives nothing.
std::optional<Icon> icon_named(std::string_view name) {
  for (int i = 0; i <= static_cast<int>(kLastIcon); ++i) {
    if (icon_name(static_cast<Icon>(i)) == name) return static_cast<Icon>(i);
  }
  return std::nullopt;
}

// Directories are always Folder whatever their name; for files the first table entry with a
// matching extension wins, and anything unlisted is File.
Icon icon_for_name(std::string_view file_name, bool is_dir) {
  if (is_dir) return Icon::Folder;
  std::string ext(name_extension(file_name));
  // Less than two characters means no extension or only a trailing dot, as with "notes.", so there
  // is nothing to look up.
  if (ext.size() < 2) return Icon::File;
  ext.erase(0, 1);
  // Each byte goes through unsigned char because std::tolower needs a non-negative value;
  // "Photo.JPG" becomes "jpg" and maps to FileImage.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ExtensionIcon& entry : kExtensionIcons) {
    if (entry.extension == ext) return entry.icon;
  }
  return Icon::File;
}

void draw_icon(Canvas& canvas, Icon icon, Rect box, Color color, float stroke_width) {
  float side = std::min(box.width(), box.height());
  if (side <= 0) return;
  // A box of zero or negative size draws nothing; otherwise a square of the shorter side is
  // centred: a 40 × 24 box at the origin gives side 24 and a grid at (8, 0) with s = 1.
  Grid g{box.x0 + (box.width() - side) / 2, box.y0 + (box.height() - side) / 2, side / 24.0f};
  // Stroke width is given for a 24-unit icon and scales with it, but never below a hairline.
  float width = std::max(1.0f, stroke_width * side / 24.0f);
  // With a stroke width of 1.5 and a 12-unit side, 1.5 × 12 / 24 = 0.75 is raised to 1.
  canvas.stroke_path(build(icon, g), color, width, LineCap::Round);
}

}  // namespace vask_ui::icons
