#include "TarselRuntime/Program/ImageDescriptor.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/TypeParameterList.h"
#include "TarselRuntime/Program/ZulkProgram.h"
#include "TarselRuntime/Support/KernelError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TarselRuntime::ImageBacking;
using TarselRuntime::ImageDescriptor;
using TarselRuntime::KernelError;
using TarselRuntime::ProgramFileError;
using TarselRuntime::TypeParameterList;
using TarselRuntime::Zulk::Program;
using TarselTestSupport::ImageSpec;
using TarselTestSupport::ProgramFileBuilder;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

ImageDescriptor decodeImage(const Program &program, uint32_t type) {
  return ImageDescriptor::fromTypeParameters(TypeParameterList(program, type, "Image"));
}

TEST(ImageDescriptorTest, BackingNamesMatchAfterLowercasing) {
  const std::pair<std::string, ImageBacking> cases[] = {
      {"heap", ImageBacking::heap},
      {"HEAP", ImageBacking::heap},
      {"", ImageBacking::heap},
      {"GLYTexture", ImageBacking::glyTexture},
      {"glytexture", ImageBacking::glyTexture},
      {"GLYRA", ImageBacking::glyTexture},
      {"ZQPixelBuffer", ImageBacking::zqPixelBuffer},
      {"Zqvideo", ImageBacking::zqPixelBuffer},
      {"texture", ImageBacking::heap},
      {"glyra ", ImageBacking::heap},
      {"zq", ImageBacking::heap},
  };
  for (const auto &[name, backing] : cases)
    EXPECT_EQ(TarselRuntime::imageBackingFromName(name), backing) << '"' << name << '"';
}

TEST(ImageDescriptorTest, ShapeGivesSizeAndPixelFormat) {
  const std::vector<int64_t> rgba = {480, 640, 4};
  EXPECT_EQ(ImageDescriptor::fromImageShape(rgba), ImageDescriptor(480, 640, 32));
  const std::vector<int64_t> rgb = {2, 3, 3};
  ImageDescriptor image = ImageDescriptor::fromImageShape(rgb);
  EXPECT_EQ(image.height(), 2);
  EXPECT_EQ(image.width(), 3);
  EXPECT_EQ(image.pixelFormatType(), 24u);
  EXPECT_EQ(image.backing(), ImageBacking::heap);
  EXPECT_TRUE(image.rowAlignmentsPerPlane().empty());
}

TEST(ImageDescriptorTest, ShapesWithoutAnImageAreKernelErrors) {
  const std::pair<std::vector<int64_t>, std::string> cases[] = {
      {{480, 640, 1}, "Could not infer fourCC for 1 channels"},
      {{480, 640, 5}, "Could not infer fourCC for 5 channels"},
      {{480, 640}, "Rank must be 3 but was 2"},
      {{1, 480, 640, 3}, "Rank must be 3 but was 4"},
  };
  for (const auto &[shape, message] : cases) {
    try {
      ImageDescriptor::fromImageShape(shape);
      ADD_FAILURE() << message << ": shape accepted";
    } catch (const KernelError &error) {
      EXPECT_EQ(error.kernelName(), "ImageType");
      ASSERT_NE(error.invalidParametersMessage(), nullptr);
      EXPECT_EQ(*error.invalidParametersMessage(), message);
      EXPECT_EQ(std::string(error.what()),
                "Kernel ImageType invoked with invalid parameters. " + message);
    }
  }
}

TEST(ImageDescriptorTest, EqualityComparesEveryField) {
  const ImageDescriptor base(4, 8, 32, ImageBacking::heap, {16, 64});
  EXPECT_EQ(base, ImageDescriptor(4, 8, 32, ImageBacking::heap, {16, 64}));
  EXPECT_NE(base, ImageDescriptor(4, 8, 32, ImageBacking::zqPixelBuffer, {16, 64}));
  EXPECT_NE(base, ImageDescriptor(4, 8, 32, ImageBacking::heap, {16, 32}));
  EXPECT_NE(base, ImageDescriptor(4, 8, 32, ImageBacking::heap, {16}));
  EXPECT_NE(base, ImageDescriptor(8, 4, 32, ImageBacking::heap, {16, 64}));
  EXPECT_NE(base, ImageDescriptor(4, 8, 24, ImageBacking::heap, {16, 64}));
}

TEST(ImageDescriptorTest, ReadsTheFiveParametersOfAnImageType) {
  ProgramFileBuilder builder;
  uint32_t zq = builder.addImageType({.height = 480,
                                      .width = 640,
                                      .fourCC = 0x42475241,
                                      .backing = "ZQPixelBuffer",
                                      .rowAlignmentsPerPlane = {64, 16}});
  uint32_t gly =
      builder.addImageType({.height = 1, .width = 2, .fourCC = 32, .backing = "GLYTexture"});
  uint32_t plain = builder.addImageType({.height = 0xFFFFFFFFu, .width = 3, .fourCC = 0xFFFFFFFFu});
  // A string attribute that stores no text counts as the empty name.
  auto &fbb = builder.flatBufferBuilder();
  uint32_t noText = builder.addAttribute(TarselTestSupport::QUIB_FB_Attribute::QUIB_FB_StringAttr,
                                         QUIB_FB::CreateQUIB_FB_StringAttr(fbb).Union());
  uint32_t unnamed = builder.addType("Image", {builder.addIntegerAttr(5), builder.addIntegerAttr(6),
                                               builder.addIntegerAttr(24), noText,
                                               builder.addArrayAttrOf<int64_t>({})});
  Program program = programFromBuiltFile(builder.build());

  EXPECT_EQ(decodeImage(program, zq),
            ImageDescriptor(480, 640, 0x42475241, ImageBacking::zqPixelBuffer, {64, 16}));
  EXPECT_EQ(decodeImage(program, gly), ImageDescriptor(1, 2, 32, ImageBacking::glyTexture, {}));
  EXPECT_EQ(decodeImage(program, plain), ImageDescriptor(0xFFFFFFFFll, 3, 0xFFFFFFFFu));
  EXPECT_EQ(decodeImage(program, unnamed), ImageDescriptor(5, 6, 24));
}

TEST(ImageDescriptorTest, MalformedImageTypesAreRefused) {
  using Parameters = std::function<std::vector<uint32_t>(ProgramFileBuilder &)>;
  auto standard = [](ProgramFileBuilder &b, int64_t height, int64_t width, int64_t format) {
    return std::vector<uint32_t>{b.addIntegerAttr(height), b.addIntegerAttr(width),
                                 b.addIntegerAttr(format), b.addStringAttr(""),
                                 b.addArrayAttrOf<int64_t>({})};
  };
  const std::pair<Parameters, std::string> cases[] = {
      {[&](ProgramFileBuilder &b) {
         auto p = standard(b, 1, 1, 24);
         p.pop_back();
         return p;
       },
       "it has 4 parameters"},
      {[&](ProgramFileBuilder &b) { return standard(b, 1, 1, int64_t{1} << 32); },
       "parameter 2 (pixel format) 4294967296 is outside the unsigned 32-bit range."},
      {[&](ProgramFileBuilder &b) { return standard(b, 1, 1, -1); },
       "parameter 2 (pixel format) -1 is outside the unsigned 32-bit range."},
      {[&](ProgramFileBuilder &b) { return standard(b, -2, 1, 24); },
       "parameter 0 (height) is negative: -2."},
      {[&](ProgramFileBuilder &b) { return standard(b, 1, -3, 24); },
       "parameter 1 (width) is negative: -3."},
      {[&](ProgramFileBuilder &b) {
         auto p = standard(b, 1, 1, 24);
         p[0] = b.addStringAttr("480");
         return p;
       },
       "parameter 0 must be an integer attribute, found a string attribute."},
      {[&](ProgramFileBuilder &b) {
         auto p = standard(b, 1, 1, 24);
         p[3] = b.addIntegerAttr(1);
         return p;
       },
       "parameter 3 must be a string attribute, found an integer attribute."},
      {[&](ProgramFileBuilder &b) {
         auto p = standard(b, 1, 1, 24);
         p[4] = b.addArrayAttrOf<int32_t>({1, 2, 3});
         return p;
       },
       "parameter 4 holds 12 bytes, not a whole number of 64-bit integers."},
      {[&](ProgramFileBuilder &b) {
         auto p = standard(b, 1, 1, 24);
         p[4] = 4000;
         return p;
       },
       "attribute index 4000 is out of range"},
  };
  for (const auto &[parameters, message] : cases) {
    SCOPED_TRACE(message);
    ProgramFileBuilder builder;
    uint32_t type = builder.addType("Image", parameters(builder));
    Program program = programFromBuiltFile(builder.build());
    try {
      decodeImage(program, type);
      ADD_FAILURE() << "image type accepted";
    } catch (const ProgramFileError &error) {
      EXPECT_EQ(error.kind(), ProgramFileError::Kind::malformed);
      EXPECT_NE(error.message().find(message), std::string::npos) << error.message();
    }
  }
}

} // namespace
