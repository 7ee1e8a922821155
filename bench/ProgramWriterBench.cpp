// The program writer against plain file writes: a module holding one 256 MiB
// constant record beside writing the same bytes to a file, and chains of
// 10,000 and 40,000 ops (the time should grow with the op count).

#include "compiler/dialects/RegisterDialects.h"
#include "compiler/dialects/zulk/ZulkDialect.h"
#include "compiler/serialization/ProgramWriter.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace mlir;

namespace {

constexpr int64_t kRecordBytes = int64_t(256) << 20;

MLIRContext &context() {
  static MLIRContext *context = [] {
    DialectRegistry registry;
    tarsel::registerTarselDialects(registry);
    auto *made = new MLIRContext(registry);
    made->loadAllAvailableDialects();
    return made;
  }();
  return *context;
}

/// A file in a fresh directory, removed with it by `removeScratch`.
std::string scratchPath(const char *name) {
  llvm::SmallString<128> path;
  llvm::sys::fs::createUniqueDirectory("program-writer-bench", path);
  return std::string(path) + "/" + name;
}

/// The bytes of the large record, and a module holding them as one record.
struct LargeRecord {
  LargeRecord() : bytes(kRecordBytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = char(i * 131 + 7);
    module = ModuleOp::create(UnknownLoc::get(&context()));
    OpBuilder builder(module.getBodyRegion());
    auto segment = builder.create<zulk::DataSegmentOp>(module.getLoc(), TypeRange{});
    builder.createBlock(&segment.getRegion());
    auto type = RankedTensorType::get({kRecordBytes}, builder.getIntegerType(8));
    builder.create<zulk::DataRecordOp>(module.getLoc(),
                                       DenseElementsAttr::getFromRawBuffer(type, bytes),
                                       builder.getI64IntegerAttr(64));
  }
  std::vector<char> bytes;
  ModuleOp module;
};

void removeScratch(const std::string &path) {
  llvm::sys::fs::remove_directories(llvm::sys::path::parent_path(path));
}

LargeRecord &largeRecord() {
  static LargeRecord record;
  return record;
}

void BM_WriteBytesToFile256MiB(benchmark::State &state) {
  LargeRecord &record = largeRecord();
  std::string path = scratchPath("bytes.bin");
  for (auto _ : state) {
    std::error_code error;
    llvm::raw_fd_ostream os(path, error);
    os.write(record.bytes.data(), record.bytes.size());
    os.close();
    if (error || os.has_error())
      state.SkipWithError("the write failed");
  }
  removeScratch(path);
  state.SetBytesProcessed(state.iterations() * kRecordBytes);
}

void BM_WriteProgram256MiBRecord(benchmark::State &state) {
  LargeRecord &record = largeRecord();
  std::string path = scratchPath("record.zulk");
  for (auto _ : state)
    if (failed(tarsel::writeZULKProgramFile(record.module, path, [](const llvm::Twine &) {})))
      state.SkipWithError("the write failed");
  removeScratch(path);
  state.SetBytesProcessed(state.iterations() * kRecordBytes);
}

/// A function whose entry chain holds `count` moves, each with its own
/// location.
OwningOpRef<ModuleOp> chainModule(int64_t count) {
  std::string text = R"(
    zulk.symbol @main <kind = function, name = "main", type = (tensor<2xf32>) -> (), output_intents = []>
    zulk.function @main(%a: !zulk.reg) {
      %r = zulk.value
      zulk.region "default_entrypoint" {
  )";
  for (int64_t i = 0; i < count; ++i)
    text += "zulk.move %a to %r loc(\"model.py\":" + std::to_string(i) + ":1)\n";
  text += "}}";
  return parseSourceString<ModuleOp>(text, &context());
}

void BM_WriteProgramChain(benchmark::State &state) {
  OwningOpRef<ModuleOp> module = chainModule(state.range(0));
  std::string path = scratchPath("chain.zulk");
  for (auto _ : state)
    if (failed(tarsel::writeZULKProgramFile(*module, path, [](const llvm::Twine &) {})))
      state.SkipWithError("the write failed");
  removeScratch(path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_WriteBytesToFile256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteProgram256MiBRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteProgramChain)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
