// The pass sequences of the frontend, shape, rewrite, pre-compilation,
// segmenter and memory-optimization pipelines.

// The TorchImport extension adds its passes first, then the rest of the
// pipeline follows.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(legalize-to-vell{enable-debuginfo=true enumerated-shapes=main:(3x3;4x3),f(*) import-search-paths=a,b})' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=LEGAL
// LEGAL-NOT:  No frontend extension found
// LEGAL:      builtin.module(
// LEGAL-NEXT:   unflatten-torch-modules,
// LEGAL-NEXT:   outline-composite-ops,
// LEGAL-NEXT:   constant-propagation,
// LEGAL-NEXT:   canonicalize{{.*}},
// LEGAL-NEXT:   cse,
// LEGAL-NEXT:   symbol-dce,
// LEGAL-NEXT:   mark-mutable-constants,
// LEGAL-NEXT:   segment-delegated-graphs,
// LEGAL-NEXT:   inline{{.*}},
// LEGAL-NEXT:   convert-torchimport-to-vell,
// LEGAL-NEXT:   canonicalize{{.*}},
// LEGAL-NEXT:   cse,
// LEGAL-NEXT:   symbol-dce,
// LEGAL-NEXT:   remove-symbolic-types,
// LEGAL-NEXT:   canonicalize{{.*}},
// LEGAL-NEXT:   cse,
// LEGAL-NEXT:   symbol-dce,
// LEGAL-NEXT:   infer-output-mappings,
// LEGAL-NEXT:   replace-locations-with-debuginfo{apply-if-debug-info-present=false},
// LEGAL-NEXT:   inline{{.*}},
// LEGAL-NEXT:   tarsel.graph(
// LEGAL-NEXT:     fold-transpose-reshape,
// LEGAL-NEXT:     squash-slice-updates,
// LEGAL-NEXT:     elim-redundant-handle-ops
// LEGAL-NEXT:   ),
// LEGAL-NEXT:   canonicalize{{.*}},
// LEGAL-NEXT:   cse,
// LEGAL-NEXT:   symbol-dce,
// LEGAL-NEXT:   resolve-imports{search-paths={a,b}},
// LEGAL-NEXT:   materialize-enumerated-shapes{shapes={main(3x3;4x3),f(*)}},
// LEGAL-NEXT:   type-propagation,
// LEGAL-NEXT:   inline{{.*}},
// LEGAL-NEXT:   canonicalize{{.*}},
// LEGAL-NEXT:   cse,
// LEGAL-NEXT:   symbol-dce,
// LEGAL-NEXT:   type-propagation,
// LEGAL-NEXT:   tarsel.graph(
// LEGAL-NEXT:     vell-elide-broadcast,
// LEGAL-NEXT:     fuse-conv-and-batch-norm
// LEGAL-NEXT:   ),
// LEGAL-NEXT:   deduplicate-graphs,
// LEGAL-NEXT:   deduplicate-constants-attrs,
// LEGAL-NEXT:   canonicalize{{.*}},
// LEGAL-NEXT:   cse,
// LEGAL-NEXT:   symbol-dce,
// LEGAL-NEXT:   normalize-composite-op-attrs,
// LEGAL-NEXT:   replace-locations-with-debuginfo{apply-if-debug-info-present=false},
// LEGAL-NEXT:   add-unique-id{replace-existing=false tag=tarsel},
// LEGAL-NEXT:   resolve-output-maps{source-level=torch}
// LEGAL-NEXT: )

// Buffers promoted to mutable state: the signature update comes before the
// inliner.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(legalize-to-vell{promote-buffers-to-mutable=true})' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=PROMOTE
// PROMOTE:      segment-delegated-graphs,
// PROMOTE-NEXT: update-signature-to-handles{{.*}},
// PROMOTE-NEXT: inline{{.*}},
// PROMOTE-NEXT: convert-torchimport-to-vell,

// Running it stops at the first Torch import pass, which is not built yet.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(legalize-to-vell)' 2>&1 | FileCheck %s --check-prefix=UNBUILT
// UNBUILT: pass 'unflatten-torch-modules' is not available: it has not been built yet

// Without debug info and with another source dialect.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(legalize-to-vell{source-dialect=Other})' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=PLAIN
// PLAIN:     No frontend extension found for dialect 'Other'
// PLAIN-NOT: replace-locations-with-debuginfo
// PLAIN:     resolve-imports{},
// PLAIN-NEXT: materialize-enumerated-shapes{},
// PLAIN-NOT: replace-locations-with-debuginfo
// PLAIN:     add-unique-id{replace-existing=false tag=tarsel}

// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(specialize-dynamic-shapes{create-entry-points=true shapes=a:b(*;2x-1)})' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=SHAPES
// SHAPES:      builtin.module(
// SHAPES-NEXT:   enumerated-shape-entry-points{shapes={b(*;2x-1)}},
// SHAPES-NEXT:   type-propagation,
// SHAPES-NEXT:   inline{{.*}},
// SHAPES-NEXT:   canonicalize{{.*}},
// SHAPES-NEXT:   cse,
// SHAPES-NEXT:   symbol-dce,
// SHAPES-NEXT:   type-propagation
// SHAPES-NEXT: )

// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(tarsel-pre-compilation-rewrite)' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=PRE
// PRE:      builtin.module(
// PRE-NEXT:   canonicalize{{.*}},
// PRE-NEXT:   enumerated-shape-entry-points-from-arg-attrs,
// PRE-NEXT:   type-propagation,
// PRE-NEXT:   tarsel.graph(
// PRE-NEXT:     fuse-gelu-tanh-approximation,
// PRE-NEXT:     fold-transpose-reshape,
// PRE-NEXT:     squash-slice-updates,
// PRE-NEXT:     elim-redundant-handle-ops
// PRE-NEXT:   ),
// PRE-NEXT:   deduplicate-graphs,
// PRE-NEXT:   canonicalize{{.*}},
// PRE-NEXT:   cse,
// PRE-NEXT:   symbol-dce,
// PRE-NEXT:   tarsel.graph(
// PRE-NEXT:     vell-elide-broadcast
// PRE-NEXT:   ),
// PRE-NEXT:   update-signature-to-handles{},
// PRE-NEXT:   tarsel.graph(
// PRE-NEXT:     propagate-handle-updates
// PRE-NEXT:   ),
// PRE-NEXT:   replace-locations-with-debuginfo{apply-if-debug-info-present=true},
// PRE-NEXT:   add-unique-id{replace-existing=true tag=tarsel},
// PRE-NEXT:   resolve-output-maps{source-level=torch}
// PRE-NEXT: )

// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(apply-rewrite-patterns{pdl-files=a.pdll,b.pdll})' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=REWRITE
// REWRITE:      builtin.module(
// REWRITE-NEXT:   canonicalize{{.*}},
// REWRITE-NEXT:   cse,
// REWRITE-NEXT:   symbol-dce,
// REWRITE-NEXT:   apply-pdl-patterns{pdl-files={a.pdll,b.pdll}},
// REWRITE-NEXT:   type-propagation,
// REWRITE-NEXT:   canonicalize{{.*}},
// REWRITE-NEXT:   cse,
// REWRITE-NEXT:   symbol-dce
// REWRITE-NEXT: )

// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(run-online-frontend)' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=ONLINE
// ONLINE:      builtin.module(
// ONLINE-NEXT:   resolve-interpreter-rope-gather,
// ONLINE-NEXT:   resolve-llo-mapped-composites
// ONLINE-NEXT: )

// An empty segmenter name only normalizes composite op attributes.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(run-default-segmenter)' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=SEGMENT
// SEGMENT:      builtin.module(
// SEGMENT-NEXT:   normalize-composite-op-attrs
// SEGMENT-NEXT: )
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(run-default-segmenter{name=seg})' 2>&1 | FileCheck %s --check-prefix=NOSEGMENTER
// NOSEGMENTER: error: no external rewriter is registered under the segmenter name 'seg'

// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(quib-memory-optimization)' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=MEMORY
// MEMORY:      builtin.module(
// MEMORY-NEXT:   canonicalize{{.*}},
// MEMORY-NEXT:   exec.function(
// MEMORY-NEXT:     copy-elision,
// MEMORY-NEXT:     collapse-statically-shaped-allocs,
// MEMORY-NEXT:     loop-invariant-code-motion,
// MEMORY-NEXT:     buffer-deallocation
// MEMORY-NEXT:   ),
// MEMORY-NEXT:   canonicalize{{.*}},
// MEMORY-NEXT:   inference-invariant-code-motion,
// MEMORY-NEXT:   external-allocations,
// MEMORY-NEXT:   exec.function(
// MEMORY-NEXT:     cse,
// MEMORY-NEXT:     canonicalize{{.*}}
// MEMORY-NEXT:   )
// MEMORY-NEXT: )

// Pipelines without options refuse an option text.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(run-online-frontend{x=1})' 2>&1 | FileCheck %s --check-prefix=NOOPTS
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(tarsel-pre-compilation-rewrite{x=1})' 2>&1 | FileCheck %s --check-prefix=NOOPTS
// NOOPTS: error: failed to add `{{.*}}` with options `x=1`

// Shape specifiers that do not parse.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(specialize-dynamic-shapes{shapes=main()})' 2>&1 | FileCheck %s --check-prefix=EMPTYDIM
// EMPTYDIM: error: {{.*}}'' is an invalid dimension shape!
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(specialize-dynamic-shapes{shapes=main(3x;2)})' 2>&1 | FileCheck %s --check-prefix=BADDIM
// BADDIM: error: {{.*}}'3x' is an invalid dimension shape!
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(specialize-dynamic-shapes{shapes=main(3000000000)})' 2>&1 | FileCheck %s --check-prefix=BIGDIM
// BIGDIM: error: {{.*}}'3000000000' is an invalid dimension shape!
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(legalize-to-vell{enumerated-shapes=main:3x3})' 2>&1 | FileCheck %s --check-prefix=BADFN
// BADFN: error: {{.*}}'main:3x3' is an invalid function shape specifier!

// The versioned pipelines are not built yet and say so.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(convert-from-versioned)' 2>&1 | FileCheck %s --check-prefix=VERSIONED
// VERSIONED: error: pipeline 'convert-from-versioned' is not available: the versioned IR conversion has not been built yet
