/*
 * Converts a "file:" URI into a local path in stages. It checks the scheme in any case, then
 * accepts an optional "//host" only when it names this machine. It rejects fragments, relative
 * paths and escapes of NUL or "/", then percent-decodes the rest. Each rejection returns its
 * reason followed by the whole URI.
 */
#include "fileops/file_uri.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "fileops/trash_info.h"

namespace files {
namespace {

constexpr std::string_view kScheme = "file:";

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

/// Empty, "localhost" or this machine's own name: the file is here.
bool is_this_host(std::string_view host) {
  if (host.empty() || equal_ignoring_case(host, "localhost")) return true;
  std::array<char, 256> name{};
  // One byte is held back from a zeroed array, so the name stays terminated even when it fills the
  // buffer; if the lookup fails, any other host counts as remote.
  if (::gethostname(name.data(), name.size() - 1) != 0) return false;
  return equal_ignoring_case(host, name.data());
}

/// "%00" cannot be in a path, and "%2F" would turn part of a name into a separator.
bool escapes_nul_or_slash(std::string_view text) {
  // substr clips at the end of the text, so a trailing "%" or "%2" never matches.
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const std::string_view escape = text.substr(at + 1, 2);
    if (escape == "00" || equal_ignoring_case(escape, "2f")) return true;
  }
  return false;
}

}  // namespace

bool is_file_uri(std::string_view text) {
  return text.size() >= kScheme.size() &&
         equal_ignoring_case(text.substr(0, kScheme.size()), kScheme);
}

std::expected<std::filesystem::path, std::string> path_from_file_uri(std::string_view uri) {
  auto fail = [&](std::string_view why) {
    return std::unexpected(std::string(why) + ": " + std::string(uri));
  };
  if (!is_file_uri(uri)) return fail("not a file URI");
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!is_this_host(host)) return fail("not a file on this computer");
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // An unescaped "#" starts a fragment, which a file has none of: "#" in a name is "%23".
  if (rest.find('#') != std::string_view::npos) return fail("not a file URI (it has a fragment)");
  if (!rest.starts_with('/')) return fail("not an absolute file URI");
  if (escapes_nul_or_slash(rest)) return fail("file URI escapes a NUL or \"/\" byte");
  auto bytes = fileops::percent_decode(rest);
  if (!bytes) return fail("broken escape in file URI");
  return std::filesystem::path(std::move(*bytes));
}

}  // namespace files
