#pragma once
// The error of writing a value as JSON: the value has no JSON form (a number
// that is not finite, text that is not UTF-8, nesting beyond the bound that
// the reader accepts). Nothing is written when it is raised.

#include <exception>
#include <string>

namespace TarselAsset {

class EncodingError : public std::exception {
public:
  explicit EncodingError(std::string message) : message_(std::move(message)) {}

  const std::string &message() const noexcept { return message_; }
  const char *what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

} // namespace TarselAsset
