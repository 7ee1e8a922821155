// Debug-info attributes and locations built in C++: the metadata and scope
// interfaces, scope paths, the verifying builders and the copies with one
// parameter replaced.

#include "DialectTestSupport.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/IR/AttrTypeSubElements.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectResourceBlobManager.h"

#include <functional>
#include <string>
#include <vector>

using namespace mlir;
namespace DI = mlir::QUIB::DebugInfo;
using TarselDialectTests::DiagnosticCollector;

namespace {

class DebugInfoAttributesTest : public TarselDialectTests::DialectTest {
protected:
  DI::FileAttr file(StringRef filename, StringRef directory) {
    return DI::FileAttr::get(&context, filename, directory, "");
  }
  DI::SubprogramAttr subprogram(DI::FileAttr in, Attribute compileUnit = {}) {
    if (!compileUnit)
      compileUnit = SymbolRefAttr::get(&context, "cu");
    return DI::SubprogramAttr::get(&context, b.getNoneType(), compileUnit, in, "f", "f",
                                   DI::SubprogramFlags{});
  }
  FileLineColRange src(StringRef filename) {
    return FileLineColRange::get(b.getStringAttr(filename), 1, 1);
  }
  DI::MetadataAttr metadata(StringRef name, int64_t value) {
    return DI::MetadataAttr::get(&context, name,
                                 cast<DI::MetadataAttrInterface>(b.getI64IntegerAttr(value)));
  }
  static std::string text(Attribute attr) {
    std::string printed;
    llvm::raw_string_ostream(printed) << attr;
    return printed;
  }
  auto emitter() {
    return [this] { return emitError(UnknownLoc::get(&context)); };
  }

  Builder b{&context};
};

TEST_F(DebugInfoAttributesTest, TheDialectLoadsNoOtherDialect) {
  DialectRegistry registry;
  registry.insert<DI::DebugInfoDialect>();
  MLIRContext alone(registry);
  alone.loadAllAvailableDialects();
  std::vector<std::string> loaded;
  for (Dialect *dialect : alone.getLoadedDialects())
    loaded.push_back(dialect->getNamespace().str());
  llvm::sort(loaded);
  EXPECT_EQ(loaded, (std::vector<std::string>{"builtin", "debuginfo"}));
  // The compiler's registry holds it.
  EXPECT_TRUE(context.getLoadedDialect<DI::DebugInfoDialect>());
}

TEST_F(DebugInfoAttributesTest, BuiltinAttributesAnswerTheMetadataInterfaceWithThemselves) {
  const char *blob = "x";
  auto resource = DenseResourceElementsAttr::get(
      RankedTensorType::get({1}, b.getI8Type()), "blob",
      HeapAsmResourceBlob::allocateAndCopyInferAlign(ArrayRef<char>(blob, 1)));
  Attribute metadataData[] = {
      b.getUnitAttr(),
      b.getStringAttr("s"),
      b.getI32IntegerAttr(1),
      resource,
      src("a.py"),
      FileLineColRange::get(b.getStringAttr("a.py"), 1, 2, 3, 4),
      b.getArrayAttr({}),
      b.getDictionaryAttr({b.getNamedAttr("k", b.getUnitAttr())}),
  };
  for (Attribute data : metadataData) {
    auto metadata = dyn_cast<DI::MetadataAttrInterface>(data);
    ASSERT_TRUE(metadata) << "no metadata interface on " << text(data);
    EXPECT_EQ(metadata.getMetadataAttrValue(), data);
  }
  Attribute notMetadata[] = {SymbolRefAttr::get(&context, "f"), b.getF32FloatAttr(1.0),
                             TypeAttr::get(b.getF32Type()), NameLoc::get(b.getStringAttr("n")),
                             metadata("m", 1), file("a.py", "")};
  for (Attribute data : notMetadata)
    EXPECT_FALSE(isa<DI::MetadataAttrInterface>(data)) << text(data);
}

TEST_F(DebugInfoAttributesTest, ScopesAndTheirPaths) {
  auto unitScope = dyn_cast<DI::ScopeAttrInterface>(b.getUnitAttr());
  ASSERT_TRUE(unitScope);
  EXPECT_EQ(unitScope.getScopeFilePath(), "-");
  EXPECT_FALSE(isa<DI::ScopeAttrInterface>(b.getStringAttr("cu")));

  struct PathCase {
    const char *directory;
    const char *filename;
    const char *path;
  };
  const PathCase cases[] = {
      {"src", "a.py", "src/a.py"},
      {"src/", "a.py", "src/a.py"},
      {"", "a.py", "a.py"},
      {"src", "/abs/a.py", "/abs/a.py"},
      {"/root/src", "pkg/a.py", "/root/src/pkg/a.py"},
  };
  for (const PathCase &c : cases) {
    DI::FileAttr f = file(c.filename, c.directory);
    auto unit = DI::CompileUnitAttr::get(&context, "py", f, "p", false, "", {});
    EXPECT_EQ(cast<DI::ScopeAttrInterface>(unit).getScopeFilePath(), c.path);
    EXPECT_EQ(cast<DI::ScopeAttrInterface>(subprogram(f)).getScopeFilePath(), c.path);
    EXPECT_EQ(unit.getMainFilePath(), c.path);
  }
  auto unit = DI::CompileUnitAttr::get(&context, "py", file("a.py", "src"), "p", true, "",
                                       {file("b.py", ""), file("c.py", "lib")});
  EXPECT_EQ(unit.getAllFilePaths(), (SmallVector<std::string>{"b.py", "lib/c.py"}));

  // The dialect's scopes carry the interface's trait; the unit attribute's
  // model is attached from outside.
  EXPECT_TRUE(unit.hasTrait<DI::ScopeAttrInterface::Trait>());
  EXPECT_FALSE(b.getUnitAttr().hasTrait<DI::ScopeAttrInterface::Trait>());
}

TEST_F(DebugInfoAttributesTest, SubprogramScopeMustBeASymbolOrAScope) {
  DI::FileAttr f = file("a.py", "");
  auto unit = DI::CompileUnitAttr::get(&context, "py", f, "p", false, "", {});
  struct ScopeCase {
    Attribute compileUnit;
    bool valid;
  };
  const ScopeCase cases[] = {
      {SymbolRefAttr::get(&context, "cu"), true},
      {unit, true},
      {subprogram(f), true},
      {b.getUnitAttr(), true},
      {b.getStringAttr("cu"), false},
      {b.getI32IntegerAttr(1), false},
      {Attribute(), false},
  };
  for (const ScopeCase &c : cases) {
    DiagnosticCollector diagnostics(context);
    auto made = DI::SubprogramAttr::getChecked(emitter(), &context, Type(b.getNoneType()),
                                               c.compileUnit, f, StringRef("f"), StringRef("f"),
                                               DI::SubprogramFlags::Definition);
    EXPECT_EQ(static_cast<bool>(made), c.valid);
    if (c.valid) {
      EXPECT_TRUE(diagnostics.messages.empty());
      EXPECT_EQ(made.getCompileUnit(), c.compileUnit);
    } else {
      EXPECT_EQ(diagnostics.messages,
                (std::vector<std::string>{"expected the scope to be a symbol ref or inlined scope"}));
    }
  }
}

TEST_F(DebugInfoAttributesTest, AttributesAreUniquedByAllParameters) {
  EXPECT_EQ(file("a.py", "src"), file("a.py", "src"));
  EXPECT_NE(file("a.py", "src"), file("a.py", "src/"));
  EXPECT_EQ(DI::BoundsAttr::get(&context, 0, 0, -1, 0), DI::BoundsAttr::get(&context, 0, 0, -1, 0));
  EXPECT_NE(DI::BoundsAttr::get(&context, 0, 0, -1, 0), DI::BoundsAttr::get(&context, 0, 0, 0, -1));
  EXPECT_NE(metadata("a", 1), metadata("a", 2));
  auto typed = DI::SubprogramAttr::get(&context, DI::UnresolvedType::get(b.getF32Type()),
                                       SymbolRefAttr::get(&context, "cu"), file("a.py", ""), "f",
                                       "f", DI::SubprogramFlags{});
  EXPECT_NE(typed, subprogram(file("a.py", "")));
  EXPECT_EQ(cast<TypedAttr>(Attribute(typed)).getType(), DI::UnresolvedType::get(b.getF32Type()));
}

struct LocationCase {
  const char *name;
  const char *source;
  std::function<Attribute()> scope;
  std::vector<std::string> messages; // empty when the location is valid
};

TEST_F(DebugInfoAttributesTest, LocationScopesAndSourceFiles) {
  DI::SubprogramAttr inSrc = subprogram(file("a.py", "src"));
  DI::SubprogramAttr flat = subprogram(file("a.py", ""));
  const LocationCase cases[] = {
      {"symbol takes any file", "x.py", [&] { return SymbolRefAttr::get(&context, "f"); }, {}},
      {"unit takes any file", "x.py", [&] { return b.getUnitAttr(); }, {}},
      {"joined path", "src/a.py", [&] { return inSrc; }, {}},
      {"file name alone",
       "a.py",
       [&] { return inSrc; },
       {"inconsistent filenames, expected the source \"a.py\" to match the enclosing scope "
        "\"src/a.py\""}},
      {"no directory", "a.py", [&] { return flat; }, {}},
      {"integer scope",
       "a.py",
       [&] { return b.getI32IntegerAttr(1); },
       {"expected the scope to be a symbol ref or inlined scope"}},
      {"no scope", "a.py", [&] { return Attribute(); },
       {"expected the scope to be a symbol ref or inlined scope"}},
  };
  for (const LocationCase &c : cases) {
    DiagnosticCollector diagnostics(context);
    auto location = DI::LocationAttr::getChecked(emitter(), src(c.source), c.scope());
    EXPECT_EQ(static_cast<bool>(location), c.messages.empty()) << c.name;
    EXPECT_EQ(diagnostics.messages, c.messages) << c.name;
  }
}

// Null entries are refused whatever the scope, since everything that reads
// a location reads every entry.
TEST_F(DebugInfoAttributesTest, LocationsRefuseNullEntries) {
  SymbolRefAttr scope = SymbolRefAttr::get(&context, "f");
  auto fused = DI::LocationAttr::get(src("b.py"), scope);
  struct NullCase {
    Attribute scope;
    std::vector<DI::LocationAttr> fusedWith;
    std::vector<DI::MetadataAttr> metadata;
    const char *message;
  };
  const NullCase cases[] = {
      {scope, {fused, DI::LocationAttr()}, {}, "expected fusedWith locations to at least exist"},
      {b.getI32IntegerAttr(1), {DI::LocationAttr()}, {DI::MetadataAttr()},
       "expected fusedWith locations to at least exist"},
      {scope, {fused}, {DI::MetadataAttr()}, "expected metadata attributes to at least exist"},
      {b.getUnitAttr(), {}, {metadata("a", 1), DI::MetadataAttr()},
       "expected metadata attributes to at least exist"},
  };
  for (const NullCase &c : cases) {
    DiagnosticCollector diagnostics(context);
    EXPECT_FALSE(DI::LocationAttr::getChecked(emitter(), src("a.py"), c.scope, {}, c.fusedWith,
                                              c.metadata));
    EXPECT_EQ(diagnostics.messages, (std::vector<std::string>{c.message}));
  }
}

TEST_F(DebugInfoAttributesTest, CopiesReplaceOneParameterAndVerify) {
  SymbolRefAttr scope = SymbolRefAttr::get(&context, "f");
  auto inlined = DI::LocationAttr::get(src("c.py"), b.getUnitAttr());
  auto fused = DI::LocationAttr::get(src("d.py"), scope);
  auto location = DI::LocationAttr::get(src("a.py"), scope, inlined, {fused}, {metadata("id", 1)});
  EXPECT_EQ(location.getInlinedAt(), inlined);

  auto withMetadata = location.withMetadata(emitter(), {metadata("id", 1), metadata("id", 2)});
  ASSERT_TRUE(withMetadata);
  EXPECT_EQ(withMetadata.getMetadata().size(), 2u);
  EXPECT_EQ(withMetadata.getSrc(), location.getSrc());
  EXPECT_EQ(withMetadata.getInlinedAt(), inlined);
  EXPECT_EQ(withMetadata.getFusedWith(), location.getFusedWith());
  EXPECT_EQ(withMetadata.withMetadata(emitter(), {metadata("id", 1)}), location);

  EXPECT_EQ(location.withSrc(emitter(), src("b.py")).getSrc(), src("b.py"));
  EXPECT_FALSE(location.withInlinedAt(emitter(), {}).getInlinedAt());
  EXPECT_TRUE(location.withFusedWith(emitter(), {}).getFusedWith().empty());

  // A copy that does not verify is null, after a report.
  DiagnosticCollector diagnostics(context);
  EXPECT_FALSE(location.withScope(emitter(), subprogram(file("a.py", "src"))));
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{"inconsistent filenames, expected the source \"a.py\" to "
                                      "match the enclosing scope \"src/a.py\""}));
  EXPECT_EQ(location.withScope(emitter(), subprogram(file("a.py", ""))).getScope(),
            Attribute(subprogram(file("a.py", ""))));
}

TEST_F(DebugInfoAttributesTest, DebugLocationsAreLocations) {
  auto location = DI::LocationAttr::get(src("a.py"), b.getUnitAttr());
  auto metadataOnly = DI::MetadataLocationAttr::get({metadata("op_id", 3)});
  Location asLocation = location;
  EXPECT_EQ(asLocation->getContext(), &context);
  EXPECT_TRUE(isa<mlir::LocationAttr>(Attribute(metadataOnly)));

  DiagnosticCollector diagnostics(context);
  EXPECT_FALSE(DI::MetadataLocationAttr::getChecked(emitter(), &context, {}));
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{
                "expected >= 1 elements of metadata to make up this location"}));
  EXPECT_EQ(DI::MetadataLocationAttr::getChecked(emitter(), &context, {metadata("op_id", 3)}),
            metadataOnly);
}

TEST_F(DebugInfoAttributesTest, WalkersVisitLocationPartsInOrder) {
  SymbolRefAttr scope = SymbolRefAttr::get(&context, "f");
  auto inlined = DI::LocationAttr::get(src("c.py"), b.getUnitAttr());
  auto fused = DI::LocationAttr::get(src("d.py"), scope);
  DI::MetadataAttr entry = metadata("id", 1);
  auto location = DI::LocationAttr::get(src("a.py"), scope, inlined, {fused}, {entry});
  std::vector<Attribute> visited;
  location.walkImmediateSubElements([&](Attribute attr) { visited.push_back(attr); },
                                    [](Type) {});
  EXPECT_EQ(visited, (std::vector<Attribute>{src("a.py"), scope, inlined, fused, entry}));
}

// Replacing a sub-element rebuilds the attribute or type around it with the
// other parameters unchanged, also through nested and absent parameters.
TEST_F(DebugInfoAttributesTest, ReplacingSubElementsRebuilds) {
  DI::FileAttr before = file("a.py", "src");
  DI::FileAttr after = file("b.py", "lib");
  auto unit = DI::CompileUnitAttr::get(&context, "py", before, "p", true, "", {before});
  auto sub = subprogram(before, unit);
  AttrTypeReplacer replacer;
  replacer.addReplacement([&](DI::FileAttr found) -> std::optional<Attribute> {
    return found == before ? Attribute(after) : Attribute(found);
  });
  replacer.addReplacement([&](FloatType) -> std::optional<Type> { return b.getI8Type(); });

  auto replaced = cast<DI::SubprogramAttr>(replacer.replace(sub));
  EXPECT_EQ(replaced.getFile(), after);
  auto replacedUnit = cast<DI::CompileUnitAttr>(replaced.getCompileUnit());
  EXPECT_EQ(replacedUnit.getFile(), after);
  EXPECT_EQ(replacedUnit.getAllFiles(), ArrayRef<DI::FileAttr>{after});
  EXPECT_EQ(replacedUnit.getProducer(), "p");
  EXPECT_EQ(replaced.getName(), "f");

  auto composite = DI::CompositeType::get(
      &context, 0x13, "s", SymbolRefAttr::get(&context, "f"), src("a.py"), 8, 8, {},
      DI::DIFlags::Public, {TypeAttr::get(DI::UnresolvedType::get(b.getF32Type()))});
  auto rebuilt = cast<DI::CompositeType>(replacer.replace(Type(composite)));
  EXPECT_FALSE(rebuilt.getBaseType());
  EXPECT_EQ(rebuilt.getFlags(), DI::DIFlags::Public);
  EXPECT_EQ(rebuilt.getElements(),
            ArrayRef<Attribute>{TypeAttr::get(DI::UnresolvedType::get(b.getI8Type()))});
}

} // namespace
