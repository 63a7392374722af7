/*
 * Parses bundle text written in a subset of the Fluent syntax into a Resource of messages plus
 * errors that carry line numbers. A Parser walks the source with a single cursor. It reads
 * comments, messages, patterns that are inline or indented blocks, placeables holding variables or
 * string and number literals, and select expressions with their variants. A malformed entry
 * records its first failure at the entry's first line, and parsing then resumes at the next line
 * that can start an entry; a duplicate id keeps the first definition. Patterns are gathered as raw
 * text, indentation and placeables, then dedented by the smallest continuation indent.
 * parse_resource removes CR before LF, and variables_of and selects_of walk finished patterns,
 * descending into variants.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sys/hex.h"
#include "sys/utf8.h"
#include "vask_ui/fluent.h"

namespace vask_ui::fluent {
namespace {

// Only ASCII letters count, so an id or variable cannot start with a digit, '-', '_' or a
// non-ASCII byte.
bool is_identifier_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_identifier_char(char c) {
  return is_identifier_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// While a pattern is read, line breaks and the indentation after them are kept apart from the
// text, because the common indentation of all continuation lines is only known at the end.
struct RawIndent {
  std::size_t line_breaks = 0;
  std::size_t width = 0;
};
using RawElement = std::variant<std::string, RawIndent, Placeable>;

// s_ is a view, so the source must outlive run(). parse_resource passes either the caller's text
// or a local normalized copy that lives through the call, and every Message owns copies of its
// text.
class Parser {
 public:
  explicit Parser(std::string_view source) : s_(source) {}

  Resource run() {
    Resource resource;
    std::unordered_set<std::string> seen;
    std::string section;
    while (!at_end()) {
      const char c = cur();
      const std::size_t start = pos_;
      if (c == '\n') {
        ++pos_;
        continue;
      }
      // A line of spaces alone counts as blank; spaces followed by text mean an indented line
      // where an entry should begin.
      if (c == ' ') {
        skip_blank_inline();
        if (at_end() || cur() == '\n') continue;
        record_error(pos_, "unexpected indentation at the start of an entry");
        skip_junk(start);
        continue;
      }
      if (c == '#') {
        if (!parse_comment(section)) skip_junk(start);
        continue;
      }
      if (!is_identifier_start(c)) {
        record_error(pos_, c == '-' ? "terms are not supported" : "expected a message identifier");
        skip_junk(start);
        continue;
      }
      // error_ keeps only the first failure inside one entry, so it is cleared before each
      // message.
      error_.clear();
      std::optional<Message> message = parse_message();
      if (!message) {
        record_error(start, error_);
        skip_junk(start);
        continue;
      }
      message->section = section;
      message->line = line_of(start);
      // The later duplicate is dropped without skip_junk, because parse_message has already
      // consumed it completely.
      if (!seen.insert(message->id).second) {
        record_error(start, fmt::format("duplicate message id \"{}\"", message->id));
        continue;
      }
      resource.messages.push_back(std::move(*message));
    }
    resource.errors = std::move(errors_);
    return resource;
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  char cur() const { return at_end() ? '\0' : s_[pos_]; }
  char at(std::size_t p) const { return p < s_.size() ? s_[p] : '\0'; }

  std::size_t line_of(std::size_t p) const {
    return 1 + static_cast<std::size_t>(
                   std::count(s_.begin(), s_.begin() + std::min(p, s_.size()), '\n'));
  }

  void record_error(std::size_t p, std::string message) {
    errors_.push_back(ParseError{line_of(p), std::move(message)});
  }

  // Remembers the first failure of the entry being parsed (reported at the entry's first line);
  // returns false so that callers can write `return fail(...)`.
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // Only ' ' counts as a blank, so a tab is read as text or as the start of an entry.
  std::size_t skip_blank_inline() {
    const std::size_t start = pos_;
    while (cur() == ' ')
      ++pos_;
    return pos_ - start;
  }

  void skip_blank() {
    while (cur() == ' ' || cur() == '\n')
      ++pos_;
  }

  static bool is_entry_start(char c) { return is_identifier_start(c) || c == '#' || c == '-'; }

  // After a malformed entry, resume at the next line that can start an entry, so the rest of the
  // bundle is still read. The failure may have been noticed on such a line already (an unclosed
  // placeable runs into the next message), and that line is not skipped.
  void skip_junk(std::size_t entry_start) {
    const std::size_t nl = pos_ == 0 ? std::string_view::npos : s_.rfind('\n', pos_ - 1);
    const std::size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
    // Requiring line_start > entry_start keeps the parser from re-reading the failed entry's own
    // first line, which would loop forever.
    if (line_start > entry_start && is_entry_start(at(line_start))) {
      pos_ = line_start;
      return;
    }
    while (!at_end()) {
      const std::size_t nl = s_.find('\n', pos_);
      if (nl == std::string_view::npos) {
        pos_ = s_.size();
        return;
      }
      pos_ = nl + 1;
      if (is_entry_start(cur())) return;
    }
  }

  std::string_view rest_of_line() {
    const std::size_t nl = s_.find('\n', pos_);
    const std::size_t end = nl == std::string_view::npos ? s_.size() : nl;
    std::string_view line = s_.substr(pos_, end - pos_);
    pos_ = end;
    return line;
  }

  bool parse_comment(std::string& section) {
    std::size_t level = 0;
    while (cur() == '#') {
      ++level;
      ++pos_;
    }
    // "####" and "#x" are both refused; "#" at the very end of the source counts as a comment.
    if (level > 3 || (!at_end() && cur() != ' ' && cur() != '\n')) {
      record_error(pos_, "a comment needs a space after its \"#\" marks");
      return false;
    }
    if (cur() == ' ') ++pos_;
    std::string_view text = rest_of_line();
    // Only a "##" comment sets the section, and each later message carries it until the next "##";
    // "#" and "###" leave it unchanged.
    if (level == 2) section = std::string(text);
    return true;
  }

  std::string parse_identifier() {
    const std::size_t start = pos_;
    while (is_identifier_char(cur()))
      ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  std::optional<Message> parse_message() {
    Message message;
    message.id = parse_identifier();
    skip_blank_inline();
    if (cur() != '=') {
      fail(fmt::format("expected \"=\" after \"{}\"", message.id));
      return std::nullopt;
    }
    ++pos_;
    std::optional<Pattern> value = maybe_pattern();
    if (!value) {
      if (error_.empty()) fail(fmt::format("message \"{}\" has no value", message.id));
      return std::nullopt;
    }
    // A message ends at a line break that is not followed by a continuation line. An indented
    // line that is still there would be an attribute or a stray variant, which we do not use.
    const std::size_t save = pos_;
    skip_blank();
    // After skip_blank, a space just before the cursor means the next non-blank line is indented
    // yet was not taken as a continuation. For example, "m = hi\n    .a = x" stops at '.' and is
    // refused as an attribute; trailing blanks at the end of the source pass.
    if (pos_ > save && pos_ > 0 && s_[pos_ - 1] == ' ' && !at_end()) {
      fail(cur() == '.' ? "attributes are not supported" : "unexpected indented line");
      return std::nullopt;
    }
    // The cursor is restored so that run() consumes the newlines itself.
    pos_ = save;
    message.value = std::move(*value);
    return message;
  }

  // Finds where the next non-blank line starts and how it is indented, without consuming it.
  struct Lookahead {
    std::size_t line_breaks = 0;
    std::size_t line_start = 0;
    std::size_t indent = 0;
  };
  // Lines made only of spaces are skipped, and their newlines are counted. For example, "\n  \n
  // text" gives line_breaks 2 and indent 3, with line_start at the first of those three spaces.
  Lookahead peek_blank_block(std::size_t p) const {
    Lookahead look;
    while (p < s_.size()) {
      if (s_[p] == '\n') {
        ++look.line_breaks;
        ++p;
        continue;
      }
      std::size_t q = p;
      while (q < s_.size() && s_[q] == ' ')
        ++q;
      if (q < s_.size() && s_[q] == '\n') {
        p = q;
        continue;
      }
      look.line_start = p;
      look.indent = q - p;
      return look;
    }
    // The end of the source gives line_start equal to the source size, which is_continuation
    // rejects.
    look.line_start = s_.size();
    return look;
  }

  // A '{' continues a pattern even when unindented. Other lines need indentation and must not
  // start with '[', '*', '.' or '}', which open a variant, mark the default, start an attribute or
  // close a select.
  bool is_continuation(const Lookahead& look) const {
    const std::size_t first = look.line_start + look.indent;
    if (first >= s_.size()) return false;
    const char c = s_[first];
    if (c == '{') return true;
    if (look.indent == 0) return false;
    return c != '[' && c != '*' && c != '.' && c != '}';
  }

  // The value after "=" or after a variant key: inline on the same line, or a block that starts on
  // an indented following line. Returns nullopt when there is none (or on error).
  std::optional<Pattern> maybe_pattern() {
    skip_blank_inline();
    // Text on the same line makes an inline pattern; otherwise the value must be a continuation
    // block starting on a following line.
    if (!at_end() && cur() != '\n') return parse_pattern(false);
    const Lookahead look = peek_blank_block(pos_);
    if (!is_continuation(look)) return std::nullopt;
    pos_ = look.line_start;
    return parse_pattern(true);
  }

  std::optional<Pattern> parse_pattern(bool block) {
    std::vector<RawElement> raw;
    // The maximum stands for "no indent seen yet", so an inline pattern with no continuation lines
    // is dedented by 0.
    std::size_t common_indent = std::numeric_limits<std::size_t>::max();
    if (block) {
      const std::size_t width = skip_blank_inline();
      raw.emplace_back(RawIndent{0, width});
      common_indent = width;
    }
    while (!at_end()) {
      const char c = cur();
      if (c == '\n') {
        const Lookahead look = peek_blank_block(pos_);
        if (!is_continuation(look)) break;
        // For "m =\n    a\n      b" the raw elements are RawIndent{0,4}, "a", RawIndent{1,6}, "b".
        // The common indent is 4, so dedent gives "a\n  b".
        pos_ = look.line_start + look.indent;
        common_indent = std::min(common_indent, look.indent);
        raw.emplace_back(RawIndent{look.line_breaks, look.indent});
        continue;
      }
      if (c == '{') {
        std::optional<Placeable> placeable = parse_placeable();
        if (!placeable) return std::nullopt;
        raw.emplace_back(std::move(*placeable));
        continue;
      }
      if (c == '}') {
        fail("unbalanced \"}\" in text; write it as { \"}\" }");
        return std::nullopt;
      }
      const std::size_t start = pos_;
      while (!at_end() && cur() != '{' && cur() != '}' && cur() != '\n')
        ++pos_;
      raw.emplace_back(std::string(s_.substr(start, pos_ - start)));
    }
    return dedent(raw,
                  common_indent == std::numeric_limits<std::size_t>::max() ? 0 : common_indent);
  }

  static Pattern dedent(const std::vector<RawElement>& raw, std::size_t common_indent) {
    Pattern pattern;
    // Adjacent texts, including the newlines and spaces made from RawIndent, merge into one string
    // element; empty texts are dropped.
    auto append_text = [&pattern](std::string text) {
      if (text.empty()) return;
      if (!pattern.empty()) {
        if (auto* last = std::get_if<std::string>(&pattern.back())) {
          *last += text;
          return;
        }
      }
      pattern.emplace_back(std::move(text));
    };
    for (const RawElement& element : raw) {
      if (const auto* text = std::get_if<std::string>(&element)) {
        append_text(*text);
      } else if (const auto* indent = std::get_if<RawIndent>(&element)) {
        std::string text(indent->line_breaks, '\n');
        text.append(indent->width - std::min(indent->width, common_indent), ' ');
        append_text(std::move(text));
      } else {
        pattern.emplace_back(std::get<Placeable>(element));
      }
    }
    // Trailing blanks belong to the layout of the file, not to the message.
    if (!pattern.empty()) {
      if (auto* last = std::get_if<std::string>(&pattern.back())) {
        const std::size_t keep = last->find_last_not_of(" \n");
        if (keep == std::string::npos) {
          pattern.pop_back();
        } else {
          last->erase(keep + 1);
        }
      }
    }
    return pattern;
  }

  std::optional<InlineExpression> parse_inline_expression() {
    InlineExpression expr;
    const char c = cur();
    if (c == '$') {
      ++pos_;
      if (!is_identifier_start(cur())) {
        fail("expected a variable name after \"$\"");
        return std::nullopt;
      }
      expr.kind = InlineExpression::Kind::variable;
      expr.value = parse_identifier();
      return expr;
    }
    if (c == '"') {
      ++pos_;
      expr.kind = InlineExpression::Kind::string_literal;
      if (!parse_string_body(expr.value)) return std::nullopt;
      return expr;
    }
    // A number is an optional '-', digits, and optionally '.' with at least one more digit; there
    // is no exponent. A '-' not followed by a digit is taken as a term reference below.
    if (is_digit(c) || (c == '-' && is_digit(at(pos_ + 1)))) {
      const std::size_t start = pos_;
      if (c == '-') ++pos_;
      while (is_digit(cur()))
        ++pos_;
      if (cur() == '.') {
        ++pos_;
        if (!is_digit(cur())) {
          fail("expected digits after the decimal point");
          return std::nullopt;
        }
        while (is_digit(cur()))
          ++pos_;
      }
      expr.kind = InlineExpression::Kind::number_literal;
      expr.value = std::string(s_.substr(start, pos_ - start));
      return expr;
    }
    if (c == '{') {
      fail("nested placeables are not supported");
    } else if (c == '-') {
      fail("term references are not supported");
    } else if (is_identifier_start(c)) {
      fail("message references and functions are not supported");
    } else {
      fail("expected a variable, a string or a number in the placeable");
    }
    return std::nullopt;
  }

  bool parse_string_body(std::string& out) {
    while (true) {
      // A string literal cannot cross a line break.
      if (at_end() || cur() == '\n') return fail("unterminated string literal");
      const char c = cur();
      ++pos_;
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      const char escaped = cur();
      ++pos_;
      if (escaped == '"' || escaped == '\\') {
        out.push_back(escaped);
        continue;
      }
      const std::size_t digits = escaped == 'u' ? 4 : escaped == 'U' ? 6 : 0;
      if (digits == 0) return fail("unknown escape sequence in string literal");
      std::uint32_t cp = 0;
      for (std::size_t i = 0; i < digits; ++i) {
        const char h = cur();
        ++pos_;
        const int v = sys::hex_digit_value(h);
        if (v < 0) return fail("invalid unicode escape in string literal");
        cp = cp * 16 + static_cast<std::uint32_t>(v);
      }
      // Code points above U+10FFFF and surrogates are replaced by U+FFFD, so \UFFFFFF becomes the
      // replacement character instead of invalid UTF-8.
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
      sys::append_utf8(out, cp);
    }
  }

  std::optional<Placeable> parse_placeable() {
    ++pos_;  // "{"
    skip_blank();
    std::optional<InlineExpression> expr = parse_inline_expression();
    if (!expr) return std::nullopt;
    skip_blank();
    Placeable placeable;
    placeable.expression = std::move(*expr);
    // "->" turns the placeable into a select on the expression just read; its closing '}' is then
    // checked after the variants.
    if (cur() == '-' && at(pos_ + 1) == '>') {
      pos_ += 2;
      auto select = parse_select(placeable.expression);
      if (!select) return std::nullopt;
      placeable.select = std::move(select);
      skip_blank();
    }
    if (cur() != '}') {
      fail("expected \"}\" to close the placeable");
      return std::nullopt;
    }
    ++pos_;
    return placeable;
  }

  std::shared_ptr<const SelectExpression> parse_select(const InlineExpression& selector) {
    skip_blank_inline();
    // Only blanks may follow "->" on its line, so a variant on that same line is refused.
    if (cur() != '\n') {
      fail("the variants of a select expression start on the next line");
      return nullptr;
    }
    auto select = std::make_shared<SelectExpression>();
    select->selector = selector;
    std::size_t defaults = 0;
    while (true) {
      Variant variant;
      // Variants are read until a line starts with neither '*' nor '['. That stop leaves the
      // cursor on the select's '}' for parse_placeable to check.
      const VariantRead read = parse_variant(variant);
      if (read == VariantRead::failed) return nullptr;
      if (read == VariantRead::none_left) break;
      if (variant.is_default) {
        select->default_index = select->variants.size();
        ++defaults;
      }
      select->variants.push_back(std::move(variant));
    }
    if (select->variants.empty()) {
      fail("a select expression needs variants");
      return nullptr;
    }
    // Zero defaults and two defaults both fail, which is what lets the Resolver rely on
    // default_index.
    if (defaults != 1) {
      fail("a select expression needs exactly one default variant marked with \"*\"");
      return nullptr;
    }
    return select;
  }

  enum class VariantRead { read, none_left, failed };

  // One variant of a select expression: "*" when it is the default, its "[key]", then its value.
  // The variants end where the next line starts with neither "*" nor "[".
  VariantRead parse_variant(Variant& variant) {
    skip_blank();
    if (cur() == '*') {
      variant.is_default = true;
      ++pos_;
    }
    if (cur() != '[') {
      if (!variant.is_default) return VariantRead::none_left;
      fail("expected \"[\" after \"*\"");
      return VariantRead::failed;
    }
    ++pos_;
    if (!parse_variant_key(variant)) return VariantRead::failed;
    std::optional<Pattern> value = maybe_pattern();
    if (!value) {
      if (error_.empty()) fail(fmt::format("variant [{}] has no value", variant.key));
      return VariantRead::failed;
    }
    variant.value = std::move(*value);
    return VariantRead::read;
  }

  // A variant's key after its "[": a name or a number, then the closing "]".
  bool parse_variant_key(Variant& variant) {
    // Blanks are allowed inside the brackets, as in "[ one ]".
    skip_blank();
    if (is_identifier_start(cur())) {
      variant.key = parse_identifier();
    } else if (is_digit(cur()) || (cur() == '-' && is_digit(at(pos_ + 1)))) {
      std::optional<InlineExpression> number = parse_inline_expression();
      if (!number) return false;
      // A numeric key keeps its text as written; the Resolver compares it through strtod, so [1.0]
      // matches the number 1.
      variant.key = number->value;
      variant.numeric_key = true;
    } else {
      return fail("expected a variant key");
    }
    skip_blank();
    if (cur() != ']') return fail("expected \"]\" after the variant key");
    ++pos_;
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::vector<ParseError> errors_;
  // error_ is the current entry's first failure, moved into errors_ by run(); errors_ collects
  // every entry's failure in source order.
  std::string error_;
};

// Names are appended in order of appearance. A select's selector is its placeable's expression and
// so is included, and variables inside variants are gathered recursively; duplicates stay.
void collect_variables(const Pattern& pattern, std::vector<std::string>& out) {
  for (const PatternElement& element : pattern) {
    const auto* placeable = std::get_if<Placeable>(&element);
    if (placeable == nullptr) continue;
    if (placeable->expression.kind == InlineExpression::Kind::variable) {
      out.push_back(placeable->expression.value);
    }
    if (placeable->select) {
      for (const Variant& variant : placeable->select->variants) {
        collect_variables(variant.value, out);
      }
    }
  }
}

// Selects are listed outer first, each followed by the selects nested in its variants.
void collect_selects(const Pattern& pattern, std::vector<const SelectExpression*>& out) {
  for (const PatternElement& element : pattern) {
    const auto* placeable = std::get_if<Placeable>(&element);
    if (placeable == nullptr || !placeable->select) continue;
    out.push_back(placeable->select.get());
    for (const Variant& variant : placeable->select->variants) {
      collect_selects(variant.value, out);
    }
  }
}

}  // namespace

// The search is linear; run() already refused duplicates, so at most one message matches.
const Message* Resource::find(std::string_view id) const {
  for (const Message& message : messages) {
    if (message.id == id) return &message;
  }
  return nullptr;
}

Resource parse_resource(std::string_view source) {
  // Bundles written on another system may carry CR LF line ends; the grammar only knows LF.
  if (source.find('\r') != std::string_view::npos) {
    std::string normalized;
    normalized.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
      // Only a CR directly before an LF is removed; a lone CR stays in the text.
      if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') continue;
      normalized.push_back(source[i]);
    }
    // normalized lives until run() returns, and the Resource holds its own copies of all text, so
    // nothing in it refers to the temporary.
    return Parser(normalized).run();
  }
  return Parser(source).run();
}

std::vector<std::string> variables_of(const Pattern& pattern) {
  std::vector<std::string> names;
  collect_variables(pattern, names);
  // Sorting and then unique reduce the collected names to one sorted entry each, even when a
  // variable appears several times or in several variants.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<const SelectExpression*> selects_of(const Pattern& pattern) {
  std::vector<const SelectExpression*> selects;
  collect_selects(pattern, selects);
  return selects;
}

}  // namespace vask_ui::fluent
