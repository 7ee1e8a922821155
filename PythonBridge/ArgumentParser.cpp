#include "PythonBridge/ArgumentParser.h"

namespace PythonBridge {

ArgumentParser::ArgumentParser(std::string functionName, PyObject *args, PyObject *kwargs)
    : functionName_(std::move(functionName)) {
  if (args) {
    auto positional = arrayOfObjects(PythonObject::retaining(args));
    if (!positional)
      fatalError("Expected a tuple of positional arguments.");
    positional_ = std::move(*positional);
  }
  if (kwargs) {
    auto keyword = dictionaryOfObjects(PythonObject::retaining(kwargs));
    // A keyword name without a UTF-8 form cannot be matched by any parse.
    if (!keyword)
      throw PythonError::type(functionName_ + " got a keyword argument name that is not valid text");
    keyword_ = std::move(*keyword);
  }
}

std::optional<PythonObject> ArgumentParser::nextPositionalArgument() {
  if (index_ < static_cast<int64_t>(positional_.size()))
    return positional_[static_cast<std::size_t>(index_++)];
  return std::nullopt;
}

std::optional<PythonObject> ArgumentParser::keywordArgument(const std::string &name) const {
  if (keyword_.empty())
    return std::nullopt;
  auto it = keyword_.find(name);
  if (it == keyword_.end())
    return std::nullopt;
  return it->second;
}

std::optional<PythonObject> ArgumentParser::mixedArgument(const std::string &name) {
  if (auto argument = keywordArgument(name))
    return argument;
  return nextPositionalArgument();
}

PythonObject ArgumentParser::parsePositional(std::optional<PythonObject> defaultValue) {
  if (auto argument = nextPositionalArgument())
    return *argument;
  if (defaultValue)
    return *defaultValue;
  throw error(" missing required argument at position " + std::to_string(index_ + 1));
}

PythonObject ArgumentParser::parseKeyword(const std::string &name,
                                          std::optional<PythonObject> defaultValue) {
  if (auto argument = keywordArgument(name))
    return *argument;
  if (defaultValue)
    return *defaultValue;
  throw error(" missing required argument '" + name + "'");
}

PythonObject ArgumentParser::parseMixed(const std::string &name,
                                        std::optional<PythonObject> defaultValue) {
  if (auto argument = mixedArgument(name))
    return *argument;
  if (defaultValue)
    return *defaultValue;
  throw error(" missing required argument '" + name + "' (position " +
              std::to_string(index_ + 1) + ")");
}

} // namespace PythonBridge
