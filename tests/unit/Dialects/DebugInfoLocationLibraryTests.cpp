// The debug-info location library called directly: translations that lit
// cannot write (opaque locations, metadata-only fused locations), file
// attributes and their digests, metadata entries, concrete scopes of
// subprograms, and the inlining chain.

#include "DialectTestSupport.h"

#include "compiler/dialects/debuginfo/LocationScopes.h"
#include "compiler/dialects/debuginfo/LocationTranslation.h"

#include "mlir/IR/Builders.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <string>
#include <vector>

using namespace mlir;
namespace DI = mlir::QUIB::DebugInfo;
using TarselDialectTests::DiagnosticCollector;

namespace {

class DebugInfoLocationLibraryTest : public TarselDialectTests::DialectTest {
protected:
  DebugInfoLocationLibraryTest() : builder(&context) { context.allowUnregisteredDialects(); }

  /// A module holding `func.func @f` with one "test.op" at `location`.
  Operation *opAt(Location location) {
    module = parseUnverified(R"(func.func @f() { "test.op"() : () -> () return })");
    Operation *op = nullptr;
    module->walk([&](Operation *candidate) {
      if (candidate->getName().getStringRef() == "test.op")
        op = candidate;
    });
    op->setLoc(location);
    return op;
  }

  FileLineColLoc file(StringRef name, unsigned line = 1) { return FileLineColLoc::get(&context, name, line, 1); }
  Location opId(StringRef tag, unsigned id) {
    return NameLoc::get(builder.getStringAttr(tag), FileLineColLoc::get(&context, "op_id", id, 0));
  }
  static std::string text(Attribute attr) {
    std::string out;
    llvm::raw_string_ostream os(out);
    os << attr;
    return out;
  }

  OpBuilder builder;
  OwningOpRef<ModuleOp> module;
};

TEST_F(DebugInfoLocationLibraryTest, FileLocationOfEachKind) {
  FileLineColLoc a = file("a.py", 3);
  struct Case {
    const char *what;
    Location location;
    FileLineColRange expected;
  };
  const Case cases[] = {
      {"file", a, a},
      {"name", NameLoc::get(builder.getStringAttr("n"), a), a},
      {"fused", FusedLoc::get(&context, {file("b.py"), a}), file("b.py")},
      {"call site", CallSiteLoc::get(a, file("c.py")), a},
      {"opaque", OpaqueLoc::get<uintptr_t>(7, a), a},
      {"unknown", UnknownLoc::get(&context), DI::emptyFileLocation(&context)},
      {"metadata only", DI::MetadataLocationAttr::get({DI::makeOpIdMetadata("t", 1, &context)}), {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DI::getFileLocation(c.location), c.expected) << c.what;
}

TEST_F(DebugInfoLocationLibraryTest, OpaqueLocationsAreNotTranslated) {
  Operation *op = opAt(file("x.py"));
  DiagnosticCollector diagnostics(context);
  EXPECT_FALSE(DI::translateLocation(op, OpaqueLoc::get<uintptr_t>(7, file("a.py"))));
  ASSERT_EQ(diagnostics.messages.size(), 1u);
  EXPECT_EQ(diagnostics.messages[0].rfind("unknown location type ", 0), 0u) << diagnostics.messages[0];
  // Inside a name location the failure is reported once more for the child.
  diagnostics.messages.clear();
  EXPECT_FALSE(DI::translateLocation(op, NameLoc::get(builder.getStringAttr("n"), OpaqueLoc::get<uintptr_t>(7, file("a.py")))));
  ASSERT_EQ(diagnostics.messages.size(), 2u);
  EXPECT_EQ(diagnostics.messages[1].rfind("failed to translate location ", 0), 0u) << diagnostics.messages[1];
}

TEST_F(DebugInfoLocationLibraryTest, NameLocationMetadata) {
  Operation *op = opAt(file("x.py"));
  struct Case {
    Location child;
    const char *entry;
  };
  const Case cases[] = {
      {file("12"), "#debuginfo.metadata<\"layer\": 12 : ui32>"},
      {file("4294967295"), "#debuginfo.metadata<\"layer\": 4294967295 : ui32>"},
      {file("4294967296"), "#debuginfo.metadata<\"layer\": \"4294967296\">"},
      {file("x12"), "#debuginfo.metadata<\"layer\": \"x12\">"},
      {UnknownLoc::get(&context), "#debuginfo.metadata<\"layer\": unit>"},
  };
  for (const Case &c : cases) {
    DI::LocationAttr translated = DI::translateLocation(op, NameLoc::get(builder.getStringAttr("layer"), c.child));
    ASSERT_TRUE(translated);
    ASSERT_EQ(translated.getMetadata().size(), 1u);
    EXPECT_EQ(text(translated.getMetadata()[0]), c.entry);
  }
}

TEST_F(DebugInfoLocationLibraryTest, FusedLocations) {
  Operation *op = opAt(file("x.py"));
  // Op ids only: the unknown location of the op (its function's file at
  // 0:0 in the function's scope) with the op id entries.
  DI::LocationAttr ids = DI::translateLocation(op, FusedLoc::get(&context, {opId("t", 7), opId("u", 8)}));
  ASSERT_TRUE(ids);
  EXPECT_EQ(text(ids.getScope()), "@f");
  EXPECT_EQ(ids.getSrc().getStartLine(), 0u);
  ASSERT_EQ(ids.getMetadata().size(), 2u);
  EXPECT_EQ(ids.getMetadata()[0], DI::makeOpIdMetadata("t", 7, &context));
  EXPECT_EQ(ids.getMetadata()[1], DI::makeOpIdMetadata("u", 8, &context));

  // A file location beside an op id: that location carrying the entry.
  DI::LocationAttr withId = DI::translateLocation(op, FusedLoc::get(&context, {file("a.py", 3), opId("t", 7)}));
  ASSERT_TRUE(withId);
  EXPECT_EQ(withId.getSrc(), file("a.py", 3));
  EXPECT_EQ(withId.getMetadata(), ArrayRef<DI::MetadataAttr>{DI::makeOpIdMetadata("t", 7, &context)});
  EXPECT_TRUE(withId.getFusedWith().empty());

  // A call stack at top level is translated like any fused location, its
  // string becoming an entry with unit data.
  Location callStack =
      FusedLoc::get(&context, {file("m.py"), file("n.py")}, builder.getStringAttr("call_stack"));
  DI::LocationAttr stack = DI::translateLocation(op, callStack);
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack.getSrc(), file("m.py"));
  ASSERT_EQ(stack.getFusedWith().size(), 1u);
  EXPECT_EQ(text(stack.getMetadata().back()), "#debuginfo.metadata<\"call_stack\": unit>");

  // A dictionary as the fused location's metadata: one entry per key.
  Location tagged = FusedLoc::get(&context, {file("a.py")},
                                  builder.getDictionaryAttr({builder.getNamedAttr("k", builder.getStringAttr("v"))}));
  DI::LocationAttr dictionary = DI::translateLocation(op, tagged);
  ASSERT_TRUE(dictionary);
  EXPECT_EQ(text(dictionary.getMetadata().back()), "#debuginfo.metadata<\"k\": \"v\">");
}

TEST_F(DebugInfoLocationLibraryTest, DeeplyNestedLocationsAreRefused) {
  Operation *op = opAt(file("x.py"));
  Location nested = file("a.py");
  for (int i = 0; i < 400; ++i)
    nested = CallSiteLoc::get(nested, file("c.py"));
  DiagnosticCollector diagnostics(context);
  EXPECT_FALSE(DI::translateLocation(op, nested));
  ASSERT_FALSE(diagnostics.messages.empty());
  EXPECT_NE(diagnostics.messages[0].find("deeper than"), std::string::npos);
}

TEST_F(DebugInfoLocationLibraryTest, FileAttributesAreHashedOnceAndSplitToJoinBack) {
  SmallString<128> directory;
  ASSERT_FALSE(llvm::sys::fs::createUniqueDirectory("debuginfo-files", directory));
  SmallString<128> path(directory);
  llvm::sys::path::append(path, "abc.py");
  {
    std::error_code error;
    llvm::raw_fd_ostream out(path, error);
    ASSERT_FALSE(error);
    out << "abc";
  }
  DI::FileCache cache;
  DI::FileAttr attr = DI::getOrCreateFileAttr(&context, path, cache);
  EXPECT_EQ(attr.getSha256Sum(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(attr.getPath(), path.str().str());
  // The cache answers the same name without reading the file again.
  ASSERT_FALSE(llvm::sys::fs::remove(path));
  EXPECT_EQ(DI::getOrCreateFileAttr(&context, path, cache), attr);
  DI::FileCache fresh;
  EXPECT_EQ(DI::getOrCreateFileAttr(&context, path, fresh).getSha256Sum(), "");
  // A directory is not a file to hash.
  EXPECT_EQ(DI::getOrCreateFileAttr(&context, directory, fresh).getSha256Sum(), "");
  llvm::sys::fs::remove_directories(directory);

  for (const char *name : {"a/b.py", "a//b.py", "/b.py", "b.py", "a/b/", "./a.py", "//x"}) {
    DI::FileCache names;
    EXPECT_EQ(DI::getOrCreateFileAttr(&context, name, names).getPath(), name) << name;
  }
}

TEST_F(DebugInfoLocationLibraryTest, MetadataIsAddedOnce) {
  Operation *op = opAt(DI::LocationAttr::get(file("a.py"), UnitAttr::get(&context)));
  DI::MetadataAttr entry = DI::makeOpIdMetadata("t", 3, &context);
  EXPECT_EQ(text(entry), "#debuginfo.metadata<\"op_id\": {type = \"t\", value = 3 : ui64}>");
  DI::addLocationMetadata(op, entry);
  DI::addLocationMetadata(op, entry);
  EXPECT_EQ(cast<DI::LocationAttr>(op->getLoc()).getMetadata(), ArrayRef<DI::MetadataAttr>{entry});

  op->setLoc(DI::MetadataLocationAttr::get({DI::makeOpIdMetadata("u", 1, &context)}));
  DI::addLocationMetadata(op, entry);
  DI::addLocationMetadata(op, entry);
  EXPECT_EQ(cast<DI::MetadataLocationAttr>(op->getLoc()).getMetadata().size(), 2u);

  op->setLoc(file("a.py"));
  DI::addLocationMetadata(op, entry);
  EXPECT_EQ(op->getLoc(), Location(file("a.py")));
}

TEST_F(DebugInfoLocationLibraryTest, SubprogramCompileUnitReferencesBecomeConcrete) {
  module = parse(R"(
    module @m {
      func.func @f() { return }
    })");
  ASSERT_TRUE(succeeded(DI::replaceLocationsWithDebugInfo(module->getOperation(), "QUIB", false)));
  Operation *function = &module->getBody()->front();
  auto before = cast<DI::SubprogramAttr>(cast<DI::LocationAttr>(function->getLoc()).getScope());
  EXPECT_EQ(text(before.getCompileUnit()), "@m");
  SymbolTableCollection symbolTables;
  ASSERT_TRUE(succeeded(DI::updateLocationScope(module->getOperation(), symbolTables)));
  ASSERT_TRUE(succeeded(DI::updateLocationScope(function, symbolTables)));
  auto after = cast<DI::SubprogramAttr>(cast<DI::LocationAttr>(function->getLoc()).getScope());
  EXPECT_EQ(after.getCompileUnit(), cast<DI::LocationAttr>(module->getLoc()).getScope());
  EXPECT_EQ(after.getFile(), before.getFile());
  EXPECT_EQ(after.getName(), before.getName());
  EXPECT_EQ(after.getType(), before.getType());
}

TEST_F(DebugInfoLocationLibraryTest, InliningAppendsTheCallToTheChain) {
  Operation *call = opAt(file("x.py"));
  Attribute unit = UnitAttr::get(&context);
  DI::LocationAttr b = DI::LocationAttr::get(file("b.py"), unit);
  DI::LocationAttr a = DI::LocationAttr::get(file("a.py"), unit, b);
  DI::LocationAttr c = DI::LocationAttr::get(file("c.py"), unit);
  DI::LocationAttr op = DI::LocationAttr::get(file("o.py"), unit, a);
  SymbolTableCollection symbolTables;
  auto emitError = [&] { return call->emitError(); };
  DI::LocationAttr inlined = DI::inlineLocationAt(emitError, symbolTables, call, c, op);
  ASSERT_TRUE(inlined);
  std::vector<std::string> chain;
  for (DI::LocationAttr link = inlined.getInlinedAt(); link; link = link.getInlinedAt())
    chain.push_back(link.getSrc().getFilename().str());
  EXPECT_EQ(chain, (std::vector<std::string>{"a.py", "b.py", "c.py"}));

  // The call's own location must be a debug-info location.
  DiagnosticCollector diagnostics(context);
  EXPECT_FALSE(DI::inlineLocationAtCall(emitError, symbolTables, call, op));
  EXPECT_EQ(diagnostics.messages, (std::vector<std::string>{"call doesn't have a DebugInfo location"}));
  // A scope naming no symbol cannot be looked up.
  diagnostics.messages.clear();
  DI::LocationAttr missing = DI::LocationAttr::get(file("o.py"), FlatSymbolRefAttr::get(&context, "nowhere"));
  EXPECT_FALSE(DI::inlineLocationAt(emitError, symbolTables, call, c, missing));
  EXPECT_EQ(diagnostics.messages, (std::vector<std::string>{"could not look up referred-to op @nowhere"}));
}

} // namespace
