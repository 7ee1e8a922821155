// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown attribute `no_such_attr` in dialect `aicode`}}
module attributes {t.a = #aicode.no_such_attr<>} {}

// -----

// expected-error @+1 {{unknown  type `no_such_type` in dialect `aicode`}}
module attributes {t.a = !aicode.no_such_type} {}

// -----

// expected-error @+1 {{expected valid keyword}}
module attributes {t.a = #aicode<"serialization.string<\"a\">">} {}

// -----

// A source location without startLine has four pairs: the comma after the
// fourth is missing at the closing bracket.
// expected-error @+1 {{expected ','}}
module attributes {t.a = #aicode.debuginfo.source_location_v1<file = <filename = "a", directory = "", sha256Sum = "">, startColumn = 1, endLine = 0, endColumn = 0>} {}

// -----

// expected-error @+1 {{duplicate or unknown struct parameter name: startLine}}
module attributes {t.a = #aicode.debuginfo.source_location_v1<startLine = 1, startLine = 2, file = <filename = "a", directory = "", sha256Sum = "">, endLine = 0, endColumn = 0>} {}

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse AICODE_SourceLocationAttrV1 parameter 'startLine' which is to be a `uint32_t`}}
module attributes {t.a = #aicode.debuginfo.source_location_v1<startLine = 4294967296, startColumn = 1, file = <filename = "a", directory = "", sha256Sum = "">, endLine = 0, endColumn = 0>} {}

// -----

// expected-error @+1 {{struct is missing required parameter: producer}}
module attributes {t.a = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "py", file = <filename = "a", directory = "", sha256Sum = "">, flags = "">} {}

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse AICODE_CompileUnitAttrV1 parameter 'optimized' which is to be a `bool`}}
module attributes {t.a = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "py", file = <filename = "a", directory = "", sha256Sum = "">, producer = "", optimized = 2, flags = "">} {}

// -----

// expected-error @+1 {{struct is missing required parameter: scope}}
module attributes {t.a = #aicode.debuginfo.location_v1<src = <file = <filename = "a", directory = "", sha256Sum = "">, startLine = 1, startColumn = 1, endLine = 0, endColumn = 0>>} {}

// -----

// A file where metadata data belongs is of the wrong kind.
// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse AICODE_MetadataAttrV1 parameter 'data' which is to be a `::AICode::DebugInfoMetadataDataV1Attr`}}
module attributes {t.a = #aicode.debuginfo.metadata_v1<"k": #aicode.debuginfo.file_v1<filename = "a", directory = "", sha256Sum = "">>} {}

// -----

// expected-error @+1 {{expected 'signed' or 'unsigned' keyword}}
module attributes {t.a = #aicode.serialization.integer<(32bit) 1>} {}

// -----

// A bracketed array needs an element.
// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse AICODE_ArrayAttr parameter 'value' which is to be a `::llvm::ArrayRef<::mlir::Attribute>`}}
module attributes {t.a = #aicode.serialization.array<[]>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse AICODE_DictionaryAttr parameter 'value' which is to be a `::llvm::ArrayRef<::AICode::SerializationOpaqueAttr>`}}
module attributes {t.a = #aicode.serialization.dictionary<{#aicode.serialization.string<"a">}>} {}

// -----

// expected-error @+2 {{expected string}}
// expected-error @+1 {{failed to parse AICODE_StringAttr parameter 'value' which is to be a `::llvm::StringRef`}}
module attributes {t.a = #aicode.serialization.string<1>} {}

// -----

// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse AICODE_OpaqueAttr parameter 'parameters' which is to be a `::llvm::ArrayRef<::mlir::Attribute>`}}
module attributes {t.a = #aicode.serialization.opaque<"n" = []>} {}

// -----

// expected-error @+2 {{expected one of [Virtual, PureVirtual, LocalToUnit, Definition, Optimized, Pure, Elemental, Recursive, MainSubprogram, Deleted, ObjCDirect] for LLVM DISubprogram flags (versioned), got: Definition|}}
// expected-error @+1 {{failed to parse AICODE_SubprogramAttrV1 parameter 'flags' which is to be a `::AICode::SubprogramFlagsV1`}}
module attributes {t.a = #aicode.debuginfo.subprogram_v1<typeAttr = i32, compileUnit = unit, file = <filename = "a", directory = "", sha256Sum = "">, name = "f", linkageName = "", flags = "Definition|">} {}

// -----

// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse AICODE_SourceLocationAttrV1 parameter 'endLine' which is to be a `uint32_t`}}
module attributes {t.a = #aicode.debuginfo.source_location_v1<startLine = 1, startColumn = 1, file = <filename = "a", directory = "", sha256Sum = "">, endLine = -1, endColumn = 0>} {}
