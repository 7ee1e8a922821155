#include "EnumeratedShape.h"

#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"

namespace mlir::quibc {
namespace {

thread_local llvm::raw_ostream *optionErrorStream = nullptr;

std::string functionShapeError(llvm::StringRef element) {
  return ("'" + element + "' is an invalid function shape specifier!").str();
}

} // namespace

ScopedOptionErrorStream::ScopedOptionErrorStream(llvm::raw_ostream &os)
    : previous_(optionErrorStream) {
  optionErrorStream = &os;
}

ScopedOptionErrorStream::~ScopedOptionErrorStream() { optionErrorStream = previous_; }

llvm::raw_ostream &ScopedOptionErrorStream::current() {
  return optionErrorStream ? *optionErrorStream : llvm::errs();
}

bool parseEnumeratedShape(llvm::StringRef element, EnumeratedShape &shape, std::string &error) {
  size_t open = element.find('(');
  if (open == llvm::StringRef::npos || open == 0 || open + 1 >= element.size() ||
      !element.ends_with(")")) {
    error = functionShapeError(element);
    return false;
  }
  auto [before, after] = element.take_front(open).split(':');
  if (before.empty())
    before = after;
  if (after.empty())
    after = before;
  if (before.empty()) {
    error = functionShapeError(element);
    return false;
  }
  EnumeratedShape result;
  result.firstName = after.str();
  result.secondName = before.str();

  llvm::StringRef body = element.drop_front(open + 1).drop_back();
  if (body != "*") {
    llvm::SmallVector<llvm::StringRef> pieces;
    body.split(pieces, ';', /*MaxSplit=*/-1, /*KeepEmpty=*/true);
    for (llvm::StringRef piece : pieces) {
      std::vector<int32_t> dims;
      if (piece != "*") {
        llvm::SmallVector<llvm::StringRef> parts;
        piece.split(parts, 'x', /*MaxSplit=*/-1, /*KeepEmpty=*/true);
        for (llvm::StringRef part : parts) {
          int32_t dim = 0;
          // getAsInteger rejects empty text, trailing characters and values
          // outside the 32-bit range.
          if (part.empty() || part.getAsInteger(10, dim)) {
            error = ("'" + piece + "' is an invalid dimension shape!").str();
            return false;
          }
          dims.push_back(dim);
        }
      }
      result.shapes.push_back(std::move(dims));
    }
  }
  shape = std::move(result);
  return true;
}

void printEnumeratedShape(llvm::raw_ostream &os, const EnumeratedShape &shape) {
  os << shape.firstName << '(';
  if (shape.shapes.empty()) {
    os << '*';
  } else {
    llvm::interleave(
        shape.shapes, os,
        [&](const std::vector<int32_t> &dims) {
          if (dims.empty())
            os << '*';
          else
            llvm::interleave(dims, os, "x");
        },
        ";");
  }
  os << ')';
}

} // namespace mlir::quibc

namespace llvm::cl {

bool parser<mlir::quibc::EnumeratedShape>::parse(Option &option, StringRef argName, StringRef arg,
                                                 mlir::quibc::EnumeratedShape &value) {
  std::string error;
  if (mlir::quibc::parseEnumeratedShape(arg, value, error))
    return false;
  return option.error(error, argName, mlir::quibc::ScopedOptionErrorStream::current());
}

} // namespace llvm::cl
