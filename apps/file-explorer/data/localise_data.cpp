// Writes the desktop entry and the AppStream metainfo with the texts the window itself shows,
// taken from the message bundles, so the application menu calls Files what its title bar does.
//
//   files-localise-data desktop|xml TEMPLATE OUTPUT
//
// A template line holding "{{files-…}}" markers is written once with the source locale's texts
// and once more for each translation, marked with its language: "Name=…" is followed by
// "Name[de]=…", and "<name>…</name>" by "<name xml:lang="de">…</name>". A message missing from
// any bundle fails the build instead of shipping an untranslated or empty name.

#include <algorithm>
#include <expected>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/bundle_table.h"

namespace {

enum class Format { Desktop, Xml };

struct Language {
  std::string locale;
  /// How the file names the language: "de", or "pt_BR" (desktop) and "pt-BR" (XML) where two
  /// bundles share the language. Empty for the source locale.
  std::string key;
};

std::vector<Language> languages(Format format) {
  std::vector<Language> out;
  const auto table = files::i18n::bundle_table();
  for (const vask_ui::BundleSource& bundle : table) {
    std::string locale(bundle.locale);
    if (locale == files::i18n::kSourceLocale) {
      out.push_back({locale, ""});
      continue;
    }
    const std::string language = locale.substr(0, locale.find('-'));
    int sharing = 0;
    for (const vask_ui::BundleSource& other : table)
      sharing += other.locale.substr(0, other.locale.find('-')) == language ? 1 : 0;
    std::string key = sharing == 1 ? language : locale;
    if (format == Format::Desktop) std::replace(key.begin(), key.end(), '-', '_');
    out.push_back({locale, key});
  }
  return out;
}

std::string escaped(Format format, std::string_view text) {
  std::string out;
  for (char c : text) {
    if (format == Format::Xml) {
      out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    } else {
      out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
    }
  }
  return out;
}

/// The line with every marker replaced by the message in `locale`.
std::expected<std::string, std::string> fill(const std::string& line, Format format,
                                             const std::string& locale) {
  vask_ui::EmbeddedCatalog catalog(files::i18n::bundle_table(), files::i18n::kSourceLocale, locale);
  std::string out;
  std::size_t at = 0;
  for (std::size_t open; (open = line.find("{{", at)) != std::string::npos;) {
    const std::size_t close = line.find("}}", open);
    if (close == std::string::npos) return std::unexpected("unclosed marker: " + line);
    const std::string id = line.substr(open + 2, close - open - 2);
    const vask_ui::fluent::Resource* bundle = catalog.resource(locale);
    if (bundle == nullptr || bundle->find(id) == nullptr) {
      return std::unexpected("the " + locale + " bundle has no message " + id);
    }
    out += line.substr(at, open - at) + escaped(format, catalog.t(id));
    at = close + 2;
  }
  return out + line.substr(at);
}

/// "Name=x" → "Name[de]=x"; "  <name>x" → "  <name xml:lang="de">x".
std::string marked(Format format, std::string line, const std::string& key) {
  if (format == Format::Desktop) {
    line.insert(line.find('='), "[" + key + "]");
  } else {
    const std::size_t tag = line.find('<');
    line.insert(line.find_first_of(" >", tag), " xml:lang=\"" + key + "\"");
  }
  return line;
}

std::expected<std::string, std::string> localise(std::istream& in, Format format) {
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.find("{{") == std::string::npos) {
      out += line + "\n";
      continue;
    }
    for (const Language& language : languages(format)) {
      auto filled = fill(line, format, language.locale);
      if (!filled) return filled;
      out += (language.key.empty() ? *filled : marked(format, *filled, language.key)) + "\n";
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc == 4 ? argv[1] : "";
  if (kind != "desktop" && kind != "xml") {
    std::cerr << "usage: files-localise-data desktop|xml TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::cerr << "files-localise-data: cannot read " << argv[2] << "\n";
    return 1;
  }
  auto text = localise(in, kind == "desktop" ? Format::Desktop : Format::Xml);
  if (!text) {
    std::cerr << "files-localise-data: " << argv[2] << ": " << text.error() << "\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << *text;
  if (!out.flush()) {
    std::cerr << "files-localise-data: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
