// Bytecode blobs, external rewriters and rewriter payloads.
#include "CompilerCAPITestSupport.h"

#include "BytecodeBlob.h"
#include "CompilerContext.h"
#include "ExternalRewriter.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinDialect.h"
#include "mlir/IR/DialectResourceBlobManager.h"

using namespace capitest;
using namespace mlir::quibc;

namespace {

struct ReleaseCounter {
  int calls = 0;
  static void release(void *context) { ++static_cast<ReleaseCounter *>(context)->calls; }
};

TEST(BytecodeBlobTest, SetAndGetBuffer) {
  const quibc_function_table_t &t = table();
  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  const void *data = nullptr;
  size_t size = 1;
  t.bytecode_blob_get_buffer(blob, &data, &size);
  EXPECT_EQ(size, 0u);

  static const char bytes[] = "abcdef";
  EXPECT_TRUE(t.bytecode_blob_set_buffer(blob, bytes, 6));
  EXPECT_FALSE(t.bytecode_blob_set_buffer(blob, bytes, 3));
  t.bytecode_blob_get_buffer(blob, &data, &size);
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(size, 6u);
  t.bytecode_blob_destroy(&blob);
}

TEST(BytecodeBlobTest, AnEmptyRangeCanBeReplaced) {
  const quibc_function_table_t &t = table();
  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  static const char bytes[] = "xy";
  EXPECT_TRUE(t.bytecode_blob_set_buffer(blob, bytes, 0));
  EXPECT_TRUE(t.bytecode_blob_set_buffer(blob, bytes, 2));
  EXPECT_FALSE(t.bytecode_blob_set_buffer(blob, bytes, 1));
  t.bytecode_blob_destroy(&blob);
}

TEST(BytecodeBlobTest, ReleaseCallbackRunsOnceOnDestroy) {
  const quibc_function_table_t &t = table();
  ReleaseCounter first, second;
  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  EXPECT_TRUE(t.bytecode_blob_set_deleter(blob, &first, &ReleaseCounter::release));
  EXPECT_FALSE(t.bytecode_blob_set_deleter(blob, &second, &ReleaseCounter::release));
  EXPECT_EQ(first.calls, 0);
  EXPECT_TRUE(t.bytecode_blob_destroy(&blob));
  EXPECT_EQ(blob, nullptr);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
}

TEST(BytecodeBlobTest, BorrowedBlobsAreViewsThatTheTableDoesNotRelease) {
  const quibc_function_table_t &t = table();
  auto buffer = llvm::MemoryBuffer::getMemBuffer("borrowed bytes", "payload", false);
  quibc_bytecode_blob_t blob = createBorrowedBlob(*buffer);
  const void *data = nullptr;
  size_t size = 0;
  t.bytecode_blob_get_buffer(blob, &data, &size);
  EXPECT_EQ(std::string(static_cast<const char *>(data), size), "borrowed bytes");
  EXPECT_FALSE(t.bytecode_blob_set_buffer(blob, "x", 1));
  EXPECT_FALSE(t.bytecode_blob_set_deleter(blob, nullptr, &ReleaseCounter::release));
  quibc_bytecode_blob_t handle = blob;
  EXPECT_FALSE(t.bytecode_blob_destroy(&handle));
  EXPECT_EQ(handle, blob);
  destroyBorrowedBlob(blob);
}

TEST(ExternalRewriterTest, OpVersionsAndCallbackOnce) {
  const quibc_function_table_t &t = table();
  quibc_external_rewriter_t handle = t.external_rewriter_create();
  auto *record = reinterpret_cast<ExternalRewriterRecord *>(handle);
  EXPECT_TRUE(t.external_rewriter_set_ir_configuration(handle, 7, 2, -1, true));
  EXPECT_TRUE(t.external_rewriter_set_op_version(handle, "tarsel.add", 10, 20250101));
  EXPECT_TRUE(t.external_rewriter_set_op_version(handle, "tarsel.add", 10, 20260101));
  EXPECT_EQ(record->dialectVersion, 7u);
  EXPECT_EQ(record->dialectEncodingScheme, 2u);
  EXPECT_EQ(record->bytecodeVersion, -1);
  EXPECT_TRUE(record->supportsExternalResources);
  EXPECT_EQ(record->opVersions.lookup("tarsel.add"), 20260101u);

  auto rewrite = +[](void *, quibc_external_rewriter_payload_t) -> quibc_bytecode_blob_t {
    return nullptr;
  };
  int a = 0, b = 0;
  EXPECT_TRUE(t.external_rewriter_set_callback(handle, rewrite, &a));
  EXPECT_FALSE(t.external_rewriter_set_callback(handle, rewrite, &b));
  EXPECT_EQ(record->rewriteContext, &a);
  t.external_rewriter_destroy(&handle);
}

/// What the rewriter callback saw of its payload.
struct SeenPayload {
  std::string bytecode;
  std::optional<std::string> inputDirectory;
  std::string assetDirectory;
  bool resourceFound = false;
  std::string resource;
  bool missingResourceFound = true;
  ReleaseCounter resultRelease;
  std::string result = "rewritten module";
};

quibc_bytecode_blob_t recordingRewrite(void *context, quibc_external_rewriter_payload_t payload) {
  const quibc_function_table_t &t = table();
  auto &seen = *static_cast<SeenPayload *>(context);
  quibc_bytecode_blob_t input = *t.payload_get_bytecode(payload);
  const void *data = nullptr;
  size_t size = 0;
  t.bytecode_blob_get_buffer(input, &data, &size);
  seen.bytecode.assign(static_cast<const char *>(data), size);
  const char *path = reinterpret_cast<const char *>(1);
  t.payload_get_input_directory(payload, &path, &size);
  if (path)
    seen.inputDirectory = std::string(path, size);
  t.payload_get_asset_directory(payload, &path, &size);
  seen.assetDirectory.assign(path, size);
  seen.resourceFound = t.payload_get_resource(payload, "weights", 7, &data, &size);
  if (seen.resourceFound)
    seen.resource.assign(static_cast<const char *>(data), size);
  seen.missingResourceFound = t.payload_get_resource(payload, "absent", 6, &data, &size);
  t.payload_emit_error(payload, "delegate said no", 16);

  quibc_bytecode_blob_t result = t.bytecode_blob_create();
  t.bytecode_blob_set_buffer(result, seen.result.data(), seen.result.size());
  t.bytecode_blob_set_deleter(result, &seen.resultRelease, &ReleaseCounter::release);
  return result;
}

TEST(RewriterPayloadTest, CallbackReadsThePayloadAndAnswersWithABlob) {
  std::unique_ptr<mlir::MLIRContext> context = createCompilerContext();
  // A resource blob in the builtin dialect's blob manager.
  static const char weights[] = {'w', '8', 0, 1};
  auto &manager = mlir::DenseResourceElementsHandle::getManagerInterface(context.get());
  manager.getBlobManager().insert(
      "weights", mlir::UnmanagedAsmResourceBlob::allocateInferAlign(llvm::ArrayRef<char>(weights, 4)));

  SeenPayload seen;
  ExternalRewriterRecord rewriter;
  rewriter.rewrite = &recordingRewrite;
  rewriter.rewriteContext = &seen;
  std::vector<std::string> errors;
  RewriterPayload payload;
  payload.bytecode = llvm::MemoryBuffer::getMemBufferCopy("input bytecode");
  payload.assetDirectory = "/assets";
  payload.emitError = [&](llvm::StringRef message) { errors.push_back(message.str()); };
  payload.context = context.get();

  std::unique_ptr<BlobBuffer> result = callExternalRewriter(rewriter, payload);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result->data(), result->size()), "rewritten module");
  EXPECT_EQ(seen.bytecode, "input bytecode");
  EXPECT_EQ(seen.inputDirectory, std::nullopt);
  EXPECT_EQ(seen.assetDirectory, "/assets");
  EXPECT_TRUE(seen.resourceFound);
  EXPECT_EQ(seen.resource, std::string(weights, 4));
  EXPECT_FALSE(seen.missingResourceFound);
  EXPECT_EQ(errors, std::vector<std::string>{"delegate said no"});
  // The returned blob's bytes are released when the pass is done with them.
  EXPECT_EQ(seen.resultRelease.calls, 0);
  result.reset();
  EXPECT_EQ(seen.resultRelease.calls, 1);

  payload.inputDirectory = "/inputs";
  callExternalRewriter(rewriter, payload);
  EXPECT_EQ(seen.inputDirectory, "/inputs");
}

TEST(RewriterPayloadTest, NoBlobOrNoCallbackGivesNoBuffer) {
  std::unique_ptr<mlir::MLIRContext> context = createCompilerContext();
  RewriterPayload payload;
  payload.bytecode = llvm::MemoryBuffer::getMemBufferCopy("x");
  payload.context = context.get();
  ExternalRewriterRecord withoutCallback;
  EXPECT_EQ(callExternalRewriter(withoutCallback, payload), nullptr);
  ExternalRewriterRecord failing;
  failing.rewrite = +[](void *, quibc_external_rewriter_payload_t) -> quibc_bytecode_blob_t {
    return nullptr;
  };
  EXPECT_EQ(callExternalRewriter(failing, payload), nullptr);
}

TEST(RewriterPayloadTest, ABorrowedAnswerIsCopiedNotTakenFromThePayload) {
  std::unique_ptr<mlir::MLIRContext> context = createCompilerContext();
  RewriterPayload payload;
  payload.bytecode = llvm::MemoryBuffer::getMemBufferCopy("same bytes");
  payload.context = context.get();
  ExternalRewriterRecord echo;
  echo.rewrite = +[](void *, quibc_external_rewriter_payload_t p) {
    return *table().payload_get_bytecode(p);
  };
  std::unique_ptr<BlobBuffer> result = callExternalRewriter(echo, payload);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result->data(), result->size()), "same bytes");
  EXPECT_NE(result->data(), payload.bytecode->getBufferStart());
}

} // namespace
