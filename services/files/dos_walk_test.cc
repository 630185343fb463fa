/*
 * Runs WalkDosPath over an in-memory tree and checks where a path ends as well as how much work
 * the walk did on the way. A wrapper around the tree records every look and counts the searches
 * for an entry. The fixture's Walk clears those records and the noted host error first, so what a
 * test reads afterwards belongs to its latest walk alone.
 */
#include "services/files/dos_walk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "services/files/memory_dos_drive.h"

namespace kelto {
namespace {

// A tree in memory that counts what the walk asks of it.
class CountedDirectories final : public HostDirectories {
 public:
  HostLook Look(const std::string& path, bool follow_link) const override {
    looked.push_back(path);
    return tree.Look(path, follow_link);
  }
  std::optional<std::vector<std::string>> List(const std::string& directory) const override {
    return tree.List(directory);
  }
  std::optional<std::string> WorkingDirectoryPath() const override {
    return tree.WorkingDirectoryPath();
  }
  // Counts the call and then runs the base class's search on this object, instead of handing it to
  // the tree as the other overrides do.
  std::optional<std::string> FindEntryIn(const std::string& directory,
                                         std::string_view component) const override {
    ++searches;
    return HostDirectories::FindEntryIn(directory, component);
  }

  MemoryDirectories tree;
  // Mutable because the interface's methods are const and still have to record their calls.
  mutable std::vector<std::string> looked;
  mutable int searches = 0;
};

class DosWalkTest : public ::testing::Test {
 protected:
  DosResult<WalkedPath> Walk(const std::string& dos_path,
                             const WorkingDirectory* working = nullptr) {
    directories_.looked.clear();
    directories_.searches = 0;
    noted_.reset();
    return WalkDosPath(directories_, dos_path, working, noted_);
  }

  CountedDirectories directories_;
  std::optional<HostError> noted_;
};

// The listing of a directory is searched only for a name that is not there as typed: an
// ordinary name costs one look a component.
TEST_F(DosWalkTest, TheListingIsSearchedOnlyWhenTheExactNameIsMissing) {
  directories_.tree.Add("/DIR/DATA.BIN");
  directories_.tree.Add("/DIR/long name.bin");
  ASSERT_EQ(Walk("C:\\DIR\\DATA.BIN").value.path, "/DIR/DATA.BIN");
  EXPECT_EQ(directories_.searches, 0);
  ASSERT_EQ(Walk("C:\\dir\\data.bin").value.path, "/DIR/DATA.BIN");
  // Both components differ in case from the stored names, so each exact look misses and each needs
  // a search. In the next walk DIR matches as typed and only the alias is searched for, which
  // gives 1.
  EXPECT_EQ(directories_.searches, 2);
  ASSERT_EQ(Walk("C:\\DIR\\LONGNA~1.BIN").value.path, "/DIR/long name.bin");
  EXPECT_EQ(directories_.searches, 1);
}

// A path within the current directory goes on from the working directory, whatever has become
// of the names above it.
TEST_F(DosWalkTest, APathWithinTheCurrentDirectoryStartsFromTheWorkingDirectory) {
  directories_.tree.Add("/long folder/DATA.BIN");
  const WorkingDirectory working{"/long folder", "LONGFO~1"};
  const DosResult<WalkedPath> walked = Walk("C:\\LONGFO~1\\DATA.BIN", &working);
  ASSERT_TRUE(walked.ok());
  EXPECT_EQ(walked.value.path, "/long folder/DATA.BIN");
  EXPECT_TRUE(walked.value.plain_file);
  // The single look is for the last component; neither the alias nor the folder itself is looked
  // at.
  EXPECT_EQ(directories_.looked, std::vector<std::string>{"/long folder/DATA.BIN"});
  EXPECT_EQ(directories_.searches, 0);
}

TEST_F(DosWalkTest, WhereAWalkEnds) {
  directories_.tree.Add("/DIR/FILE");
  // For "NEW." the walk drops the final dot from the name to create. "CON.TXT" is matched by its
  // part before the dot. A doubled backslash leaves an empty component, which fails with the
  // directory reached so far as the noted path.
  const struct {
    std::string dos_path;
    DosErrorCode code;
    std::string path;  // walked, or noted
    bool exists;
    int host_error;
  } cases[] = {
      {"C:\\DIR\\", DosErrorCode::kNone, "/DIR", true, 0},
      {"C:\\DIR\\NEW.", DosErrorCode::kNone, "/DIR/NEW", false, 0},
      {"C:\\DIR\\CON.TXT", DosErrorCode::kNone, "/dev/tty", true, 0},
      {"C:\\DIR\\NUL", DosErrorCode::kNone, "/dev/null", true, 0},
      {"C:\\NODIR\\X", DosErrorCode::kPathNotFound, "/NODIR", false, ENOENT},
      {"C:\\DIR\\FILE\\X", DosErrorCode::kPathNotFound, "/DIR/FILE", false, ENOTDIR},
      {"C:\\DIR\\\\X", DosErrorCode::kPathNotFound, "/DIR", false, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const DosResult<WalkedPath> walked = Walk(c.dos_path);
    EXPECT_EQ(walked.status.code, c.code);
    if (walked.ok()) {
      EXPECT_EQ(walked.value.path, c.path);
      EXPECT_EQ(walked.value.exists, c.exists);
    } else {
      ASSERT_TRUE(noted_);
      EXPECT_EQ(noted_->path, c.path);
      EXPECT_EQ(noted_->error, c.host_error);
    }
  }
}

}  // namespace
}  // namespace kelto
