// The order in which the kernel library asks its resolvers.

#include "TarselRuntime/Kernel/KernelLibrary.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselRuntimeTests::programFromBuiltFile;
using Mode = Kernel::ResolverOptions::TarselOperationMode;
using Resolver = KernelResolverFunction<std::string>;

namespace {

/// The resolvers asked so far, by name.
std::vector<std::string> asked;

std::optional<std::string> fastNone(const Kernel::ResolutionContext &) {
  asked.push_back("fastNone");
  return std::nullopt;
}
std::optional<std::string> fastHit(const Kernel::ResolutionContext &context) {
  asked.push_back("fastHit");
  return "fast:" + context.descriptor().name();
}
std::optional<std::string> referenceNone(const Kernel::ResolutionContext &) {
  asked.push_back("referenceNone");
  return std::nullopt;
}
std::optional<std::string> referenceHit(const Kernel::ResolutionContext &context) {
  asked.push_back("referenceHit");
  return "reference:" + context.descriptor().name();
}
std::optional<std::string> referenceLater(const Kernel::ResolutionContext &) {
  asked.push_back("referenceLater");
  return "later";
}
std::optional<std::string> throwing(const Kernel::ResolutionContext &) {
  asked.push_back("throwing");
  throw std::runtime_error("resolver failed");
}

Kernel::ResolutionContext contextIn(Mode mode) {
  ProgramFileBuilder b;
  const uint32_t symbol = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.tanh"});
  Kernel::Descriptor descriptor(std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build())), symbol, 0);
  return Kernel::ResolutionContext(std::move(descriptor), {}, Kernel::ResolverOptions{mode});
}

TEST(KernelLibraryTest, ListsAreAskedInOrderAndTheFirstAnswerWins) {
  struct Row {
    Mode mode;
    std::vector<Resolver> fast;
    std::vector<Resolver> reference;
    std::optional<std::string> result;
    std::vector<std::string> asked;
  };
  const std::vector<Row> rows = {
      {Mode::fast, {fastNone, fastHit}, {referenceHit}, "fast:tarsel.tanh", {"fastNone", "fastHit"}},
      {Mode::fast, {fastNone}, {referenceNone, referenceHit, referenceLater}, "reference:tarsel.tanh",
       {"fastNone", "referenceNone", "referenceHit"}},
      {Mode::reference, {fastHit}, {referenceNone, referenceHit}, "reference:tarsel.tanh",
       {"referenceNone", "referenceHit"}},
      {Mode::fast, {fastNone}, {referenceNone}, std::nullopt, {"fastNone", "referenceNone"}},
      {Mode::reference, {fastHit}, {}, std::nullopt, {}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row &row = rows[i];
    asked.clear();
    EXPECT_EQ(resolveWithKernelLists<std::string>(contextIn(row.mode), row.fast, row.reference), row.result) << i;
    EXPECT_EQ(asked, row.asked) << i;
  }
}

TEST(KernelLibraryTest, ResolverErrorsPassUpAndStopTheSearch) {
  asked.clear();
  const std::vector<Resolver> fast = {throwing};
  const std::vector<Resolver> reference = {referenceHit};
  EXPECT_THROW((void)resolveWithKernelLists<std::string>(contextIn(Mode::fast), fast, reference), std::runtime_error);
  EXPECT_EQ(asked, std::vector<std::string>{"throwing"});
}

} // namespace
