/*
 * Checks the shaping of typed names into full DOS paths, with a lambda in place of the drive's
 * real current directory. A helper turns each outcome, path or raised error, into one string, so
 * that a table can hold both kinds side by side. The groups follow the rules of the shaping: drive
 * and directory, letter case, bad characters, dots, 8.3, wildcards and length.
 */
#include "services/files/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/run_error.h"

namespace kelto {
namespace {

struct Case {
  std::string name;
  std::string expected;  // the full path, or "error N"
};

// Drive C: with its current directory; every other drive is missing.
std::string Shape(const std::string& name, const std::string& directory = "WORK\\DIR") {
  try {
    return ShapePath(name, 'C',
                     [&directory](char drive) -> std::optional<std::string> {
                       // ShapePath upper-cases a typed drive letter before it asks, so "c:x"
                       // arrives here as 'C' too.
                       if (drive == 'C') return directory;
                       return std::nullopt;
                     })
        .full_path;
  } catch (const RunError& error) {
    return "error " + std::to_string(error.id());
  }
}

void ExpectShapes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shape(c.name), c.expected);
  }
}

TEST(DosPathTest, DriveAndCurrentDirectory) {
  ExpectShapes({
      {"x", "C:\\WORK\\DIR\\X"},
      {"c:x", "C:\\WORK\\DIR\\X"},
      {"c:", "C:\\WORK\\DIR\\"},
      {"\\x", "C:\\X"},
      {"/x", "C:/X"},
      {"c:\\x", "C:\\X"},
      {"d:\\x", "D:\\X"},  // no current directory needed: the open finds out
      {"d:x", "error 68"},
      {"d:", "error 68"},
      {"d:a+b", "error 68"},  // the directory is asked for before the name is looked at
  });
  EXPECT_EQ(Shape("x", ""), "C:\\X");
  // The closing backslash leaves an empty segment, which is skipped rather than doubled in the
  // path.
  EXPECT_EQ(Shape("x", "ENDS\\"), "C:\\ENDS\\X");
}

TEST(DosPathTest, LettersAreUpperCasedAndSeparatorsKeptAsTyped) {
  ExpectShapes({
      {"sub/file.txt", "C:\\WORK\\DIR\\SUB/FILE.TXT"},
      {"Sub\\MiXed.b1n", "C:\\WORK\\DIR\\SUB\\MIXED.B1N"},
      {"a b", "C:\\WORK\\DIR\\A B"},
      {"\xe9t\xe9", "C:\\WORK\\DIR\\\xe9T\xe9"},
  });
  const ShapedPath shaped =
      ShapePath("Sub/abcdefghij", 'C', [](char) { return std::string("Work"); });
  // The current directory keeps its case in both forms. The dot put in before the ninth character
  // appears in both as well.
  EXPECT_EQ(shaped.full_path, "C:\\Work\\SUB/ABCDEFGH.IJ");
  EXPECT_EQ(shaped.typed_case, "C:\\Work\\Sub/abcdefgh.ij");
}

TEST(DosPathTest, BadCharactersAndControlCodes) {
  for (const char c : std::string("\"+,:;<=>[]|\x01\x1f", 13)) {
    const std::string name = std::string("ab") + c + "d";  // "a:" would be a drive
    SCOPED_TRACE(name);
    EXPECT_EQ(Shape(name), "error 64");
    EXPECT_EQ(Shape(name + "\\x"), "error 64");
  }
  // The explicit length keeps the NUL and the "b" after it, as a plain literal would end at "a".
  EXPECT_EQ(Shape(std::string("a\0b", 3)), "error 64");
  // Not among them: copied unchanged.
  ExpectShapes({{"a-b_c!d", "C:\\WORK\\DIR\\A-B_C!D"}, {"a~1#$%", "C:\\WORK\\DIR\\A~1#$%"}});
}

// A removed component hands its separator on: in "a/../b" the ".." takes away "a" with the
// backslash before it, so "b" follows a backslash and not the typed slash. A dot component at the
// end leaves an empty piece, hence the closing backslash of "C:\WORK\".
TEST(DosPathTest, DotComponents) {
  ExpectShapes({
      {".\\x", "C:\\WORK\\DIR\\X"},
      {"a\\.\\b", "C:\\WORK\\DIR\\A\\B"},
      {"..\\x", "C:\\WORK\\X"},
      {"a/../b", "C:\\WORK\\DIR\\B"},
      {"..", "C:\\WORK\\"},
      {".", "C:\\WORK\\DIR\\"},
      {"..\\..\\x", "C:\\X"},
      {"..\\..\\..\\x", "error 64"},
      {"\\..", "error 64"},
      {"c:\\..\\x", "error 64"},
      {"...", "error 64"},
      {".x", "error 64"},
      {"a\\.profile", "error 64"},
  });
  EXPECT_EQ(Shape("..", ""), "error 64");
}

// In "longfilename.txt" the ninth character, "n", already begins an extension, so the typed dot
// counts as a second one and is refused.
TEST(DosPathTest, EightDotThree) {
  ExpectShapes({
      {"abcdefgh", "C:\\WORK\\DIR\\ABCDEFGH"},
      {"abcdefghi", "C:\\WORK\\DIR\\ABCDEFGH.I"},
      {"abcdefghij", "C:\\WORK\\DIR\\ABCDEFGH.IJ"},
      {"abcdefghijklmn", "C:\\WORK\\DIR\\ABCDEFGH.IJK"},
      {"abcdefgh.txt", "C:\\WORK\\DIR\\ABCDEFGH.TXT"},
      {"a.html", "C:\\WORK\\DIR\\A.HTM"},
      {"a.", "C:\\WORK\\DIR\\A."},
      {"longfilename.txt", "error 64"},
      {"abcdefghi.x", "error 64"},
      {"a.b.c", "error 64"},
      {"a.bcdef.g", "error 64"},  // a dot among the dropped characters is still a dot
      {"a.bcde+", "error 64"},    // and so is a bad character
      {"longdirectory\\x", "C:\\WORK\\DIR\\LONGDIRE.CTO\\X"},
  });
}

TEST(DosPathTest, WildcardsCountOnlyInTheLastComponent) {
  ExpectShapes({{"a*b", "C:\\WORK\\DIR\\A*B"}, {"d?r\\x", "C:\\WORK\\DIR\\D?R\\X"}});
  EXPECT_TRUE(LastComponentHasWildcard("C:\\WORK\\DIR\\A*B"));
  EXPECT_TRUE(LastComponentHasWildcard("C:\\WORK/A?"));
  EXPECT_FALSE(LastComponentHasWildcard("C:\\WORK\\D?R\\X"));
  EXPECT_FALSE(LastComponentHasWildcard("C:/D*R/X"));
}

TEST(DosPathTest, FullPathOfAtMost129Characters) {
  // "C:\" and 126 more: ten components of "ABCDEFGH.IJ\" (120) and six characters.
  std::string name = "\\";
  for (int i = 0; i < 10; ++i) name += "abcdefgh.ij\\";
  // The sum is 2 for the drive, 10 * 12 for the directories with their separators, and 1 + 6 for
  // the last component: 129. One more letter makes 130 and fails.
  EXPECT_EQ(Shape(name + "abcdef").size(), 129u);
  EXPECT_EQ(Shape(name + "abcdef.g"), "error 64");
  EXPECT_EQ(Shape(name + "abcdefg"), "error 64");
  // The directory alone gives 2 + 1 + 127 = 130, so the error comes before "x" is added.
  EXPECT_EQ(Shape("x", std::string(127, 'D')), "error 64");  // the directory counts too
}

}  // namespace
}  // namespace kelto
