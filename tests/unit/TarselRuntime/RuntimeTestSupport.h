#pragma once
// Helpers the runtime's unit tests share: capturing the text of the errors a
// call throws, byte vectors from integer lists, and storage over a block the
// test owns. Loading programs built by the test program builder lives in
// ProgramFromBuiltFile.h.

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntimeTests {

/// The text of the TarselError `body` throws, of any kind; "<no error>" when
/// it throws none, so that the comparison with the expected text fails.
std::string errorText(auto &&body) {
  try {
    body();
  } catch (const TarselRuntime::TarselError &error) {
    return error.what();
  }
  return "<no error>";
}

namespace detail {
/// Runs `body`, which must throw `Error` of `kind`, and returns its message;
/// fails the test when it throws nothing.
template <class Error>
std::string refusalText(auto &&body, typename Error::Kind kind, const char *errorName) {
  try {
    body();
  } catch (const Error &error) {
    EXPECT_EQ(error.kind(), kind);
    return error.message();
  }
  ADD_FAILURE() << "no " << errorName << " was thrown";
  return {};
}
} // namespace detail

/// Runs `body`, which must throw TarselError::invalidValue, and returns its
/// message; fails the test when it throws nothing.
std::string refusal(auto &&body) {
  return detail::refusalText<TarselRuntime::TarselError>(
      body, TarselRuntime::TarselError::Kind::invalidValue, "TarselError");
}

/// Runs `body`, which must throw KernelError (invalidParameters) naming
/// `kernelName`, and returns its detail message; fails the test when it
/// throws nothing, another error, or names another kernel.
std::string kernelRefusal(std::string_view kernelName, auto &&body) {
  try {
    body();
  } catch (const TarselRuntime::KernelError &error) {
    EXPECT_EQ(error.kernelName(), kernelName);
    const std::string *message = error.invalidParametersMessage();
    EXPECT_NE(message, nullptr) << error.what();
    return message ? *message : std::string();
  } catch (const std::exception &error) {
    ADD_FAILURE() << "not a KernelError: " << error.what();
    return {};
  }
  ADD_FAILURE() << "no KernelError was thrown";
  return {};
}

/// Runs `body` and expects a TarselError with exactly `message`.
void expectError(auto &&body, const std::string &message) {
  try {
    body();
    ADD_FAILURE() << "expected error: " << message;
  } catch (const TarselRuntime::TarselError &error) {
    EXPECT_EQ(std::string(error.what()), message);
  }
}

/// Runs `body`, which must refuse a program with ProgramFileError::malformed,
/// and returns the error's text; fails the test when it throws nothing.
std::string malformedText(auto &&body) {
  return detail::refusalText<TarselRuntime::ProgramFileError>(
      body, TarselRuntime::ProgramFileError::Kind::malformed, "ProgramFileError");
}

/// The bytes with the given values, in order.
inline std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values)
    out.push_back(static_cast<std::byte>(v));
  return out;
}

inline std::vector<int64_t> list(const TarselRuntime::DimensionArray &a) { return a.toVector(); }

/// Storage over a caller-owned block, starting `offset` bytes in; the block
/// is never freed by the storage's box.
inline TarselRuntime::NDArraySharedStorage storageOver(std::vector<std::byte> &block,
                                                       int64_t offset = 0) {
  TarselRuntime::NDArraySharedStorage whole(std::span<std::byte>(block),
                                            [](TarselRuntime::SharedMutableBytes::Buffer) {});
  return TarselRuntime::NDArraySharedStorage(whole.box(), offset);
}


/// A register value holding a shared array.
inline TarselRuntime::Operand arrayOperand(const TarselRuntime::SharedNDArray &array) {
  return TarselRuntime::Operand(TarselRuntime::UnsafeNDArrayReference{array});
}

/// A dense float32 shared array with the given elements.
inline TarselRuntime::SharedNDArray floats(std::initializer_list<float> values,
                                           std::vector<int64_t> shape) {
  TarselRuntime::NDArray array =
      TarselRuntime::NDArray::fromScalars<float>(values, TarselRuntime::DimensionArray(shape));
  return TarselRuntime::SharedNDArray(array.storage(), array.layout());
}

} // namespace TarselRuntimeTests
