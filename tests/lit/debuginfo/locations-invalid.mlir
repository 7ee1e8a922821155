// RUN: tarsel-opt %s -allow-unregistered-dialect -split-input-file -verify-diagnostics

#file = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "">
#sp = #debuginfo.subprogram<compileUnit = @cu, file = #file, name = "f", linkageName = "f">
// The file name alone does not match a scope whose file has a directory.
// expected-error @+1 {{inconsistent filenames, expected the source "a.py" to match the enclosing scope "src/a.py"}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in #sp>)

// -----

#file = #debuginfo.file<filename = "a.py", directory = "", sha256Sum = "">
#sp = #debuginfo.subprogram<compileUnit = @cu, file = #file, name = "f", linkageName = "f">
// Without a directory the file name must match exactly.
// expected-error @+1 {{inconsistent filenames, expected the source "./a.py" to match the enclosing scope "a.py"}}
"test.op"() : () -> () loc(#debuginfo.location<loc("./a.py":1:1) in #sp>)

// -----

#file = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "">
#cu = #debuginfo.compile_unit<sourceLanguage = "py", file = #file, producer = "p", optimized = false, flags = "">
// expected-error @+1 {{inconsistent filenames, expected the source "src/b.py" to match the enclosing scope "src/a.py"}}
"test.op"() : () -> () loc(#debuginfo.location<loc("src/b.py":1:1) in #cu>)

// -----

// A nested location is verified on its own.
#file = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "">
#sp = #debuginfo.subprogram<compileUnit = @cu, file = #file, name = "f", linkageName = "f">
// expected-error @+2 {{inconsistent filenames, expected the source "x.py" to match the enclosing scope "src/a.py"}}
// expected-error @+1 {{failed to parse DI_LocationAttr parameter 'inlinedAt' which is to be a `DebugInfo::LocationAttr`}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f inlined at <loc("x.py":1:1) in #sp>>)

// -----

// An integer is no scope.
// expected-error @+1 {{expected the scope to be a symbol ref or inlined scope}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in 3>)

// -----

// A string answers the metadata interface but is no scope.
// expected-error @+1 {{expected the scope to be a symbol ref or inlined scope}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in "cu">)

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_LocationAttr parameter 'src' which is to be a `mlir::FileLineColRange`}}
"test.op"() : () -> () loc(#debuginfo.location<"a.py" in @f>)

// -----

// expected-error @+1 {{expected 'in'}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) @f>)

// -----

// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse DI_LocationAttr parameter 'scope' which is to be a `Attribute`}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in >)

// -----

// An empty bracketed list is refused.
// expected-error @+2 {{expected '<'}}
// expected-error @+1 {{failed to parse DI_LocationAttr parameter 'fusedWith' which is to be a `::llvm::ArrayRef<DebugInfo::LocationAttr>`}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f fused with []>)

// -----

// expected-error @+2 {{expected '<'}}
// expected-error @+1 {{failed to parse DI_LocationAttr parameter 'metadata' which is to be a `::llvm::ArrayRef<DebugInfo::MetadataAttr>`}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f metadata = []>)

// -----

// The clauses come in the order inlined, fused, metadata.
// expected-error @+1 {{expected '>'}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f metadata = [<"a": 1>] fused with [<loc("b.py":1:1) in @f>]>)

// -----

// expected-error @+1 {{expected '>'}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f fused with [<loc("b.py":1:1) in @f>] inlined at <loc("b.py":1:1) in @f>>)

// -----

// expected-error @+1 {{expected 'at'}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f inlined <loc("b.py":1:1) in @f>>)

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_LocationAttr parameter 'inlinedAt' which is to be a `DebugInfo::LocationAttr`}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f inlined at #debuginfo.bounds<>>)

// -----

// A builtin location is no debug location (written without the prefix, the
// bare list is expected).
// expected-error @+2 {{expected '<'}}
// expected-error @+1 {{failed to parse DI_LocationAttr parameter 'fusedWith' which is to be a `::llvm::ArrayRef<DebugInfo::LocationAttr>`}}
"test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f fused with [loc("b.py":1:1)]>)

// -----

// A metadata location has at least one entry.
// expected-error @+2 {{expected '<'}}
// expected-error @+1 {{failed to parse DI_MetadataLocationAttr parameter 'metadata' which is to be a `::llvm::ArrayRef<DebugInfo::MetadataAttr>`}}
"test.op"() : () -> () loc(#debuginfo.metadata.location<>)
