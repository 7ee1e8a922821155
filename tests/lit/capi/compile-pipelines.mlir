// The pass sequences that the compile pipelines expand into. Most of their
// passes are not built yet, so running them fails; the expanded pipeline is
// printed before the run.

// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(vell-to-zulk)' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=ZULK
// ZULK:      builtin.module(
// ZULK-NEXT:   verify-unique-debuginfo-record-ops,
// ZULK-NEXT:   compile-for-delegates,
// ZULK-NEXT:   resolve-llo-mapped-composites,
// ZULK-NEXT:   verify-unique-debuginfo-record-ops,
// ZULK-NEXT:   compile-for-delegates,
// ZULK-NEXT:   mark-composite-ops-for-inlining,
// ZULK-NEXT:   inline{{.*}},
// ZULK-NEXT:   replace-decomposable-ops,
// ZULK-NEXT:   decompose-complex,
// ZULK-NEXT:   tarsel.graph(
// ZULK-NEXT:     elide-logical-copies
// ZULK-NEXT:   ),
// ZULK-NEXT:   tarsel.graph(
// ZULK-NEXT:     elide-logical-copies
// ZULK-NEXT:   ),
// ZULK-NEXT:   promote-hardware-backed-io-to-graph-boundaries,
// ZULK-NEXT:   tarsel.graph(
// ZULK-NEXT:     elide-logical-copies
// ZULK-NEXT:   ),
// ZULK-NEXT:   canonicalize{{.*}},
// ZULK-NEXT:   cse,
// ZULK-NEXT:   symbol-dce,
// ZULK-NEXT:   segment-for-delegates,
// ZULK-NEXT:   remove-externalized-graphs,
// ZULK-NEXT:   func.func(
// ZULK-NEXT:     convert-vell-to-scf
// ZULK-NEXT:   ),
// ZULK-NEXT:   tarsel.graph(
// ZULK-NEXT:     convert-vell-to-scf
// ZULK-NEXT:   ),
// ZULK-NEXT:   verify-intent-providers,
// ZULK-NEXT:   strip-independent-streaming-adapters,
// ZULK-NEXT:   tarsel.graph(
// ZULK-NEXT:     inline-isolated-groups
// ZULK-NEXT:   ),
// ZULK-NEXT:   convert-vell-to-exec{enable-emit-prepare-functions=false enable-emit-reshape-functions=false},
// ZULK-NEXT:   exec.function(
// ZULK-NEXT:     convert-encoding-functions
// ZULK-NEXT:   ),
// ZULK-NEXT:   tarsel.graph(
// ZULK-NEXT:     schedule-asap
// ZULK-NEXT:   ),
// ZULK-NEXT:   exec.function(
// ZULK-NEXT:     insert-mem-barriers
// ZULK-NEXT:   ),
// ZULK-NEXT:   outline-await-regions,
// ZULK-NEXT:   canonicalize{{.*}},
// ZULK-NEXT:   exec.function(
// ZULK-NEXT:     copy-elision,
// ZULK-NEXT:     collapse-statically-shaped-allocs,
// ZULK-NEXT:     loop-invariant-code-motion,
// ZULK-NEXT:     buffer-deallocation
// ZULK-NEXT:   ),
// ZULK-NEXT:   canonicalize{{.*}},
// ZULK-NEXT:   inference-invariant-code-motion,
// ZULK-NEXT:   external-allocations,
// ZULK-NEXT:   exec.function(
// ZULK-NEXT:     cse,
// ZULK-NEXT:     canonicalize{{.*}}
// ZULK-NEXT:   ),
// ZULK-NEXT:   exec.function(
// ZULK-NEXT:     convert-scf-to-cf{{.*}},
// ZULK-NEXT:     lower-exec-intrinsics-to-calls
// ZULK-NEXT:   ),
// ZULK-NEXT:   convert-exec-to-zulk,
// ZULK-NEXT:   infer-output-mappings,
// ZULK-NEXT:   canonicalize{{.*}},
// ZULK-NEXT:   cse,
// ZULK-NEXT:   symbol-dce,
// ZULK-NEXT:   zulk.function(
// ZULK-NEXT:     simplify-zulk-functions,
// ZULK-NEXT:     resolve-jump-labels
// ZULK-NEXT:   ),
// ZULK-NEXT:   add-unique-id{replace-existing=false tag=zulk}
// ZULK-NEXT: )
// The run stops at the first pass that is not built yet, naming it.
// ZULK: error: pass 'compile-for-delegates' is not available: it has not been built yet

// The delegate stage alone.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(vell-to-llir)' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=LLIR
// LLIR:      builtin.module(
// LLIR-NEXT:   verify-unique-debuginfo-record-ops,
// LLIR-NEXT:   compile-for-delegates
// LLIR-NEXT: )

// The graph stage with every optional step switched on, and without the
// encoding functions.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(llir-to-zulk{enable-kvt-runtime=true kvt-pqx-path=m.pqx kvt-mapping-file=io.json kvt-adapter-map-file=ad.json require-full-delegation=true fold-constexpr-ops=true enable-encoding-functions=false enable-emit-reshape-functions=true enable-emit-prepare-functions=true})' --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=OPTS
// OPTS:      builtin.module(
// OPTS-NEXT:   resolve-llo-mapped-composites,
// OPTS-NEXT:   verify-unique-debuginfo-record-ops,
// OPTS-NEXT:   compile-for-delegates,
// OPTS-NEXT:   convert-to-kvt-runtime{adapter-map-file=ad.json from=BreltGraph mapping-file=io.json pqx-path=m.pqx to=KVT},
// OPTS-NEXT:   mark-composite-ops-for-inlining,
// OPTS:        segment-for-delegates,
// OPTS-NEXT:   tarsel.graph(
// OPTS-NEXT:     disallow-interpreted-ops
// OPTS-NEXT:   ),
// OPTS-NEXT:   fold-constexpr-ops,
// OPTS-NEXT:   remove-externalized-graphs,
// OPTS:        convert-vell-to-exec{enable-emit-prepare-functions=true enable-emit-reshape-functions=true},
// OPTS-NEXT:   outline-await-regions,
// OPTS-NOT:    convert-encoding-functions
// OPTS-NOT:    schedule-asap
// OPTS-NOT:    insert-mem-barriers
// OPTS:        add-unique-id{replace-existing=false tag=zulk}

// One kernel-library block per library: the pattern files of its directory,
// sorted, regular files with the pattern extension only.
// RUN: rm -rf %t && mkdir -p %t/patterns/nested %t/empty
// RUN: touch %t/patterns/b.pdll %t/patterns/a.pdll %t/patterns/notes.txt %t/patterns/nested/c.pdll
// RUN: ln -s %t/patterns/a.pdll %t/patterns/link.pdll
// RUN: mkdir %t/patterns/dir.pdll
// RUN: not tarsel-opt %s --pass-pipeline="builtin.module(llir-to-zulk{external-kernel-library={patterns-dir-path=%t/patterns library-name=lib1},{patterns-dir-path=%t/empty library-name=lib2}})" --dump-pass-pipeline 2>&1 | FileCheck %s --check-prefix=KERNELS -DDIR=%t
// KERNELS:      tarsel.graph(
// KERNELS-NEXT:   elide-logical-copies
// KERNELS-NEXT: ),
// KERNELS-NEXT: insert-udml-imports{imports={lib1}},
// KERNELS-NEXT: apply-pdl-patterns{pdl-files={[[DIR]]/patterns/a.pdll,[[DIR]]/patterns/b.pdll,[[DIR]]/patterns/link.pdll}},
// KERNELS-NEXT: replace-decomposable-ops,
// KERNELS-NEXT: type-propagation,
// KERNELS-NEXT: apply-pdl-patterns{pdl-files={[[DIR]]/patterns/a.pdll,[[DIR]]/patterns/b.pdll,[[DIR]]/patterns/link.pdll}},
// KERNELS-NEXT: insert-udml-imports{imports={lib2}},
// KERNELS-NEXT: apply-pdl-patterns{},
// KERNELS-NEXT: replace-decomposable-ops,
// KERNELS-NEXT: type-propagation,
// KERNELS-NEXT: apply-pdl-patterns{},
// KERNELS-NEXT: tarsel.graph(

// A pattern directory that cannot be listed fails the element.
// RUN: not tarsel-opt %s --pass-pipeline="builtin.module(llir-to-zulk{external-kernel-library={patterns-dir-path=%t/missing library-name=lib}})" 2>&1 | FileCheck %s --check-prefix=NODIR -DDIR=%t
// NODIR: error: cannot list the kernel library pattern directory '[[DIR]]/missing': No such file or directory

// A delegate compiler must be a registered external rewriter.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(vell-to-zulk{compilers={name=npu args=x}})' 2>&1 | FileCheck %s --check-prefix=NOREWRITER
// NOREWRITER: error: no external rewriter is registered under the name 'npu' named in 'compilers'

// Option texts that do not parse.
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(vell-to-zulk{no-such-option=1})' 2>&1 | FileCheck %s --check-prefix=BADOPT
// BADOPT: error: <Pass-Options-Parser>: no such option no-such-option
// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(vell-to-zulk{fold-constexpr-ops=maybe})' 2>&1 | FileCheck %s --check-prefix=BADBOOL
// BADBOOL: failed to add `vell-to-zulk` with options `fold-constexpr-ops=maybe`
