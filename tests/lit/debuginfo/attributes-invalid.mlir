// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown attribute `locations` in dialect `debuginfo`}}
module attributes {t.a = #debuginfo.locations<>} {}

// -----

// A file reads exactly three entries: with two, the "," before the third is
// missing.
// expected-error @+1 {{expected ','}}
module attributes {t.a = #debuginfo.file<filename = "a", directory = "b">} {}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{expected a parameter name in struct}}
module attributes {t.a = #debuginfo.file<filename = "a", directory = "b",>} {}

// -----

// expected-error @+1 {{expected '>'}}
module attributes {t.a = #debuginfo.file<filename = "a", directory = "b", sha256Sum = "c", filename = "d">} {}

// -----

// expected-error @+1 {{duplicate or unknown struct parameter name: filename}}
module attributes {t.a = #debuginfo.file<filename = "a", filename = "b", sha256Sum = "c">} {}

// -----

// expected-error @+2 {{expected string}}
// expected-error @+1 {{failed to parse DI_FileAttr parameter 'sha256Sum' which is to be a `::llvm::StringRef`}}
module attributes {t.a = #debuginfo.file<filename = "a", directory = "b", sha256Sum = 3>} {}

// -----

// Only the first missing parameter in declaration order is reported.
// expected-error @+1 {{struct is missing required parameter: producer}}
module attributes {t.a = #debuginfo.compile_unit<sourceLanguage = "py", file = <filename = "a", directory = "", sha256Sum = "">, flags = "">} {}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{expected a parameter name in struct}}
module attributes {t.a = #debuginfo.compile_unit<>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_CompileUnitAttr parameter 'file' which is to be a `::mlir::QUIB::DebugInfo::FileAttr`}}
module attributes {t.a = #debuginfo.compile_unit<sourceLanguage = "py", file = #debuginfo.bounds<>, producer = "p", optimized = true, flags = "">} {}

// -----

// `allFiles` goes on at every ",", so it has to be the last entry.
// expected-error @+2 {{expected '<'}}
// expected-error @+1 {{failed to parse DI_CompileUnitAttr parameter 'allFiles' which is to be a `::llvm::ArrayRef<DebugInfo::FileAttr>`}}
module attributes {t.a = #debuginfo.compile_unit<allFiles = <filename = "a", directory = "", sha256Sum = "">, sourceLanguage = "py", file = <filename = "a", directory = "", sha256Sum = "">, producer = "p", optimized = true, flags = "">} {}

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse DI_CompileUnitAttr parameter 'optimized' which is to be a `bool`}}
module attributes {t.a = #debuginfo.compile_unit<sourceLanguage = "py", file = <filename = "a", directory = "", sha256Sum = "">, producer = "p", optimized = 2, flags = "">} {}

// -----

// A string is no scope.
// expected-error @+1 {{expected the scope to be a symbol ref or inlined scope}}
module attributes {t.a = #debuginfo.subprogram<compileUnit = "cu", file = <filename = "a", directory = "", sha256Sum = "">, name = "f", linkageName = "f">} {}

// -----

// expected-error @+1 {{expected the scope to be a symbol ref or inlined scope}}
module attributes {t.a = #debuginfo.subprogram<compileUnit = 3, file = <filename = "a", directory = "", sha256Sum = "">, name = "f", linkageName = "f">} {}

// -----

// SubprogramFlags has no keyword for zero.
// expected-error @+2 {{expected one of [Virtual, PureVirtual, LocalToUnit, Definition, Optimized, Pure, Elemental, Recursive, MainSubprogram, Deleted, ObjCDirect] for LLVM DISubprogram flags, got: Zero}}
// expected-error @+1 {{failed to parse DI_SubprogramAttr parameter 'flags' which is to be a `SubprogramFlags`}}
module attributes {t.a = #debuginfo.subprogram<compileUnit = @cu, file = <filename = "a", directory = "", sha256Sum = "">, name = "f", linkageName = "f", flags = Zero>} {}

// -----

// expected-error @+2 {{expected keyword for LLVM DISubprogram flags}}
// expected-error @+1 {{failed to parse DI_SubprogramAttr parameter 'flags' which is to be a `SubprogramFlags`}}
module attributes {t.a = #debuginfo.subprogram<compileUnit = @cu, file = <filename = "a", directory = "", sha256Sum = "">, name = "f", linkageName = "f", flags = 8>} {}

// -----

// expected-error @+2 {{expected one of [Zero, Bit0, Bit1, Private, Protected, Public, FwdDecl, OrvelBlock, ReservedBit4, Virtual, Artificial, Explicit, Prototyped, ObjcClassComplete, ObjectPointer, Vector, StaticMember, LValueReference, RValueReference, ExportSymbols, SingleInheritance, MultipleInheritance, VirtualInheritance, IntroducedVirtual, BitField, NoReturn, TypePassByValue, TypePassByReference, EnumClass, Thunk, NonTrivial, BigEndian, LittleEndian, AllCallsDescribed] for LLVM DI flags, got: Private|Bogus}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'flags' which is to be a `DIFlags`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("a":1:1), scope = @f, alignInBits = 0, flags = "Private|Bogus">} {}

// -----

// Zero stands alone; next to another keyword it has no value.
// expected-error @+2 {{for LLVM DI flags, got: Zero|Private}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'flags' which is to be a `DIFlags`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("a":1:1), scope = @f, alignInBits = 0, flags = "Zero|Private">} {}

// -----

// An empty piece between two bars has no value.
// expected-error @+2 {{for LLVM DI flags, got: Private||Vector}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'flags' which is to be a `DIFlags`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("a":1:1), scope = @f, alignInBits = 0, flags = "Private||Vector">} {}

// -----

// A bare keyword cannot hold "|": several keywords need quotes.
// expected-error @+1 {{expected '>'}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("a":1:1), scope = @f, alignInBits = 0, flags = Private|Vector>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'line' which is to be a `mlir::FileLineColRange`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = "a.py", scope = @f, alignInBits = 0>} {}

// -----

// A location of another kind than a file range is no line either.
// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'line' which is to be a `mlir::FileLineColRange`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("f"), scope = @f, alignInBits = 0>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'scope' which is to be a `SymbolRefAttr`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("a":1:1), scope = unit, alignInBits = 0>} {}

// -----

// A negative number is refused where MLIR's integer parser would wrap it.
// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'alignInBits' which is to be a `unsigned`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("a":1:1), scope = @f, alignInBits = -1>} {}

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse DI_BoundsAttr parameter 'count' which is to be a `int32_t`}}
module attributes {t.a = #debuginfo.bounds<count = 2147483648>} {}

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse DI_LocalVariableAttr parameter 'alignInBits' which is to be a `unsigned`}}
module attributes {t.a = #debuginfo.local_variable<name = "x", line = loc("a":1:1), scope = @f, alignInBits = "8">} {}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{expected a parameter name in struct}}
module attributes {t.a = #debuginfo.bounds<count = 1,>} {}

// -----

// A symbol reference is no metadata data.
// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_MetadataAttr parameter 'data' which is to be a `MetadataAttrInterface`}}
module attributes {t.a = #debuginfo.metadata<"a": @sym>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_MetadataAttr parameter 'data' which is to be a `MetadataAttrInterface`}}
module attributes {t.a = #debuginfo.metadata<"a": 1.0>} {}

// -----

// expected-error @+2 {{expected string}}
// expected-error @+1 {{failed to parse DI_MetadataAttr parameter 'name' which is to be a `::llvm::StringRef`}}
module attributes {t.a = #debuginfo.metadata<a: 1>} {}
