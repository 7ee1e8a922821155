#include "TarselRuntime/Model/DelegateResources.h"
#include "tests/unit/TarselRuntime/CapturedLog.h"

#include "TarselRuntime/Support/Log.h"
#include "tests/support/BuiltFile.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using TarselRuntime::delegateResources;
using TarselRuntime::Log;
using TarselRuntime::Zulk::Program;
using TarselTestSupport::ProgramFileBuilder;
using TarselTestSupport::TemporaryDirectory;

namespace {

using Lines = std::vector<std::string>;

using TarselRuntimeTests::CapturedLog;

void touch(const std::string &path) { std::ofstream(path) << "x"; }

/// A package directory m holding the program file main.zulk.
struct Package {
  TemporaryDirectory root;
  std::string m = root.pathOf("m");

  Package() { std::filesystem::create_directory(m); }
  std::string path(const std::string &relative) const { return m + "/" + relative; }
  Program load() {
    ProgramFileBuilder().build().writeTo(path("main.zulk"));
    return Program::load(path("main.zulk"));
  }
};

TEST(DelegateResources, TheDelegateDirectoryBesideTheProgramIsSearchedFirst) {
  Package package;
  std::filesystem::create_directory(package.path("main-delegates"));
  std::filesystem::create_directory(package.path("main-delegates/d1"));
  touch(package.path("d1"));
  const Program program = package.load();

  CapturedLog log;
  EXPECT_EQ(delegateResources(program, "d1"), package.path("main-delegates/d1"));
  EXPECT_EQ(log.lines(), Lines{"QUIB [info]: Found delegate resources for d1 at " +
                               package.path("main-delegates/d1")});
}

TEST(DelegateResources, WithoutADelegateDirectoryTheProgramDirectoryIsSearched) {
  Package package;
  touch(package.path("d1"));
  const Program program = package.load();
  CapturedLog log;
  EXPECT_EQ(delegateResources(program, "d1"), package.path("d1"));

  // A plain file named like the delegate directory is not one.
  touch(package.path("main-delegates"));
  EXPECT_EQ(delegateResources(program, "d1"), package.path("d1"));
}

TEST(DelegateResources, AMissingResourceIsLoggedWithTheDirectorySearched) {
  Package package;
  std::filesystem::create_directory(package.path("main-delegates"));
  const Program program = package.load();

  CapturedLog log;
  EXPECT_EQ(delegateResources(program, "d2"), std::nullopt);
  EXPECT_EQ(log.lines(), Lines{"QUIB [info]: Could not find  resources for d2 within " +
                               package.path("main-delegates")});
}

TEST(DelegateResources, NamesCannotReachOutsideTheDelegateDirectory) {
  Package package;
  std::filesystem::create_directory(package.path("main-delegates"));
  touch(package.path("secret"));
  const Program program = package.load();

  CapturedLog log;
  for (const char *name : {"../secret", "..", ".", "", "/etc", "a/../../secret"})
    EXPECT_EQ(delegateResources(program, name), std::nullopt) << name;
  EXPECT_EQ(delegateResources(program, std::string("secret\0x", 8)), std::nullopt);
  // Each refusal is reported as a lookup that found nothing.
  EXPECT_EQ(log.lines().front(),
            "QUIB [info]: Could not find  resources for ../secret within " +
                package.path("main-delegates"));
}

TEST(DelegateResources, AProgramNotLoadedFromAFileHasNone) {
  const Program program = TarselRuntimeTests::programFromBuiltFile(ProgramFileBuilder().build());
  CapturedLog log;
  EXPECT_EQ(delegateResources(program, "d1"), std::nullopt);
  EXPECT_EQ(log.lines(), Lines{});
}

} // namespace
