//===- MetadataValue.cpp - metadata values as the debug-info file holds them -===//

#include "compiler/serialization/MetadataValue.h"

#include "compiler/dialects/aicode/AICodeDialect.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "llvm/ADT/TypeSwitch.h"

#include <map>

using namespace mlir;

llvm::StringRef mlir::tarsel::textBeforeNul(llvm::StringRef text) {
  return text.take_until([](char c) { return c == '\0'; });
}

namespace {

/// The low 64 bits of an integer, sign-extended when it is signed.
uint64_t low64Bits(const APInt &value, bool isSigned) {
  return (isSigned ? value.sextOrTrunc(64) : value.zextOrTrunc(64)).getZExtValue();
}

} // namespace

tarsel::MetadataValueView tarsel::viewMetadataValue(Attribute value) {
  using Kind = MetadataValueView::Kind;
  MetadataValueView view;
  llvm::TypeSwitch<Attribute>(value)
      .Case([&](IntegerAttr integer) {
        view.kind = Kind::integer;
        view.integer = low64Bits(integer.getValue(), integer.getType().isSignedInteger());
      })
      .Case([&](AICode::SerializationIntegerAttr integer) {
        view.kind = Kind::integer;
        view.integer = low64Bits(integer.getValue(), !integer.getIsUnsigned());
      })
      .Case([&](StringAttr string) {
        view.kind = Kind::string;
        view.string = textBeforeNul(string.getValue());
      })
      .Case([&](AICode::SerializationStringAttr string) {
        view.kind = Kind::string;
        view.string = textBeforeNul(string.getValue());
      })
      .Case([&](DictionaryAttr dictionary) {
        view.kind = Kind::dictionary;
        for (NamedAttribute entry : dictionary)
          view.entries.emplace_back(entry.getName().getValue(), entry.getValue());
      })
      .Case([&](AICode::SerializationDictionaryAttr dictionary) {
        // Sorted by key like a builtin dictionary; a repeated key keeps its
        // last entry, as readers of the file do.
        view.kind = Kind::dictionary;
        std::map<llvm::StringRef, Attribute> sorted;
        for (AICode::SerializationOpaqueAttr entry : dictionary.getValue())
          if (!entry.getParameters().empty())
            sorted[entry.getName()] = entry.getParameters().front();
        view.entries.assign(sorted.begin(), sorted.end());
      })
      .Case([&](ArrayAttr array) {
        view.kind = Kind::array;
        view.elements.assign(array.begin(), array.end());
      })
      .Case([&](AICode::SerializationArrayAttr array) {
        view.kind = Kind::array;
        view.elements.assign(array.getValue().begin(), array.getValue().end());
      })
      .Default([](Attribute) {});
  return view;
}
