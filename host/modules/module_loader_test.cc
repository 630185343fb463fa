#include "host/modules/module_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/text/shell_quoted.h"

namespace kelto {
namespace {

using enum ModuleLoadError::Reason;

// The reason the module at `path` cannot be loaded with entry `entry`, with what it says.
ModuleLoadError Failure(const std::filesystem::path& path, const char* entry) {
  try {
    LoadModuleEntryAt(path, entry);
  } catch (const ModuleLoadError& error) {
    return error;
  }
  ADD_FAILURE() << path << " loaded";
  return ModuleLoadError(kNotInstalled, "");
}

class ModuleLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelto-load-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_F(ModuleLoaderTest, TellsAMissingModuleFromOneThatCannotBeLoaded) {
  try {
    LoadModuleEntry("no-such-module", "entry");
    ADD_FAILURE() << "loaded";
  } catch (const ModuleLoadError& error) {
    EXPECT_EQ(error.reason(), kNotInstalled);
    EXPECT_STREQ(error.what(), "kelto-no-such-module.so");
  }
  const std::filesystem::path text = folder_ / "kelto-text.so";
  std::ofstream(text) << "not a library\n";
  const ModuleLoadError refused = Failure(text, "entry");
  EXPECT_EQ(refused.reason(), kNotLoadable);
  // The quoted path first, then the loader's reason without the path it repeats.
  const std::string said = refused.what();
  EXPECT_EQ(said.rfind(ShellQuoted(text.string()) + ": ", 0), 0u) << said;
  EXPECT_EQ(said.find(text.string(), 2), std::string::npos) << said;
}

TEST_F(ModuleLoaderTest, FindsTheEntryOrSaysItIsAnotherModule) {
  // The C library is a loadable module like any other, with entries of its own.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fopen), &info), 0);
  const std::filesystem::path library = info.dli_fname;
  EXPECT_NE(LoadModuleEntryAt(library, "fopen"), nullptr);
  const ModuleLoadError other = Failure(library, "kelto_no_such_entry");
  EXPECT_EQ(other.reason(), kNoEntry);
  EXPECT_EQ(other.what(), ShellQuoted(library.string()));
}

}  // namespace
}  // namespace kelto
