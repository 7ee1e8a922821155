// Enumerated shape specifiers: one element of a shape-specifier list option,
// for example "main:(3x3;4x3)".
#ifndef QUIBC_ENUMERATEDSHAPE_H
#define QUIBC_ENUMERATEDSHAPE_H

#include "mlir/Support/LLVM.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mlir::quibc {

struct EnumeratedShape {
  /// The text after the colon, or the only name.
  std::string firstName;
  /// The text before the colon, or the only name.
  std::string secondName;
  /// One list of dimensions per shape; an empty shape stands for "*".
  std::vector<std::vector<int32_t>> shapes;

  bool operator==(const EnumeratedShape &) const = default;
};

/// Parses one specifier; on failure returns false with the message in `error`.
bool parseEnumeratedShape(llvm::StringRef element, EnumeratedShape &shape, std::string &error);
/// Writes the first name and the shapes, e.g. "main(3x3;4x3)".
void printEnumeratedShape(llvm::raw_ostream &os, const EnumeratedShape &shape);

/// While alive, parse errors of shape specifiers on this thread go to `os`
/// instead of standard error, so that a pipeline run can turn them into
/// diagnostics.
class ScopedOptionErrorStream {
public:
  explicit ScopedOptionErrorStream(llvm::raw_ostream &os);
  ~ScopedOptionErrorStream();
  ScopedOptionErrorStream(const ScopedOptionErrorStream &) = delete;
  ScopedOptionErrorStream &operator=(const ScopedOptionErrorStream &) = delete;
  /// The stream option errors currently go to.
  static llvm::raw_ostream &current();

private:
  llvm::raw_ostream *previous_;
};

} // namespace mlir::quibc

namespace llvm::cl {

/// Lets pass options hold shape specifiers.
template <>
class parser<mlir::quibc::EnumeratedShape> : public basic_parser<mlir::quibc::EnumeratedShape> {
public:
  using basic_parser::basic_parser;
  bool parse(Option &option, StringRef argName, StringRef arg, mlir::quibc::EnumeratedShape &value);
  StringRef getValueName() const override { return "shape-specifier"; }
  static void print(raw_ostream &os, const mlir::quibc::EnumeratedShape &value) {
    mlir::quibc::printEnumeratedShape(os, value);
  }
};

} // namespace llvm::cl

#endif
