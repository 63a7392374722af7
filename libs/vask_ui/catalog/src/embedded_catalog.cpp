/*
 * Holds message bundles, one per locale, and turns a message id plus named arguments into text.
 * Construction parses every bundle, indexes its messages by id, and picks a current bundle by
 * matching the requested or process-negotiated locale against the bundle tags, falling back to the
 * source-locale bundle. Each lookup tries the current bundle, then the source bundle. It hands the
 * pattern to a Resolver, which writes text, formats numbers through that bundle's LocaleServices
 * and chooses select variants. No call fails: unknown ids, fallbacks and missing arguments produce
 * visible text and one logged warning per distinct key.
 */
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "locale_services.h"
#include "sys/log.h"
#include "vask_ui/catalog.h"

namespace vask_ui {
namespace {

constexpr const char* kLoggerName = "vask_ui::catalog";

std::shared_ptr<spdlog::logger> catalog_logger() {
  return sys::log::get(kLoggerName);
}

// by_id views the ids and points to the messages held in resource, so the pointers stay valid only
// while resource's message vector is not changed.
struct Bundle {
  std::string locale;
  fluent::Resource resource;
  std::unordered_map<std::string_view, const fluent::Message*> by_id;
  std::unique_ptr<detail::LocaleServices> services;
};

// Counts the digits after the '.', so "2.50" gives 2 and "3" gives 0, letting a literal be
// formatted with its written precision.
int fraction_digits(std::string_view number_literal) {
  const std::size_t dot = number_literal.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(number_literal.size() - dot - 1);
}

// Formats one message. Gaps (missing arguments) are written visibly and collected, so the caller
// can report them; nothing here can fail.
class Resolver {
 public:
  Resolver(const detail::LocaleServices& services, std::span<const CatalogArg> args)
      : services_(services), args_(args) {}

  // Elements are written in order. A select placeable writes only the pattern of its chosen
  // variant, through recursion, so selects nested inside variants are resolved the same way.
  void write(const fluent::Pattern& pattern, std::string& out) {
    for (const fluent::PatternElement& element : pattern) {
      if (const auto* text = std::get_if<std::string>(&element)) {
        out += *text;
        continue;
      }
      const auto& placeable = std::get<fluent::Placeable>(element);
      if (placeable.select) {
        write(choose_variant(*placeable.select).value, out);
      } else {
        write_expression(placeable.expression, out);
      }
    }
  }

  const std::vector<std::string>& missing() const { return missing_; }

 private:
  // The search is linear, and when a name is given twice, the first argument wins.
  const ArgValue* find_arg(std::string_view name) const {
    for (const CatalogArg& arg : args_) {
      if (arg.first == name) return &arg.second;
    }
    return nullptr;
  }

  // Every failed lookup is recorded, so a missing variable used twice is listed twice; report_once
  // later collapses the repeats by key.
  const ArgValue* lookup(const std::string& name) {
    const ArgValue* value = find_arg(name);
    if (value == nullptr) missing_.push_back(name);
    return value;
  }

  void write_expression(const fluent::InlineExpression& expr, std::string& out) {
    using Kind = fluent::InlineExpression::Kind;
    switch (expr.kind) {
      case Kind::string_literal:
        out += expr.value;
        return;
      case Kind::number_literal:
        // strtod reads the literal, and fraction_digits passes on its written precision, so "2.50"
        // is formatted with 2 digits.
        out += services_.format_number(std::strtod(expr.value.c_str(), nullptr),
                                       fraction_digits(expr.value));
        return;
      case Kind::variable: {
        const ArgValue* value = lookup(expr.value);
        if (value == nullptr) {
          // A missing argument is written back as {$name}, so the gap shows in the output as well
          // as in the log.
          out += "{$" + expr.value + "}";
        } else if (value->is_number()) {
          out += services_.format_number(value->number());
        } else {
          out += value->text();
        }
        return;
      }
    }
  }

  // Fluent's matching: a number picks an exactly equal numeric key first, then its plural
  // category; text picks the variant named like it; anything else falls to the default.
  const fluent::Variant& choose_variant(const fluent::SelectExpression& select) {
    using Kind = fluent::InlineExpression::Kind;
    std::optional<double> number;
    std::string text;
    const auto& selector = select.selector;
    // A missing selector argument leaves both number and text empty, which sends the choice to the
    // default variant.
    if (selector.kind == Kind::variable) {
      if (const ArgValue* value = lookup(selector.value)) {
        if (value->is_number()) {
          number = value->number();
        } else {
          text = std::string(value->text());
        }
      }
    } else if (selector.kind == Kind::number_literal) {
      number = std::strtod(selector.value.c_str(), nullptr);
    } else {
      text = selector.value;
    }
    // With variants [0], [one] and *[other], a count of 0 picks [0] before any category is tried,
    // while 5 picks the variant whose key equals plural_category(5). If there is none, it gets the
    // default.
    if (number) {
      for (const fluent::Variant& variant : select.variants) {
        if (variant.numeric_key && std::strtod(variant.key.c_str(), nullptr) == *number)
          return variant;
      }
      const std::string category = services_.plural_category(*number);
      for (const fluent::Variant& variant : select.variants) {
        if (!variant.numeric_key && variant.key == category) return variant;
      }
    } else if (!text.empty()) {
      for (const fluent::Variant& variant : select.variants) {
        if (!variant.numeric_key && variant.key == text) return variant;
      }
    }
    // The parser accepts a select only with variants and exactly one default, so default_index
    // refers to an existing variant.
    return select.variants[select.default_index];
  }

  const detail::LocaleServices& services_;
  std::span<const CatalogArg> args_;
  std::vector<std::string> missing_;
};

}  // namespace

// current and source point into bundles. Either can be null: current when no tag matches and no
// source bundle exists, source when no bundle carries source_locale.
struct EmbeddedCatalog::Impl {
  std::vector<Bundle> bundles;
  const Bundle* current = nullptr;
  const Bundle* source = nullptr;
  std::string current_locale;
  std::shared_ptr<spdlog::logger> logger = catalog_logger();

  // format is const, so this set is mutable; the mutex guards it when format runs on several
  // threads at once.
  mutable std::mutex reported_mutex;
  mutable std::unordered_set<std::string> reported;

  // Logs a problem the first time it is seen; a text drawn every frame must not flood the log.
  void report_once(const std::string& key, std::string_view what) const {
    {
      std::lock_guard lock(reported_mutex);
      // Only the first insertion of a key logs anything, and the logging is done after the lock is
      // released.
      if (!reported.insert(key).second) return;
    }
    if (logger) logger->warn("{}", what);
  }

  void build(std::span<const BundleSource> sources, std::string_view source_locale,
             std::string_view requested) {
    bundles.reserve(sources.size());
    std::vector<std::string_view> tags;
    for (const BundleSource& source : sources) {
      Bundle bundle;
      bundle.locale = std::string(source.locale);
      // Parse errors are logged and the bad entries are left out; the rest of the bundle is still
      // used.
      bundle.resource = fluent::parse_resource(source.text);
      for (const fluent::ParseError& error : bundle.resource.errors) {
        if (logger) {
          logger->error("bundle {} line {}: {}; the entry is skipped", bundle.locale, error.line,
                        error.message);
        }
      }
      bundle.services = std::make_unique<detail::LocaleServices>(bundle.locale);
      bundles.push_back(std::move(bundle));
    }
    // The map keys view the ids inside the bundles, so they are built once the vector is final.
    for (Bundle& bundle : bundles) {
      for (const fluent::Message& message : bundle.resource.messages) {
        bundle.by_id.emplace(message.id, &message);
      }
      tags.push_back(bundle.locale);
    }
    for (const Bundle& bundle : bundles) {
      if (bundle.locale == source_locale) source = &bundle;
    }
    // When the result of match_locale is not one of the tags, no bundle matches it, and current
    // falls back to source.
    const std::string chosen = match_locale(requested, tags);
    for (const Bundle& bundle : bundles) {
      if (bundle.locale == chosen) current = &bundle;
    }
    if (current == nullptr) current = source;
    // Even with no bundle at all, current_locale still reports the source locale's name.
    current_locale = current != nullptr ? current->locale : std::string(source_locale);
  }

  std::string format(std::string_view id, std::span<const CatalogArg> args) const {
    const Bundle* bundle = nullptr;
    const fluent::Message* message = nullptr;
    // The current bundle is tried first, then the source bundle; a null entry is passed over.
    for (const Bundle* candidate : {current, source}) {
      if (candidate == nullptr) continue;
      if (auto it = candidate->by_id.find(id); it != candidate->by_id.end()) {
        bundle = candidate;
        message = it->second;
        break;
      }
    }
    if (message == nullptr) {
      // An unknown id is returned as its own text rather than as an empty string.
      report_once(std::string(id), fmt::format("unknown message id \"{}\" is shown as its id", id));
      return std::string(id);
    }
    if (bundle != current) {
      // The 0x1F separator joins the id and the kind of problem into one key. Message ids are made
      // only of letters, digits, '-' and '_', so such a key never clashes with a bare-id key.
      report_once(std::string(id) + "\x1f" + "fallback",
                  fmt::format("message \"{}\" is missing from {}; using {}", id, current_locale,
                              bundle->locale));
    }
    // The Resolver uses the services of the bundle the message came from, so a fallback message
    // gets that bundle's number format and plural rules.
    Resolver resolver(*bundle->services, args);
    std::string out;
    resolver.write(message->value, out);
    for (const std::string& name : resolver.missing()) {
      report_once(std::string(id) + "\x1f$" + name,
                  fmt::format("message \"{}\" was given no argument \"{}\"", id, name));
    }
    return out;
  }
};

EmbeddedCatalog::EmbeddedCatalog(std::span<const BundleSource> bundles,
                                 std::string_view source_locale)
    : impl_(std::make_unique<Impl>()) {
  std::vector<std::string_view> tags;
  for (const BundleSource& bundle : bundles)
    tags.push_back(bundle.locale);
  // The locale is negotiated from the process environment against the tags of the given bundles,
  // with source_locale as the fallback.
  impl_->build(bundles, source_locale,
               negotiate_locale(LocaleEnvironment::from_process(), tags, source_locale));
}

EmbeddedCatalog::EmbeddedCatalog(std::span<const BundleSource> bundles,
                                 std::string_view source_locale, std::string_view requested_locale)
    : impl_(std::make_unique<Impl>()) {
  impl_->build(bundles, source_locale, requested_locale);
}

EmbeddedCatalog::~EmbeddedCatalog() = default;

std::string EmbeddedCatalog::t(std::string_view id) const {
  return impl_->format(id, {});
}

std::string EmbeddedCatalog::t_args(std::string_view id, std::span<const CatalogArg> args) const {
  return impl_->format(id, args);
}

const std::string& EmbeddedCatalog::current_locale() const noexcept {
  return impl_->current_locale;
}

// The lookup needs an exact tag match and returns null when no bundle carries that locale.
const fluent::Resource* EmbeddedCatalog::resource(std::string_view locale) const {
  for (const Bundle& bundle : impl_->bundles) {
    if (bundle.locale == locale) return &bundle.resource;
  }
  return nullptr;
}

}  // namespace vask_ui
