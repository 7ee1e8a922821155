// When the udml intent models are attached: the registry extension that
// carries them, registered once or twice, and contexts that load udml before
// or after the registry arrives, or never.

#include "DialectTestSupport.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

using namespace mlir;
using namespace mlir::udml;

namespace {

/// Which of the three ops answer the intent interface in `context`.
std::vector<bool> modelsAttached(MLIRContext &context) {
  std::vector<bool> attached;
  for (StringRef name : {"udml.func", "udml.call", "udml.return"}) {
    std::optional<RegisteredOperationName> op = RegisteredOperationName::lookup(name, &context);
    attached.push_back(op && op->hasInterface<IntentProviderOpInterface>());
  }
  return attached;
}

TEST(IntentExtensionTest, RegisteringTwiceKeepsOneExtension) {
  DialectRegistry once, twice;
  registerUdmlExtensions(once);
  registerUdmlExtensions(twice);
  registerUdmlExtensions(twice);
  // Both registries hold the same extension keys.
  EXPECT_TRUE(once.isSubsetOf(twice));
  EXPECT_TRUE(twice.isSubsetOf(once));

  // Filling the full registry twice keeps it equal to one filling.
  DialectRegistry full = TarselDialectTests::makeRegistry();
  DialectRegistry fullTwice = TarselDialectTests::makeRegistry();
  tarsel::registerTarselDialects(fullTwice);
  EXPECT_TRUE(full.isSubsetOf(fullTwice));
  EXPECT_TRUE(fullTwice.isSubsetOf(full));

  MLIRContext context(fullTwice);
  EXPECT_EQ(modelsAttached(context), std::vector<bool>({false, false, false}));
  context.getOrLoadDialect<UDMLDialect>();
  EXPECT_EQ(modelsAttached(context), std::vector<bool>({true, true, true}));
}

TEST(IntentExtensionTest, AppendingToAContextWithUdmlLoadedAttachesAtOnce) {
  MLIRContext context;
  context.getOrLoadDialect<UDMLDialect>();
  EXPECT_EQ(modelsAttached(context), std::vector<bool>({false, false, false}));
  context.appendDialectRegistry(TarselDialectTests::makeRegistry());
  EXPECT_EQ(modelsAttached(context), std::vector<bool>({true, true, true}));
}

TEST(IntentExtensionTest, AContextThatNeverLoadsUdmlNeverRunsTheExtension) {
  MLIRContext context(TarselDialectTests::makeRegistry());
  // The debug-info dialect loads no other dialect (the model dialect now
  // depends on udml, whose attributes its delegates hold).
  context.getOrLoadDialect<QUIB::DebugInfo::DebugInfoDialect>();
  EXPECT_EQ(context.getLoadedDialect<UDMLDialect>(), nullptr);
  EXPECT_EQ(modelsAttached(context), std::vector<bool>({false, false, false}));
}

} // namespace
