#pragma once
// ArgumentParser: reads the positional tuple and keyword dict a slot or
// method receives, one argument at a time in the order the caller asks, and
// refuses missing or unconvertible arguments with TypeError. Arguments
// nobody asks for are ignored.

#include "PythonBridge/PythonConversion.h"
#include "PythonBridge/PythonError.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PythonBridge {

class ArgumentParser {
public:
  ArgumentParser(std::string functionName, std::vector<PythonObject> positional,
                 std::map<std::string, PythonObject> keyword)
      : functionName_(std::move(functionName)), positional_(std::move(positional)),
        keyword_(std::move(keyword)) {}
  /// From what CPython hands a slot: the positional tuple and the keyword
  /// dict, which may be null.
  ArgumentParser(std::string functionName, PyObject *args, PyObject *kwargs);

  int64_t index() const { return index_; }

  std::optional<PythonObject> nextPositionalArgument();
  std::optional<PythonObject> keywordArgument(const std::string &name) const;
  std::optional<PythonObject> mixedArgument(const std::string &name);

  PythonObject parsePositional(std::optional<PythonObject> defaultValue = std::nullopt);
  PythonObject parseKeyword(const std::string &name,
                            std::optional<PythonObject> defaultValue = std::nullopt);
  PythonObject parseMixed(const std::string &name,
                          std::optional<PythonObject> defaultValue = std::nullopt);

  template <class T> T parsePositional(std::optional<T> defaultValue = std::nullopt) {
    if (auto argument = nextPositionalArgument()) {
      if (auto value = PythonConversion<T>::fromPython(*argument))
        return std::move(*value);
      throw error(" can't convert argument at position " + std::to_string(index_) + " to " +
                  PythonConversion<T>::typeName());
    }
    if (defaultValue)
      return std::move(*defaultValue);
    throw error(" missing required argument at position " + std::to_string(index_ + 1));
  }

  template <class T>
  T parseKeyword(const std::string &name, std::optional<T> defaultValue = std::nullopt) {
    if (auto argument = keywordArgument(name)) {
      if (auto value = PythonConversion<T>::fromPython(*argument))
        return std::move(*value);
      throw error(" can't convert argument '" + name + "' to " + PythonConversion<T>::typeName());
    }
    if (defaultValue)
      return std::move(*defaultValue);
    throw error(" missing required argument '" + name + "'");
  }

  template <class T>
  T parseMixed(const std::string &name, std::optional<T> defaultValue = std::nullopt) {
    std::optional<PythonObject> argument = mixedArgument(name);
    if (argument) {
      if (auto value = PythonConversion<T>::fromPython(*argument))
        return std::move(*value);
    } else if (defaultValue) {
      return std::move(*defaultValue);
    }
    // A missing typed mixed argument is reported with the conversion text.
    throw error(" can't convert argument '" + name + "' (position " + std::to_string(index_) +
                ") to " + PythonConversion<T>::typeName());
  }

private:
  PythonError error(const std::string &text) const {
    return PythonError::type(functionName_ + text);
  }

  std::string functionName_;
  std::vector<PythonObject> positional_;
  std::map<std::string, PythonObject> keyword_;
  int64_t index_ = 0;
};

} // namespace PythonBridge
