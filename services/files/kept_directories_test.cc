#include "services/files/kept_directories.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/files/dos_walk.h"
#include "services/files/memory_dos_drive.h"

namespace kelto {
namespace {

// A tree in memory with a clock of its own and a resolution of the change times, which counts
// what is asked of it.
class ClockedDirectories final : public HostDirectories {
 public:
  HostLook Look(const std::string& path, bool follow_link) const override {
    ++looks;
    return tree.Look(path, follow_link);
  }
  std::optional<std::vector<std::string>> List(const std::string& directory) const override {
    ++lists;
    return tree.List(directory);
  }
  std::optional<std::string> WorkingDirectoryPath() const override { return "/"; }
  int64_t Now() const override { return now; }
  std::optional<int64_t> ChangeTimeResolution(const std::string&) const override {
    return resolution;
  }

  MemoryDirectories tree;
  int64_t now = 1'000'000;
  std::optional<int64_t> resolution = 10;
  mutable int looks = 0;
  mutable int lists = 0;
};

constexpr char kFolder[] = "/big";

// A rename keeps the file: its inode goes with it.
void Rename(MemoryDirectories& tree, const std::string& from, const std::string& to) {
  const MemoryDirectories::Node node = *tree.Find(from);
  tree.Remove(from);
  tree.Add(to) = node;
}

class KeptDirectoriesTest : public ::testing::Test {
 protected:
  KeptDirectoriesTest() {
    for (const char* name : {"holiday photo.jpg", "holiday trip 1.jpg", "holiday trip 2.jpg",
                             "f33k.bin", "standard.nam", "notes.txt"}) {
      host_.tree.Add(std::string(kFolder) + "/" + name);
    }
  }

  // The host file a typed path reaches through the kept directories, "" for none; as the drive
  // asks at every page.
  std::string Reached(const std::string& dos_path) {
    std::optional<HostError> noted;
    const DosResult<WalkedPath> walked = WalkDosPath(kept_, dos_path, nullptr, noted);
    return walked.ok() && walked.value.exists ? walked.value.path : "";
  }
  // The directory's change time, as if its last change had come at `time`.
  void SetChangeTime(int64_t time) { host_.tree.Find(kFolder)->change_time = time; }
  ClockedDirectories host_;
  KeptDirectories kept_{host_};
};

TEST_F(KeptDirectoriesTest, AFolderIsReadOnceWhileItStaysTheSame) {
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    host_.looks = 0;
    EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
    EXPECT_EQ(Reached("C:\\BIG\\F33K.BIN"), "/big/f33k.bin");
    // Once all is known: for each name a look at the root, at the folder on the way and at the
    // folder again for the name in it.
    if (page > 2) {
      EXPECT_EQ(host_.looks, 6);
    }
  }
  EXPECT_EQ(host_.lists, 2);  // the root and the folder, once each
}

TEST_F(KeptDirectoriesTest, EveryChangeBetweenPagesIsSeen) {
  const struct {
    const char* what;
    std::function<void(MemoryDirectories&)> change;
    const char* alias_reaches;
  } cases[] = {
      {"renamed",
       [](MemoryDirectories& tree) { Rename(tree, "/big/holiday photo.jpg", "/big/summer.jpg"); },
       "/big/holiday trip 1.jpg"},
      {"replaced by another file of the name",
       [](MemoryDirectories& tree) {
         tree.Remove("/big/holiday photo.jpg");
         tree.Add("/big/holiday photo.jpg", HostKind::kRegular, "new");
       },
       "/big/holiday photo.jpg"},
      {"created before it", [](MemoryDirectories& tree) { tree.Add("/big/holiday album.jpg"); },
       "/big/holiday album.jpg"},
      {"deleted", [](MemoryDirectories& tree) { tree.Remove("/big/holiday photo.jpg"); },
       "/big/holiday trip 1.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host_.tree = MemoryDirectories();
    for (const char* name : {"holiday photo.jpg", "holiday trip 1.jpg", "f33k.bin"}) {
      host_.tree.Add(std::string(kFolder) + "/" + name);
    }
    EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
    EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");  // from what was kept
    const uint64_t inode = host_.tree.Look("/big/holiday photo.jpg", false).entry->inode;
    c.change(host_.tree);
    EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), c.alias_reaches);
    if (std::string(c.what).starts_with("replaced")) {
      EXPECT_NE(host_.tree.Look("/big/holiday photo.jpg", false).entry->inode, inode);
    }
  }
}

TEST_F(KeptDirectoriesTest, AFolderReadWithinTheResolutionOfItsLastChangeIsReadAgain) {
  // Read just after a change: a second change in the same tick would leave the time as it is.
  SetChangeTime(host_.now - 5);
  EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
  host_.tree.Add("/big/holiday album.jpg");
  SetChangeTime(host_.now - 5);  // the same tick
  host_.now += 1000;
  EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday album.jpg");
  // Read long after its last change: the same time is the same folder.
  const int lists = host_.lists;
  EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday album.jpg");
  EXPECT_EQ(host_.lists, lists);
}

TEST_F(KeptDirectoriesTest, AnotherFileOpenedUnderAKeptNameIsSeenByItsIdentity) {
  SetChangeTime(0);
  for (int page = 0; page < 2; ++page) {
    EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
  }
  const int lists = host_.lists;
  const HostEntry kept = *host_.tree.Look("/big/holiday photo.jpg", false).entry;
  kept_.FileOpened("/big/holiday photo.jpg", kept.device, kept.inode);
  EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
  EXPECT_EQ(host_.lists, lists) << "the same file: nothing to forget";
  // Replaced, and the folder's time as it was: only the file that is opened tells.
  host_.tree.Remove("/big/holiday photo.jpg");
  host_.tree.Add("/big/holiday photo.jpg");
  SetChangeTime(0);
  const HostEntry opened = *host_.tree.Look("/big/holiday photo.jpg", false).entry;
  kept_.FileOpened("/big/holiday photo.jpg", opened.device, opened.inode);
  EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
  EXPECT_EQ(host_.lists, lists + 1);
}

TEST_F(KeptDirectoriesTest, TimesThatThisClockDoesNotStampAreNeverTrusted) {
  host_.resolution = std::nullopt;
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
  }
  EXPECT_EQ(host_.lists, 2 * 3);  // the root and the folder, at every page
}

TEST_F(KeptDirectoriesTest, AnotherFolderAtThePathIsReadAnew) {
  SetChangeTime(0);
  EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday photo.jpg");
  // Moved away and another put in its place, with the same change time.
  host_.tree = MemoryDirectories();
  host_.tree.Add("/big/holiday snap.jpg");
  host_.tree.Find(kFolder)->inode += 1000;
  SetChangeTime(0);
  EXPECT_EQ(Reached("C:\\BIG\\HOLIDA~1.JPG"), "/big/holiday snap.jpg");
}

}  // namespace
}  // namespace kelto
