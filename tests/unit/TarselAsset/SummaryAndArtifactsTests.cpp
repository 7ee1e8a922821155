// Package summaries through the compiler driver's metadata readers (with a
// stand-in reader installed in the compiler's service hook), description
// updates and derived artifacts.
#include "AssetTestSupport.h"

#include "TarselAsset/AIModelAsset.h"
#include "TarselAsset/AssetError.h"

#include "TarselCompiler/CompilerErrors.h"

#include "CompilerServices.h"

#include <llvm/ADT/StringExtras.h>
#include <llvm/Support/JSON.h>

using namespace TarselAsset;
using namespace TarselAssetTests;

namespace {

std::vector<std::string> splitList(llvm::StringRef text) {
  llvm::SmallVector<llvm::StringRef> pieces;
  text.split(pieces, ',', -1, false);
  return {pieces.begin(), pieces.end()};
}

/// Program bytes of the form "<version>|<function>|<inputs>|<states>|<outputs>"
/// (lists comma-separated) stand for one function; "fail" cannot be read.
class SummaryTest : public testing::Test {
protected:
  void SetUp() override {
    auto &hook = mlir::quibc::compilerServices().readProgramMetadata;
    saved_ = hook;
    hook = [](mlir::MLIRContext *, llvm::MemoryBufferRef buffer, bool detailed,
              mlir::quibc::ProgramMetadataRecord &record) {
      llvm::SmallVector<llvm::StringRef> fields;
      buffer.getBuffer().split(fields, '|');
      if (fields.size() != 5 || fields[0].getAsInteger(10, record.version))
        return mlir::failure();
      mlir::quibc::GraphDescriptionRecord graph;
      graph.name = fields[1].str();
      graph.inputNames = splitList(fields[2]);
      graph.stateNames = splitList(fields[3]);
      graph.outputNames = splitList(fields[4]);
      for (auto *names : {&graph.inputNames, &graph.stateNames, &graph.outputNames})
        for (const std::string &name : *names)
          (names == &graph.inputNames ? graph.inputTypes
                                      : names == &graph.stateNames ? graph.stateTypes : graph.outputTypes)
              .push_back("type of " + name);
      record.graphs.push_back(graph);
      if (detailed) {
        record.storageTypes = {{"f32", 3}};
        record.computeTypes = {"fp32"};
        record.operationDistribution = {{"tarsel.add", 2}};
      }
      return mlir::success();
    };
  }
  void TearDown() override { mlir::quibc::compilerServices().readProgramMetadata = saved_; }

  AIModelAsset packageWithProgram(const std::string &program) {
    std::string root = scratch_.makePackage("m.aimodel", {});
    scratch_.writeFile("m.aimodel/main.mlirb", program);
    return AIModelAsset::contentsOf(root);
  }

  std::string metadataText() const { return ScratchDirectory::readFile(scratch_.path("m.aimodel/metadata.json")); }

  ScratchDirectory scratch_;

private:
  decltype(mlir::quibc::CompilerServices::readProgramMetadata) saved_;
};

std::string invalidNameMessage(const std::function<void()> &call) {
  try {
    call();
  } catch (const AssetError &error) {
    EXPECT_EQ(error.kind(), AssetError::Kind::invalidName);
    return error.what();
  }
  ADD_FAILURE() << "no AssetError";
  return {};
}

} // namespace

TEST(CompatibilityVersionTest, ParsesOneOrTwoNonEmptyPieces) {
  struct Case {
    const char *text;
    std::optional<CompatibilityVersion> expected;
  };
  for (const Case &c : {Case{"27", CompatibilityVersion(27, 0)}, Case{"27.1", CompatibilityVersion(27, 1)},
                        Case{"+27.01", CompatibilityVersion(27, 1)}, Case{".5", CompatibilityVersion(5, 0)},
                        Case{"27.", CompatibilityVersion(27, 0)}, Case{"27..3", CompatibilityVersion(27, 3)},
                        Case{"-1.5", CompatibilityVersion(-1, 5)}, Case{"1.2.3", std::nullopt},
                        Case{"", std::nullopt}, Case{".", std::nullopt}, Case{"27.x", std::nullopt},
                        Case{"99999999999999999999", std::nullopt}, Case{"+", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CompatibilityVersion::fromText(c.text), c.expected);
  }
}

TEST(CompatibilityVersionTest, TextFormOrderAndNamedValues) {
  EXPECT_EQ(CompatibilityVersion::v27.description(), "27.0");
  EXPECT_EQ(CompatibilityVersion::fromText(CompatibilityVersion::v27.description()), CompatibilityVersion::v27);
  EXPECT_EQ(CompatibilityVersion(-1, 5).description(), "-1.5");
  EXPECT_LT(CompatibilityVersion(26, 9), CompatibilityVersion(27, 0));
  EXPECT_LT(CompatibilityVersion(27, 0), CompatibilityVersion(27, 1));
  EXPECT_LT(CompatibilityVersion(27, 1), CompatibilityVersion(28, 0));
  EXPECT_EQ(CompatibilityVersion::allCases(), std::vector<CompatibilityVersion>{CompatibilityVersion::v27});
}

TEST_F(SummaryTest, TheSummaryListsTheProgramsFunctions) {
  AIModelAsset asset = packageWithProgram("20260409|main|x|s|y");
  std::optional<Summary> summary = asset.summary(false);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->compatibilityVersion, CompatibilityVersion::v27);
  ASSERT_EQ(summary->functions.size(), 1u);
  EXPECT_EQ(summary->functions[0],
            (FunctionDescriptor{"main", {{"x", "type of x", ""}}, {{"s", "type of s", ""}}, {{"y", "type of y", ""}}}));
  EXPECT_TRUE(summary->storageTypes.empty() && summary->computeTypes.empty() &&
              summary->operationDistribution.empty());

  std::optional<Summary> detailed = asset.summary(true);
  ASSERT_TRUE(detailed);
  EXPECT_EQ(detailed->storageTypes, (std::vector<Summary::StorageType>{{"f32", 3}}));
  EXPECT_EQ(detailed->computeTypes, std::vector<std::string>{"fp32"});
  EXPECT_EQ(detailed->operationDistribution, (std::vector<Summary::OperationCount>{{"tarsel.add", 2}}));
}

TEST_F(SummaryTest, AVersionOutsideTheRangeHasNoCompatibilityVersion) {
  EXPECT_FALSE(packageWithProgram("20250409|main|x||y").summary(false)->compatibilityVersion);
}

TEST_F(SummaryTest, TheFirstPartialCompilationStandsInForAMissingProgram) {
  std::string root = scratch_.makePackage("p.aimodelc", {});
  scratch_.writeFile("p.aimodelc/main-gpu.mlirb", "20260409|partial|a||b");
  std::optional<Summary> summary = AIModelAsset::contentsOf(root).summary(false);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->functions.at(0).name, "partial");
}

TEST_F(SummaryTest, ADescriptionUpdateIsWrittenAndShownByTheNextSummary) {
  AIModelAsset asset = packageWithProgram("20260409|main|x,both||both,y");
  asset.updateDescriptionOf("main", "x", "T");
  llvm::Expected<llvm::json::Value> json = llvm::json::parse(metadataText());
  ASSERT_TRUE(bool(json));
  const llvm::json::Object *overrides = json->getAsObject()->getObject("functionDescriptionOverrides");
  ASSERT_TRUE(overrides);
  EXPECT_EQ(overrides->getObject("main")->getObject("inputs")->getString("x"), "T");
  EXPECT_EQ(asset.summary(false)->functions[0].inputs[0].description, "T");

  // A name that is both an input and an output goes under "inputs".
  asset.updateDescriptionOf("main", "both", "B");
  EXPECT_EQ(asset.metadata().functionDescriptionOverrides().at("main").at("inputs").at("both"), "B");
  EXPECT_EQ(AIModelAsset::contentsOf(asset.url()).summary(false)->functions[0].inputs[1].description, "B");
}

TEST_F(SummaryTest, AnUpdateDropsOverridesOfValuesTheProgramLacks) {
  AIModelAsset asset = packageWithProgram("20260409|main|x||y");
  FunctionDescriptionOverrides earlier;
  earlier["gone"]["inputs"]["x"] = "old function";
  earlier["main"]["outputs"]["x"] = "kept under another kind";
  earlier["main"]["inputs"]["missing"] = "old value";
  asset.updateMetadata([&](AIModelAsset::Metadata &metadata) { metadata.setFunctionDescriptionOverrides(earlier); });
  asset.updateDescriptionOf("main", "y", "Y");
  FunctionDescriptionOverrides expected;
  expected["main"]["outputs"]["x"] = "kept under another kind";
  expected["main"]["outputs"]["y"] = "Y";
  EXPECT_EQ(asset.metadata().functionDescriptionOverrides(), expected);
  EXPECT_EQ(AIModelAsset::contentsOf(asset.url()).metadata().functionDescriptionOverrides(), expected);
}

TEST_F(SummaryTest, UnknownFunctionsAndValuesAreRefused) {
  AIModelAsset asset = packageWithProgram("20260409|main|x||y");
  EXPECT_EQ(invalidNameMessage([&] { asset.updateDescriptionOf("other", "x", "T"); }), "No function named 'other'.");
  EXPECT_EQ(invalidNameMessage([&] { asset.updateDescriptionOf("main", "z", "T"); }),
            "Function 'main' has no input, state, or output named 'z'.");
  EXPECT_FALSE(llvm::sys::fs::exists(scratch_.path("m.aimodel/metadata.json")));
}

TEST_F(SummaryTest, WithoutAProgramThereIsNoSummaryAndNoFunction) {
  AIModelAsset asset = AIModelAsset::contentsOf(scratch_.makePackage("empty.aimodel", {}));
  EXPECT_FALSE(asset.summary(true));
  EXPECT_EQ(invalidNameMessage([&] { asset.updateDescriptionOf("main", "x", "T"); }), "No function named 'main'.");
}

TEST_F(SummaryTest, AProgramTheReaderCannotReadMakesTheSummaryThrow) {
  AIModelAsset asset = packageWithProgram("fail");
  FunctionDescriptionOverrides earlier;
  earlier["main"]["inputs"]["x"] = "old";
  asset.updateMetadata([&](AIModelAsset::Metadata &metadata) { metadata.setFunctionDescriptionOverrides(earlier); });
  std::string before = metadataText();
  EXPECT_THROW(asset.summary(false), TarselCompiler::Compiler::Errors);
  EXPECT_THROW(asset.updateDescriptionOf("main", "x", "T"), TarselCompiler::Compiler::Errors);
  EXPECT_EQ(metadataText(), before);
  EXPECT_EQ(asset.metadata().functionDescriptionOverrides(), earlier);
}

TEST_F(SummaryTest, AFailingChangeLeavesMetadataAndFileAlone) {
  AIModelAsset asset = packageWithProgram("20260409|main|x||y");
  asset.updateMetadata([](AIModelAsset::Metadata &metadata) { metadata.setAuthor("first"); });
  std::string before = metadataText();
  EXPECT_THROW(asset.updateMetadata([](AIModelAsset::Metadata &metadata) {
    metadata.setAuthor("second");
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  EXPECT_EQ(asset.metadata().author(), "first");
  EXPECT_EQ(metadataText(), before);
}

TEST(SummaryOverridesTest, OnlyTheFirstFunctionAndTheThreeKindWordsCount) {
  Summary summary;
  summary.functions = {FunctionDescriptor{"f", {{"a", "t", ""}}, {}, {}}, FunctionDescriptor{"f", {{"b", "t", ""}}, {}, {}}};
  FunctionDescriptionOverrides overrides;
  overrides["f"]["inputs"]["a"] = "A";
  overrides["f"]["inputs"]["b"] = "B";
  overrides["f"]["others"]["a"] = "X";
  overrides["g"]["inputs"]["a"] = "G";
  applyDescriptionOverrides(summary, overrides);
  EXPECT_EQ(summary.functions[0].inputs[0].description, "A");
  EXPECT_EQ(summary.functions[1].inputs[0].description, "");
  EXPECT_TRUE(containsValue(summary.functions, "a", "f"));
  EXPECT_FALSE(containsValue(summary.functions, "b", "f"));
  EXPECT_FALSE(containsValue(summary.functions, "a", "g"));
}

TEST(DerivedArtifactTest, AddingStoresTheBytesAndAnEmptyDelegatesFolder) {
  ScratchDirectory scratch;
  AIModelAsset asset = AIModelAsset::contentsOf(scratch.makePackage("a.aimodelx", {"main-gpu-delegates/kept"}));
  std::string bytes = "compiled";
  asset.addDerivedArtifact("gpu", std::as_bytes(std::span<const char>(bytes.data(), bytes.size())));
  EXPECT_EQ(ScratchDirectory::readFile(scratch.path("a.aimodelx/main-gpu.zulk")), "compiled");
  EXPECT_EQ(scratch.entries("a.aimodelx/main-gpu-delegates"), std::vector<std::string>{"kept"});
  EXPECT_EQ(asset.derivedArtifactNames(), std::vector<std::string>{"gpu"});
  EXPECT_TRUE(AIModelAsset::isValid(asset.url()));

  std::string other = scratch.writeFile("other.bin", "other");
  try {
    asset.addDerivedArtifact("gpu", other);
    ADD_FAILURE() << "a duplicate was added";
  } catch (const AssetError &error) {
    EXPECT_EQ(error.kind(), AssetError::Kind::duplicateName);
    EXPECT_STREQ(error.what(), "Artifact gpu already exists.");
  }
  EXPECT_EQ(ScratchDirectory::readFile(scratch.path("a.aimodelx/main-gpu.zulk")), "compiled");
  asset.addDerivedArtifact("cpu", other);
  EXPECT_EQ(ScratchDirectory::readFile(scratch.path("a.aimodelx/main-cpu.zulk")), "other");
  EXPECT_EQ(scratch.entries("a.aimodelx/main-cpu-delegates"), std::vector<std::string>{});
}

TEST(DerivedArtifactTest, NamesThatAreNotIdentifiersAreRefused) {
  ScratchDirectory scratch;
  AIModelAsset asset = AIModelAsset::contentsOf(scratch.makePackage("a.aimodel", {}));
  std::string bytes = "b";
  auto span = std::as_bytes(std::span<const char>(bytes.data(), bytes.size()));
  for (const char *name : {"my-model", "2gpu", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(invalidNameMessage([&] { asset.addDerivedArtifact(name, span); }),
              "Artifact name \"" + std::string(name) + "\" is not a valid identifier.");
  }
  EXPECT_EQ(scratch.entries("a.aimodel"), std::vector<std::string>{});
}

TEST(DerivedArtifactTest, RemovalRefusesNamesThatReachOutsideThePackage) {
  ScratchDirectory scratch;
  scratch.makePackage("victim-delegates", {"precious"});
  scratch.writeFile("victim.zulk", "precious");
  scratch.writeFile("x.zulk", "precious");
  AIModelAsset asset = AIModelAsset::contentsOf(scratch.makePackage("a.aimodel", {"main-x/"}));
  for (const char *name : {"../x", "x/../../victim", "..", "x/y"}) {
    SCOPED_TRACE(name);
    invalidNameMessage([&] { asset.removeDerivedArtifact(name); });
  }
  invalidNameMessage([&] { asset.removeDerivedArtifact(std::string_view("x\0/../../victim", 15)); });
  EXPECT_EQ(scratch.entries("victim-delegates"), std::vector<std::string>{"precious"});
  EXPECT_EQ(ScratchDirectory::readFile(scratch.path("victim.zulk")), "precious");
  EXPECT_EQ(ScratchDirectory::readFile(scratch.path("x.zulk")), "precious");
  EXPECT_EQ(scratch.entries("a.aimodel"), std::vector<std::string>{"main-x"});
}

TEST(DerivedArtifactTest, RemovingAllTakesOnlyArtifactPairs) {
  ScratchDirectory scratch;
  AIModelAsset asset = AIModelAsset::contentsOf(scratch.makePackage(
      "a.aimodel", {"main.mlirb", "main-gpu.zulk", "main-gpu-delegates/inside", "main-cpu.mlirb",
                    "aggregatedSoC.json", "main-old-delegates/"}));
  asset.removeDerivedArtifact("absent");
  asset.removeDerivedArtifacts();
  EXPECT_EQ(scratch.entries("a.aimodel"),
            (std::vector<std::string>{"aggregatedSoC.json", "main-cpu.mlirb", "main-old-delegates", "main.mlirb"}));
}
