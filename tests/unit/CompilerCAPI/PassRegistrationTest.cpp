// Every pass argument and named pipeline of the compiler is registered by the
// one-time initialization.
#include "CompilerCAPITestSupport.h"

#include "mlir/Pass/PassRegistry.h"

using namespace capitest;

namespace {

TEST(PassRegistrationTest, EveryPassArgumentIsRegistered) {
  (void)table();
  const char *arguments[] = {
      // upstream transforms
      "bubble-down-memory-space-casts", "cse", "canonicalize", "composite-fixed-point-pass",
      "control-flow-sink", "generate-runtime-verification", "inline", "snapshot-op-locations",
      "loop-invariant-code-motion", "loop-invariant-subset-hoisting", "mem2reg", "print-ir",
      "print-op-stats", "remove-dead-values", "sccp", "sroa", "strip-debuginfo", "symbol-dce",
      "symbol-privatize", "topological-sort", "view-op-graph",
      // conversions
      "convert-aicode-to-vlumora", "convert-vell-to-exec", "convert-vell-to-scf",
      "convert-debuginfo-to-versioned-locations", "convert-exec-to-zulk", "convert-from-aicode",
      "convert-zulk-to-visualization", "convert-to-aicode", "convert-vlumora-to-aicode",
      "infer-output-mappings", "convert-torchimport-to-vell",
      // graph passes
      "schedule-asap", "cast-f32-ops-to-f16", "convert-to-kvt-runtime", "deduplicate-graphs",
      "elim-redundant-handle-ops", "enumerated-shape-entry-points",
      "enumerated-shape-entry-points-from-arg-attrs", "flatten-nested-symbols",
      "fold-transpose-reshape", "fuse-conv-and-batch-norm", "fuse-gelu-tanh-approximation",
      "inline-isolated-groups", "materialize-enumerated-shapes", "propagate-handle-updates",
      "squash-slice-updates", "unflatten-nested-symbols", "unwrap-decomposable-ops",
      // execution passes
      "buffer-deallocation", "collapse-statically-shaped-allocs", "convert-encoding-functions",
      "copy-elision", "external-allocations", "inference-invariant-code-motion",
      "insert-mem-barriers", "lower-exec-intrinsics-to-calls", "outline-await-regions",
      // transforms
      "apply-pdl-patterns", "bisect-graph", "compile-for-delegates", "constant-propagation",
      "decompose-complex", "deduplicate-constants-attrs", "define-graph-output-intents",
      "disallow-interpreted-ops", "vell-elide-broadcast", "elide-logical-copies",
      "vell-elide-reranking", "fold-constexpr-ops", "inline-debuginfo-location-scopes",
      "insert-target-spec", "insert-udml-imports", "isolate-externalized-graphs",
      "mark-composite-ops-for-inlining", "mark-mutable-constants", "normalize-composite-op-attrs",
      "outline-composite-ops", "promote-hardware-backed-io-to-graph-boundaries",
      "remove-constants", "remove-externalized-graphs", "remove-symbolic-types",
      "replace-decomposable-ops", "replace-locations-with-debuginfo", "resolve-imports",
      "resolve-interpreter-rope-gather", "resolve-llo-mapped-composites", "resolve-output-maps",
      "segment-delegated-graphs", "segment-for-delegates", "strip-independent-streaming-adapters",
      "type-propagation", "unflatten-torch-modules", "update-signature-to-handles",
      "verify-unique-debuginfo-record-ops",
      // program passes
      "extract-delegate-symbols", "extract-zulk-functions", "replace-get-context-with-constant",
      "resolve-jump-labels", "simplify-zulk-functions",
      // versioning
      "downgrade-to-version", "upgrade-to-latest-version", "verify-intent-providers"};
  for (const char *argument : arguments)
    EXPECT_NE(mlir::PassInfo::lookup(argument), nullptr) << argument;
}

TEST(PassRegistrationTest, NamedPipelinesAreRegisteredWithTheirDescriptions) {
  (void)table();
  const std::pair<const char *, const char *> pipelines[] = {
      {"legalize-to-vell", "Converts from any frontend IR to Vell IR."},
      {"apply-rewrite-patterns", "Apply user-defined rewrite patterns to Tarsel IR"},
      {"run-default-segmenter", "Runs the default segmenter on VellIR."},
      {"vell-to-zulk", "Converts VellIR to ZULKIR."},
      {"vell-to-llir", "Converts VellIR to LLIR."},
      {"llir-to-zulk", "Converts LLIR to ZULKIR."},
      {"specialize-dynamic-shapes", "Create static-shaped function variants"},
      {"run-online-frontend",
       "Run frontend passes for handling interpreter-destined composites."},
      {"tarsel-pre-compilation-rewrite",
       "Platform-agnostic pre-compilation rewrite pipeline for MLIR<Tarsel>"},
  };
  for (const auto &[argument, description] : pipelines) {
    const mlir::PassPipelineInfo *info = mlir::PassPipelineInfo::lookup(argument);
    ASSERT_NE(info, nullptr) << argument;
    EXPECT_EQ(info->getPassDescription(), description);
  }
  EXPECT_EQ(mlir::PassPipelineInfo::lookup("quib-memory-optimization"), nullptr);
  EXPECT_NE(mlir::PassPipelineInfo::lookup("convert-from-versioned"), nullptr);
  EXPECT_EQ(mlir::PassInfo::lookup("add-unique-id"), nullptr);
}

} // namespace
