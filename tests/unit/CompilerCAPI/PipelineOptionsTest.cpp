// Shape specifiers and the option sets of the named pipelines.
#include "EnumeratedShape.h"
#include "PipelineOptions.h"

#include <gtest/gtest.h>

using namespace mlir::quibc;

namespace {

std::string print(const EnumeratedShape &shape) {
  std::string text;
  llvm::raw_string_ostream os(text);
  printEnumeratedShape(os, shape);
  return text;
}

struct ShapeCase {
  const char *text;
  const char *firstName;
  const char *secondName;
  std::vector<std::vector<int32_t>> shapes;
  const char *printed;
};

TEST(EnumeratedShapeTest, ParsesAndPrints) {
  const ShapeCase cases[] = {
      {"main:(3x3;4x3)", "main", "main", {{3, 3}, {4, 3}}, "main(3x3;4x3)"},
      {"main(3x3)", "main", "main", {{3, 3}}, "main(3x3)"},
      {"a:b(1)", "b", "a", {{1}}, "b(1)"},
      {":b(1)", "b", "b", {{1}}, "b(1)"},
      {"main(*)", "main", "main", {}, "main(*)"},
      {"main(*;2x2)", "main", "main", {{}, {2, 2}}, "main(*;2x2)"},
      {"f(-1x7)", "f", "f", {{-1, 7}}, "f(-1x7)"},
      {"f(2147483647)", "f", "f", {{2147483647}}, "f(2147483647)"},
  };
  for (const ShapeCase &c : cases) {
    SCOPED_TRACE(c.text);
    EnumeratedShape shape;
    std::string error;
    ASSERT_TRUE(parseEnumeratedShape(c.text, shape, error)) << error;
    EXPECT_EQ(shape.firstName, c.firstName);
    EXPECT_EQ(shape.secondName, c.secondName);
    EXPECT_EQ(shape.shapes, c.shapes);
    EXPECT_EQ(print(shape), c.printed);
  }
}

TEST(EnumeratedShapeTest, RejectsWithTheExactMessage) {
  const std::pair<const char *, const char *> cases[] = {
      {"main()", "'' is an invalid dimension shape!"},
      {"main(3x;2)", "'3x' is an invalid dimension shape!"},
      {"main(3;;2)", "'' is an invalid dimension shape!"},
      {"main(3000000000)", "'3000000000' is an invalid dimension shape!"},
      {"main(3x3 )", "'3x3 ' is an invalid dimension shape!"},
      {"(3x3)", "'(3x3)' is an invalid function shape specifier!"},
      {"main:3x3", "'main:3x3' is an invalid function shape specifier!"},
      {"main(", "'main(' is an invalid function shape specifier!"},
      {"main(3", "'main(3' is an invalid function shape specifier!"},
      {":(3)", "':(3)' is an invalid function shape specifier!"},
  };
  for (const auto &[text, message] : cases) {
    SCOPED_TRACE(text);
    EnumeratedShape shape;
    std::string error;
    EXPECT_FALSE(parseEnumeratedShape(text, shape, error));
    EXPECT_EQ(error, message);
  }
}

TEST(PipelineOptionsTest, CompileOptionDefaults) {
  CompilePipelineOptions options;
  ASSERT_TRUE(mlir::succeeded(options.parseFromString("")));
  EXPECT_TRUE(options.compilers.empty());
  EXPECT_FALSE(options.foldConstexprOps);
  EXPECT_FALSE(options.requireFullDelegation);
  EXPECT_TRUE(options.enableEncodingFunctions);
  EXPECT_FALSE(options.enableKvtRuntime);
  EXPECT_EQ(options.kvtPqxPath, "");
  EXPECT_TRUE(options.externalKernelLibrary.empty());
  EXPECT_FALSE(options.enableEmitReshapeFunctions);
  EXPECT_FALSE(options.enableEmitPrepareFunctions);
}

TEST(PipelineOptionsTest, RepeatedListOptionsAccumulate) {
  CompilePipelineOptions options;
  ASSERT_TRUE(mlir::succeeded(options.parseFromString(
      "compilers={name=a args=x},{name=b} require-full-delegation=true compilers={name=a}")));
  ASSERT_EQ(options.compilers.size(), 3u);
  EXPECT_EQ(options.compilers[0].name, "a");
  EXPECT_EQ(options.compilers[0].args, "x");
  EXPECT_EQ(options.compilers[1].name, "b");
  EXPECT_EQ(options.compilers[1].args, "");
  EXPECT_EQ(options.compilers[2].name, "a");
  EXPECT_TRUE(options.requireFullDelegation);
}

TEST(PipelineOptionsTest, KernelLibrariesAndPrinting) {
  CompilePipelineOptions options;
  ASSERT_TRUE(mlir::succeeded(options.parseFromString(
      "external-kernel-library={patterns-dir-path=/p library-name=k} fold-constexpr-ops=1")));
  ASSERT_EQ(options.externalKernelLibrary.size(), 1u);
  EXPECT_EQ(options.externalKernelLibrary[0].patternsDirPath, "/p");
  EXPECT_EQ(options.externalKernelLibrary[0].libraryName, "k");
  std::string printed;
  llvm::raw_string_ostream os(printed);
  options.print(os);
  EXPECT_NE(printed.find("external-kernel-library={{library-name=k patterns-dir-path=/p}}"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("fold-constexpr-ops=true"), std::string::npos) << printed;
}

TEST(PipelineOptionsTest, FrontendOptions) {
  FrontendOptions defaults;
  ASSERT_TRUE(mlir::succeeded(defaults.parseFromString("")));
  EXPECT_EQ(defaults.sourceDialect, "TorchImport");
  EXPECT_EQ(defaults.mutableArgAction, MutableArgAction::insertOptimizationBarrier);
  EXPECT_FALSE(defaults.enumeratedShapes.hasValue());

  FrontendOptions options;
  ASSERT_TRUE(mlir::succeeded(options.parseFromString(
      "mutable-arg-action=hoistToArg enumerated-shapes=main:(3x3;4x3),main:(4x3;4x3) "
      "import-search-paths=/a,/b enable-debuginfo=true")));
  EXPECT_EQ(options.mutableArgAction, MutableArgAction::hoistToArg);
  ASSERT_EQ(options.enumeratedShapes.size(), 2u);
  EXPECT_EQ(options.enumeratedShapes[1].shapes,
            (std::vector<std::vector<int32_t>>{{4, 3}, {4, 3}}));
  EXPECT_EQ(std::vector<std::string>(options.importSearchPaths.begin(),
                                     options.importSearchPaths.end()),
            (std::vector<std::string>{"/a", "/b"}));
  EXPECT_TRUE(options.enableDebugInfo);
}

TEST(PipelineOptionsTest, BadOptionTextsFail) {
  const char *texts[] = {"no-such=1", "enable-encoding-functions=maybe",
                         "compilers={nme=a}"};
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    CompilePipelineOptions options;
    std::string errors;
    llvm::raw_string_ostream os(errors);
    ScopedOptionErrorStream redirect(os);
    EXPECT_TRUE(mlir::failed(options.parseFromString(text, os)));
  }
  EnumeratedShapesOptions shapes;
  std::string errors;
  llvm::raw_string_ostream os(errors);
  {
    ScopedOptionErrorStream redirect(os);
    EXPECT_TRUE(mlir::failed(shapes.parseFromString("shapes=main(x)", os)));
  }
  EXPECT_NE(errors.find("'x' is an invalid dimension shape!"), std::string::npos) << errors;
}

} // namespace
