#include "TarselRuntime/Program/SymbolName.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>

using TarselRuntime::ProgramFileError;
using TarselRuntime::SymbolName;
using TarselRuntime::SymbolType;
using TarselRuntimeTests::malformedText;

namespace {

TEST(SymbolType, LettersRoundTripInCaseOrder) {
  struct Case {
    SymbolType type;
    const char *letter;
  };
  const Case cases[] = {
      {SymbolType::initialize, "I"}, {SymbolType::workspaceInitialize, "W"},
      {SymbolType::destroy, "D"},    {SymbolType::prepare, "P"},
      {SymbolType::reshape, "R"},    {SymbolType::inferType, "T"},
      {SymbolType::inferValue, "V"}, {SymbolType::encode, "E"},
      {SymbolType::function, "F"},
  };
  std::size_t index = 0;
  for (const Case &c : cases) {
    EXPECT_EQ(static_cast<std::size_t>(c.type), index++) << c.letter;
    EXPECT_EQ(TarselRuntime::rawValue(c.type), c.letter);
    EXPECT_EQ(TarselRuntime::symbolTypeFromRawValue(c.letter), c.type);
  }
}

TEST(SymbolType, AnythingButOneKnownLetterIsNone) {
  for (const char *text : {"v", "", "VV", "X", "V "})
    EXPECT_FALSE(TarselRuntime::symbolTypeFromRawValue(text).has_value()) << '"' << text << '"';
}

TEST(SymbolType, EqualCasesHashAlike) {
  std::unordered_set<SymbolType> seen{SymbolType::inferValue, SymbolType::encode};
  EXPECT_TRUE(seen.contains(SymbolType::inferValue));
  EXPECT_FALSE(seen.contains(SymbolType::destroy));
}

TEST(SymbolName, ProgramFunctionPrefixesSelectThePhase) {
  struct Case {
    std::string text;
    SymbolType type;
    std::string name;
  };
  const Case cases[] = {
      {"$main", SymbolType::initialize, "main"},
      {"!main", SymbolType::prepare, "main"},
      {"~main", SymbolType::reshape, "main"},
      {"#main", SymbolType::inferType, "main"},
      {"main", SymbolType::inferValue, "main"},
      {"#", SymbolType::inferType, ""},
      {"$", SymbolType::initialize, ""},
      // Only the first byte is a prefix; kernel-like texts are plain names here.
      {"$$x", SymbolType::initialize, "$x"},
      {"_MVadd", SymbolType::inferValue, "_MVadd"},
      {"caf\xC3\xA9", SymbolType::inferValue, "caf\xC3\xA9"},
  };
  for (const Case &c : cases) {
    SymbolName parsed(c.text);
    EXPECT_EQ(parsed.symbolType(), c.type) << c.text;
    EXPECT_EQ(parsed.name(), c.name) << c.text;
    EXPECT_EQ(parsed.bytes(), c.text);
    EXPECT_EQ(parsed.bytes().data(), c.text.data()) << "bytes must view the caller's text";
  }
}

TEST(SymbolName, KernelSymbolsCarryEveryPhaseLetter) {
  struct Case {
    std::string text;
    SymbolType type;
    std::string name;
  };
  const Case cases[] = {
      {"_MIconv", SymbolType::initialize, "conv"},
      {"_MWconv", SymbolType::workspaceInitialize, "conv"},
      {"_MDconv", SymbolType::destroy, "conv"},
      {"_MPconv", SymbolType::prepare, "conv"},
      {"_MRconv", SymbolType::reshape, "conv"},
      {"_MTconv", SymbolType::inferType, "conv"},
      {"_MVconv", SymbolType::inferValue, "conv"},
      {"_MEconv", SymbolType::encode, "conv"},
      {"_MFconv", SymbolType::function, "conv"},
      {"_MV", SymbolType::inferValue, ""},
  };
  for (const Case &c : cases) {
    std::optional<SymbolName> parsed = SymbolName::fromKernelSymbol(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->symbolType(), c.type) << c.text;
    EXPECT_EQ(parsed->name(), c.name) << c.text;
    EXPECT_EQ(parsed->bytes(), c.text);
  }
}

TEST(SymbolName, TextsNotInKernelFormFallBackToTheProgramForm) {
  for (std::string text : {"_M", "_", "_QVadd", "MVadd", "$_MVadd"}) {
    EXPECT_FALSE(SymbolName::fromKernelSymbol(text).has_value()) << text;
    SymbolName any = SymbolName::parseAny(text);
    SymbolName plain(text);
    EXPECT_EQ(any.symbolType(), plain.symbolType()) << text;
    EXPECT_EQ(any.name(), plain.name()) << text;
  }
  EXPECT_EQ(SymbolName::parseAny("_M").symbolType(), SymbolType::inferValue);
  EXPECT_EQ(SymbolName::parseAny("_M").name(), "_M");
  EXPECT_EQ(SymbolName::parseAny("_QVadd").name(), "_QVadd");
  SymbolName kernel = SymbolName::parseAny("_MTadd");
  EXPECT_EQ(kernel.symbolType(), SymbolType::inferType);
  EXPECT_EQ(kernel.name(), "add");
}

TEST(SymbolName, MalformedTextsAreRefusedWithTheirTexts) {
  struct Case {
    std::function<void()> parse;
    std::string message;
  };
  const Case cases[] = {
      {[] { SymbolName{std::string_view{}}; },
       "could not construct a SymbolName from an empty string! Is the ZULK file corrupted?"},
      {[] { SymbolName::parseAny(""); },
       "could not construct a SymbolName from an empty string! Is the ZULK file corrupted?"},
      {[] { SymbolName::fromKernelSymbol("_MXanything"); },
       "Unsupported function type 'X' (in '_MXanything')"},
      {[] { SymbolName::fromKernelSymbol("_Mvadd"); }, "Unsupported function type 'v' (in '_Mvadd')"},
      // A byte of 0x80 or more is named as the character of that code point,
      // and the symbol's ill-formed bytes are shown as replacement characters.
      {[] { SymbolName::fromKernelSymbol("_M\xE9op"); },
       "Unsupported function type '\xC3\xA9' (in '_M\xEF\xBF\xBDop')"},
      {[] { SymbolName{"$ab\xFF"}; }, "Symbol name is not valid UTF-8: '$ab\xEF\xBF\xBD'"},
      {[] { SymbolName::fromKernelSymbol("_MVa\xC0\xAF"); },
       "Symbol name is not valid UTF-8: '_MVa\xEF\xBF\xBD\xEF\xBF\xBD'"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(malformedText(c.parse), c.message);
}

TEST(SymbolName, NameBytesMustBeWellFormedUTF8) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"ok", true},
      {"\xE2\x82\xAC", true},         // U+20AC
      {"\xF0\x9F\x98\x80", true},     // U+1F600
      {"\xC3", false},                // truncated sequence
      {"\xC0\x80", false},            // overlong NUL
      {"\xED\xA0\x80", false},        // surrogate half
      {"\xF4\x90\x80\x80", false},    // beyond U+10FFFF
      {"\x80", false},                // lone continuation byte
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TarselRuntime::isValidUTF8(c.text), c.valid) << c.text;
    std::string symbol = "~" + c.text;
    if (c.valid)
      EXPECT_EQ(SymbolName(symbol).name(), c.text);
    else
      EXPECT_THROW(SymbolName{symbol}, ProgramFileError) << c.text;
  }
}

} // namespace
