// A bytecode writer and reader over a list of attributes and integers, so
// that the tests see what an op writes of its properties, in order.

#ifndef TARSEL_TESTS_UNIT_EXECDIALECT_ATTRIBUTETAPE_H
#define TARSEL_TESTS_UNIT_EXECDIALECT_ATTRIBUTETAPE_H

#include "mlir/Bytecode/BytecodeImplementation.h"
#include "mlir/IR/OperationSupport.h"

#include <gtest/gtest.h>

#include <deque>

namespace ExecDialectTests {

using namespace mlir;

/// The attributes that properties are written as, in order: a writer and a
/// reader of one bytecode version over a list. Nothing else is written in
/// the versions these tests use.
class AttributeTape {
public:
  class Writer : public DialectBytecodeWriter {
  public:
    Writer(AttributeTape &tape, int64_t version) : tape(tape), version(version) {}
    void writeAttribute(Attribute attr) override { tape.attributes.push_back(attr); }
    void writeOptionalAttribute(Attribute attr) override { tape.attributes.push_back(attr); }
    void writeType(Type) override { ADD_FAILURE() << "type written"; }
    void writeResourceHandle(const AsmDialectResourceHandle &) override { ADD_FAILURE(); }
    void writeVarInt(uint64_t value) override { tape.integers.push_back(value); }
    void writeSignedVarInt(int64_t) override { ADD_FAILURE(); }
    void writeAPIntWithKnownWidth(const APInt &) override { ADD_FAILURE(); }
    void writeAPFloatWithKnownSemantics(const APFloat &) override { ADD_FAILURE(); }
    void writeOwnedString(StringRef) override { ADD_FAILURE(); }
    void writeOwnedBlob(ArrayRef<char>) override { ADD_FAILURE(); }
    void writeOwnedBool(bool) override { ADD_FAILURE(); }
    int64_t getBytecodeVersion() const override { return version; }
    FailureOr<const DialectVersion *> getDialectVersion(StringRef) const override {
      return failure();
    }

  private:
    AttributeTape &tape;
    int64_t version;
  };

  class Reader : public DialectBytecodeReader {
  public:
    Reader(AttributeTape &tape, MLIRContext *context, uint64_t version)
        : tape(tape), context(context), version(version) {}
    InFlightDiagnostic emitError(const Twine &msg) const override {
      return mlir::emitError(UnknownLoc::get(context), msg);
    }
    FailureOr<const DialectVersion *> getDialectVersion(StringRef) const override {
      return failure();
    }
    MLIRContext *getContext() const override { return context; }
    uint64_t getBytecodeVersion() const override { return version; }
    LogicalResult readAttribute(Attribute &result) override {
      if (tape.attributes.empty())
        return failure();
      result = tape.attributes.front();
      tape.attributes.pop_front();
      return success(result != nullptr);
    }
    LogicalResult readOptionalAttribute(Attribute &result) override {
      if (tape.attributes.empty())
        return failure();
      result = tape.attributes.front();
      tape.attributes.pop_front();
      return success();
    }
    LogicalResult readType(Type &) override { return failure(); }
    LogicalResult readVarInt(uint64_t &result) override {
      if (tape.integers.empty())
        return failure();
      result = tape.integers.front();
      tape.integers.pop_front();
      return success();
    }
    LogicalResult readSignedVarInt(int64_t &) override { return failure(); }
    FailureOr<APInt> readAPIntWithKnownWidth(unsigned) override { return failure(); }
    FailureOr<APFloat> readAPFloatWithKnownSemantics(const llvm::fltSemantics &) override {
      return failure();
    }
    LogicalResult readString(StringRef &) override { return failure(); }
    LogicalResult readBlob(ArrayRef<char> &) override { return failure(); }
    LogicalResult readBool(bool &) override { return failure(); }

  private:
    FailureOr<AsmDialectResourceHandle> readResourceHandle() override { return failure(); }

    AttributeTape &tape;
    MLIRContext *context;
    uint64_t version;
  };

  /// The properties of an OpT read from a copy of the tape by a reader of
  /// `version`; failure when they do not read.
  template <typename OpT>
  FailureOr<typename OpT::Properties> readBack(MLIRContext *context, uint64_t version) const {
    AttributeTape replay = *this;
    Reader reader(replay, context, version);
    OperationState state(UnknownLoc::get(context), OpT::getOperationName());
    if (failed(OpT::readProperties(reader, state)))
      return failure();
    return state.getOrAddProperties<typename OpT::Properties>();
  }

  std::deque<Attribute> attributes;
  std::deque<uint64_t> integers;
};

} // namespace ExecDialectTests

#endif // TARSEL_TESTS_UNIT_EXECDIALECT_ATTRIBUTETAPE_H
