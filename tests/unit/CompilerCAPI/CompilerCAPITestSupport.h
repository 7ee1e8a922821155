// Shared helpers of the compiler function-table tests.
#ifndef COMPILERCAPI_TESTSUPPORT_H
#define COMPILERCAPI_TESTSUPPORT_H

#include "quibc/QuibcFunctionTable.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace capitest {

/// The function table, filled once for the test program.
inline const quibc_function_table_t &table() {
  static quibc_function_table_t filled = [] {
    quibc_function_table_t t{};
    quibc_initialize(&t);
    return t;
  }();
  return filled;
}

/// Collects the messages handed to a log callback.
struct LogCollector {
  std::vector<std::string> messages;
  static void append(void *context, const char *data, size_t size) {
    static_cast<LogCollector *>(context)->messages.emplace_back(data, size);
  }
  std::string joined() const {
    std::string all;
    for (const std::string &message : messages)
      all += message + "\n";
    return all;
  }
};

/// Receives one string from a metadata accessor.
inline void storeString(void *context, const char *data, size_t size) {
  *static_cast<std::string *>(context) = std::string(data, size);
}

/// Owns a context and the modules parsed in it for one test.
class ContextFixture : public ::testing::Test {
protected:
  void SetUp() override { context_ = table().context_create(); }
  void TearDown() override {
    for (quibc_module_t &module : modules_)
      if (module)
        table().module_destroy(&module);
    table().context_destroy(&context_);
  }

  quibc_module_t parse(const std::string &text) {
    quibc_module_t module = table().module_parse_text(context_, text.data(), text.size());
    if (module)
      modules_.push_back(module);
    return module;
  }
  quibc_module_t keep(quibc_module_t module) {
    if (module)
      modules_.push_back(module);
    return module;
  }

  quibc_context_t context_ = nullptr;
  std::vector<quibc_module_t> modules_;
};

/// A fresh directory removed with its contents at the end of the test.
class ScratchDirectory {
public:
  ScratchDirectory() {
    llvm::SmallString<128> path;
    if (llvm::sys::fs::createUniqueDirectory("quibc-test", path))
      ADD_FAILURE() << "cannot create a scratch directory";
    path_ = std::string(path);
  }
  ~ScratchDirectory() { llvm::sys::fs::remove_directories(path_); }
  std::string file(llvm::StringRef name) const {
    llvm::SmallString<128> path(path_);
    llvm::sys::path::append(path, name);
    return std::string(path);
  }
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

inline std::optional<std::string> readFile(const std::string &path) {
  auto buffer = llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/false);
  if (!buffer)
    return std::nullopt;
  return (*buffer)->getBuffer().str();
}

/// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name))
      previous_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (previous_)
      setenv(name_, previous_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char *name_;
  std::optional<std::string> previous_;
};

/// Captures what the module prints through module_dump and similar.
inline std::string printModule(quibc_module_t module) {
  ::testing::internal::CaptureStdout();
  table().module_dump(module);
  return ::testing::internal::GetCapturedStdout();
}

} // namespace capitest

#endif
