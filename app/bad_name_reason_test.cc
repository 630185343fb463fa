/*
 * Holds the worded rules against the drive's own path shaping, so that the two cannot drift apart
 * unnoticed. Each refused name must give its exact text and also be refused by DriveRefuses; each
 * accepted name must pass both. The aliases are tested apart, on a fixed list of folder names,
 * without a host folder.
 */
#include "app/bad_name_reason.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/files/dos_path.h"
#include "services/run_error.h"

namespace kelto {
namespace {

// Whether the drive refuses the name as a bad file name, as its open does.
bool DriveRefuses(std::string_view typed, const std::string& current_directory) {
  try {
    // The lambda gives the same current directory for any drive letter. Shaping lets a wildcard
    // through, so the last component is asked about separately.
    const ShapedPath shaped =
        ShapePath(typed, 'C', [&](char) { return std::optional<std::string>(current_directory); });
    return LastComponentHasWildcard(shaped.full_path);
  } catch (const RunError& error) {
    // Another error number gives false, so a name refused for a different reason fails the test.
    return error == RunError(ErrorNumber::kBadFileName);
  }
}

TEST(BadNameRuleTest, EachTypedNameThatIsNoDosNameHasItsOneReason) {
  // Two of these give 2 + 61 + 61 = 124; "x" and "y" bring it to 128, and "z" to 130, over the
  // limit of 129 before the last component is reached.
  const std::string deep(60, 'D');  // with "C:\" and the name, near the path's limit
  const struct {
    const char* typed;
    std::string current_directory;
    const char* rule;
  } cases[] = {
      {"holiday photo.jpg", "",
       "the part before the dot, 'holiday photo', is 13 characters long, and DOS allows 8"},
      {"a;b.txt", "", "the character ';' at place 2 is one that DOS refuses in a name"},
      {"docs\\x+y", "", "the character '+' at place 7 is one that DOS refuses in a name"},
      {"tab\there", "", "the control character 09h at place 4 is one that DOS refuses in a name"},
      {"C:x:y", "", "the character ':' at place 4 is one that DOS refuses in a name"},
      {"[1].bin", "", "the character '[' at place 1 is one that DOS refuses in a name"},
      {".bashrc", "", "the part '.bashrc' begins with a dot, which DOS does not allow"},
      {"dir/.git/x", "", "the part '.git' begins with a dot, which DOS does not allow"},
      {"a.tar.gz", "", "the part 'a.tar.gz' has more than one dot"},
      {"*.bin", "",
       "the wildcard '*' at place 1 stands for many names, and a file is opened by one"},
      {"dir\\pic?.png", "",
       "the wildcard '?' at place 8 stands for many names, and a file is opened by one"},
      {"..\\x", "", "the '..' at place 1 goes above the root of C:"},
      {"\\a\\..\\..\\x", "DIR", "the '..' at place 7 goes above the root of C:"},
      {"x\\y\\z\\longname.ext", deep + "\\" + deep,
       "its full DOS path is longer than the 129 characters DOS allows"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BadNameRule(c.typed, c.current_directory), c.rule) << c.typed;
    // A rule that BadNameRule words but shaping does not apply would fail here.
    EXPECT_TRUE(DriveRefuses(c.typed, c.current_directory)) << c.typed;
  }
}

TEST(BadNameRuleTest, NamesTheDriveTakesBreakNoRule) {
  // A long name without a dot runs into its extension; ".." within the path is fine.
  for (const char* typed :
       {"data.bin", "longername", "abcdefgh.txt", "dir\\..\\x.y", "C:\\X", "a."}) {
    EXPECT_EQ(BadNameRule(typed, "DIR"), "") << typed;
    // The reverse check: a name that the drive refuses must not be left without a rule.
    EXPECT_FALSE(DriveRefuses(typed, "DIR")) << typed;
  }
}

TEST(NameToTypeTest, TheAliasOfTheHostFileTheNameMeans) {
  const std::vector<std::string> names = {"holiday photo.jpg", "holiday photos.jpg", ".bashrc",
                                          "Notes.TXT", "a.tar.gz"};
  EXPECT_EQ(NameToType("holiday photo.jpg", names), "HOLIDA~1.JPG");
  // The two photo names share their first six letters, so the number in the alias depends on the
  // whole list.
  EXPECT_EQ(NameToType("holiday photos.jpg", names), "HOLIDA~2.JPG");
  // The folder part comes back as typed; only the last component is looked up.
  EXPECT_EQ(NameToType("pics\\.bashrc", names), "pics\\BASHRC~1");
  EXPECT_EQ(NameToType("A.TAR.GZ", names), "ATAR~1.GZ");
  EXPECT_EQ(NameToType("missing;file", names), std::nullopt);
  // A name that ends in a separator has an empty last component, which matches nothing.
  EXPECT_EQ(NameToType("dir\\", names), std::nullopt);
}

}  // namespace
}  // namespace kelto
