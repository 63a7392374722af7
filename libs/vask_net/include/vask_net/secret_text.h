#pragma once

#include <string>
#include <string_view>

namespace vask_net {

/// A credential held in memory: it is wiped when it goes away, it cannot be copied by accident
/// (only moved, or copied with `duplicate`), and it never prints.
/// Overwrites the whole buffer of `text` and empties it.
void wipe(std::string& text);

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  ~SecretText();
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  SecretText duplicate() const { return SecretText(text_); }
  /// The secret itself, for the one call that must send it.
  std::string_view reveal() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace vask_net
