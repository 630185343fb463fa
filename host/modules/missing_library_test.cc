/*
 * Checks how a loader's failure text and a package list become a message that names what to
 * install. The parsing cases share one list held in memory, while the file case writes that list
 * beside a module path and reads it back. The loader texts are in English, so they match only
 * where strerror(ENOENT) gives "No such file or directory".
 */
#include "host/modules/missing_library.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace kelto {
namespace {

// The last line has no second word, so a match there leaves the package empty.
constexpr char kList[] =
    "libc.so.6 libc6\n"
    "libchafa.so.0 libchafa0\n"
    "libglib-2.0.so.0 libglib2.0-0\n"
    "libunknown.so.3\n";

TEST(FindMissingLibrary, NamesTheLibraryAndItsPackage) {
  struct Case {
    const char* reason;
    const char* library;
    const char* package;
  };
  for (const Case& c : {
           Case{"libchafa.so.0: cannot open shared object file: No such file or directory",
                "libchafa.so.0", "libchafa0"},
           // Missing behind another library: the loader names the one it could not find.
           Case{"libglib-2.0.so.0: cannot open shared object file: No such file or directory",
                "libglib-2.0.so.0", "libglib2.0-0"},
           // Known to the list without a package, or not known at all.
           Case{"libunknown.so.3: cannot open shared object file: No such file or directory",
                "libunknown.so.3", ""},
           Case{"libother.so.1: cannot open shared object file: No such file or directory",
                "libother.so.1", ""},
           Case{"/opt/x/libchafa.so.0: cannot open shared object file: No such file or directory",
                "libchafa.so.0", "libchafa0"},
       }) {
    const auto missing = FindMissingLibrary(c.reason, kList);
    // Ends the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(missing.has_value()) << c.reason;
    EXPECT_EQ(missing->library, c.library);
    EXPECT_EQ(missing->package, c.package);
  }
}

// The fourth reason ends in the text of ENOENT but has its first colon at position 0, so no
// library name is left; the others lack that ending.
TEST(FindMissingLibrary, TakesNoOtherFailureForAMissingLibrary) {
  for (const char* reason : {
           "libchafa.so.0: wrong ELF class: ELFCLASS32",
           "/usr/lib/kelto/kelto-terminal.so: undefined symbol: chafa_canvas_new",
           "libchafa.so.0: cannot open shared object file: Permission denied",
           ": cannot open shared object file: No such file or directory",
           "",
       }) {
    EXPECT_FALSE(FindMissingLibrary(reason, kList).has_value()) << reason;
  }
}

TEST(FindMissingLibrary, MatchesWholeNamesOnly) {
  // libc.so.6 is no prefix match for a library that begins alike.
  const auto missing = FindMissingLibrary(
      "libc.so: cannot open shared object file: No such file or directory", kList);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->package, "");
}

TEST(NeedsText, NamesThePackageWhereItIsKnown) {
  EXPECT_EQ(NeedsText({"libchafa.so.0", "libchafa0"}),
            "it needs the package libchafa0 (libchafa.so.0 is missing)");
  EXPECT_EQ(NeedsText({"libchafa.so.0", ""}), "it needs libchafa.so.0, which is not installed");
}

TEST(ReadPackageList, ReadsTheListBesideTheModule) {
  // mkdtemp writes the name it picks over the six X's, so the string must be writable.
  std::string folder = (std::filesystem::temp_directory_path() / "kelto-packages-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::filesystem::path module = std::filesystem::path(folder) / "kelto-terminal.so";
  EXPECT_EQ(ReadPackageList(module), "");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(std::filesystem::path(folder) / "kelto-terminal.packages") << kList;
  EXPECT_EQ(ReadPackageList(module), kList);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kelto
