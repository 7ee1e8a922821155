//===- DebugInfoBytecode.td - bytecode form of the debug-info dialect -----===//
//
// Every attribute and type of the dialect is written member by member, its
// nested attributes and types by reference, so that what they hold (dense
// resources among metadata data, say) keeps its identity across a bytecode
// round trip. The numbers of the kinds are their positions in the lists
// below: new kinds go at the end.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_DEBUGINFO_BYTECODE_TD
#define TARSEL_DEBUGINFO_BYTECODE_TD

include "mlir/IR/BytecodeBase.td"

def String : WithParser<"succeeded($_reader.readString($_var))",
             WithBuilder<"$_args",
             WithPrinter<"$_writer.writeOwnedString($_getter)",
             WithType<"StringRef">>>>;

// Numbers narrower than a varint are refused on read when they do not fit.
def UInt32 : WithParser<"succeeded(readNarrowInt($_reader, $_var))",
             WithBuilder<"$_args",
             WithPrinter<"$_writer.writeVarInt($_getter)",
             WithType<"uint32_t">>>>;
def Int32 : WithParser<"succeeded(readNarrowInt($_reader, $_var))",
            WithBuilder<"$_args",
            WithPrinter<"$_writer.writeSignedVarInt($_getter)",
            WithType<"int32_t">>>>;

// Flag sets with an invalid bit are refused on read.
class Flags<string enumName>
    : WithParser<"succeeded(readFlags($_reader, $_var))",
      WithBuilder<"$_args",
      WithPrinter<"$_writer.writeVarInt(static_cast<uint32_t>($_getter))",
      WithType<enumName>>>>;

class AttrOf<string cppType>
    : WithParser<"succeeded($_reader.readAttribute<" # cppType # ">($_var))",
      WithBuilder<"$_args",
      WithPrinter<"$_writer.writeAttribute($_getter)",
      WithType<cppType>>>>;

// An element of a list of attributes of one kind.
class ElementOf<string cppType> : WithGetter<"$_member", AttrOf<cppType>>;

class OptionalAttrOf<string cppType>
    : WithParser<"succeeded(readOptionalAttrOf($_reader, $_var))",
      WithBuilder<"$_args",
      WithPrinter<"$_writer.writeOptionalAttribute($_getter)",
      WithType<cppType>>>>;

class TypeOf<string cppType>
    : WithParser<"succeeded($_reader.readType<" # cppType # ">($_var))",
      WithBuilder<"$_args",
      WithPrinter<"$_writer.writeType($_getter)",
      WithType<cppType>>>>;

def OptionalDIType : WithParser<"succeeded(readOptionalType($_reader, $_var))",
                     WithBuilder<"$_args",
                     WithPrinter<"writeOptionalType($_writer, $_getter)",
                     WithType<"DIType">>>>;

// Kinds with a verifier are rebuilt through it, since the bytes come from
// outside.
class CheckedAttribute<dag members> : DialectAttribute<members> {
  let cBuilder = "getCheckedFromBytecode<$_resultType>(reader, context, $_args)";
}

//===----------------------------------------------------------------------===//
// Attributes
//===----------------------------------------------------------------------===//

def FileAttr : DialectAttribute<(attr
  String:$filename,
  String:$directory,
  String:$sha256Sum
)>;

def CompileUnitAttr : DialectAttribute<(attr
  String:$sourceLanguage,
  AttrOf<"FileAttr">:$file,
  String:$producer,
  Bool:$optimized,
  String:$flags,
  Array<ElementOf<"FileAttr">>:$allFiles
)>;

def MetadataAttr : DialectAttribute<(attr
  String:$name,
  AttrOf<"MetadataAttrInterface">:$data
)>;

def SubprogramAttr : CheckedAttribute<(attr
  Type:$type,
  Attribute:$compileUnit,
  AttrOf<"FileAttr">:$file,
  String:$name,
  String:$linkageName,
  Flags<"SubprogramFlags">:$flags
)>;

def LocalVariableAttr : DialectAttribute<(attr
  Type:$type,
  String:$name,
  AttrOf<"FileLineColRange">:$line,
  AttrOf<"SymbolRefAttr">:$scope,
  UInt32:$alignInBits,
  Flags<"DIFlags">:$flags
)>;

def LocationAttr : CheckedAttribute<(attr
  AttrOf<"FileLineColRange">:$src,
  Attribute:$scope,
  OptionalAttrOf<"LocationAttr">:$inlinedAt,
  Array<ElementOf<"LocationAttr">>:$fusedWith,
  Array<ElementOf<"MetadataAttr">>:$metadata
)>;

def MetadataLocationAttr : CheckedAttribute<(attr
  Array<ElementOf<"MetadataAttr">>:$metadata
)>;

def BoundsAttr : DialectAttribute<(attr
  Int32:$count,
  Int32:$lower,
  Int32:$upper,
  Int32:$stride
)>;

def DebugInfoDialectAttributes : DialectAttributes<"DebugInfo"> {
  let elems = [
    FileAttr,
    CompileUnitAttr,
    MetadataAttr,
    SubprogramAttr,
    LocalVariableAttr,
    LocationAttr,
    MetadataLocationAttr,
    BoundsAttr
  ];
}

//===----------------------------------------------------------------------===//
// Types
//===----------------------------------------------------------------------===//

def UnresolvedType : DialectType<(type
  Type:$wrapped
)>;

def BasicType : DialectType<(type
  UInt32:$dwTag,
  UInt32:$dwEncoding,
  String:$name,
  VarInt:$sizeInBits
)>;

def DerivedType : DialectType<(type
  UInt32:$dwTag,
  String:$name,
  VarInt:$sizeInBits,
  VarInt:$alignInBits,
  VarInt:$offsetInBits,
  TypeOf<"DIType">:$baseType
)>;

def CompositeType : DialectType<(type
  UInt32:$dwTag,
  String:$name,
  AttrOf<"SymbolRefAttr">:$scope,
  AttrOf<"FileLineColRange">:$line,
  VarInt:$sizeInBits,
  VarInt:$alignInBits,
  OptionalDIType:$baseType,
  Flags<"DIFlags">:$flags,
  Array<Attribute>:$elements
)>;

def DebugInfoDialectTypes : DialectTypes<"DebugInfo"> {
  let elems = [
    UnresolvedType,
    BasicType,
    DerivedType,
    CompositeType
  ];
}

#endif // TARSEL_DEBUGINFO_BYTECODE_TD
