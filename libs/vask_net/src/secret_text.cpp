#include "vask_net/secret_text.h"

#include <string.h>

namespace vask_net {

void wipe(std::string& text) {
  // The whole buffer, not only the characters in use: a shorter secret may have replaced a longer
  // one in the same allocation. explicit_bzero is never optimised away.
  text.resize(text.capacity());
  ::explicit_bzero(text.data(), text.size());
  text.clear();
}

SecretText::~SecretText() {
  wipe(text_);
}

SecretText::SecretText(SecretText&& other) noexcept : text_(other.text_) {
  wipe(other.text_);
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe(text_);
    text_ = other.text_;
    wipe(other.text_);
  }
  return *this;
}

}  // namespace vask_net
