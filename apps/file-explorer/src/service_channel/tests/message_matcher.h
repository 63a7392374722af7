#pragma once

#include <string>
#include <string_view>

#include "i18n/i18n.h"

namespace files::testing {

/// Whether `text` is the catalog message `id` with some `error` argument, and (when given)
/// that argument is `error`.
inline bool is_message(std::string_view text, std::string_view id, std::string_view error = {}) {
  constexpr std::string_view kMark = "\x01";
  const std::string shape = i18n::t_args(id, {{"error", std::string(kMark)}});
  const auto at = shape.find(kMark);
  if (at == std::string::npos) return text == shape;
  const std::string_view before = std::string_view(shape).substr(0, at);
  const std::string_view after = std::string_view(shape).substr(at + kMark.size());
  if (!text.starts_with(before) || !text.ends_with(after) ||
      text.size() < before.size() + after.size()) {
    return false;
  }
  const std::string_view argument =
      text.substr(before.size(), text.size() - before.size() - after.size());
  return error.empty() || argument == error;
}

}  // namespace files::testing
