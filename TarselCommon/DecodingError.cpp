#include "TarselCommon/DecodingError.h"

namespace TarselCommon {

std::string DecodingError::codingPathText() const {
  std::string text;
  for (const std::string &component : codingPath_) {
    if (!text.empty())
      text += '.';
    text += component;
  }
  return text;
}

} // namespace TarselCommon
