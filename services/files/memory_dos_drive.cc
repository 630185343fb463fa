/*
 * Holds a directory tree as one flat map ordered by absolute path, and serves DOS handles over it.
 * A DOS path is first resolved to a path in the tree, and the node there then decides whether the
 * call goes on. An open handle keeps that path, its access and its position but no pointer to the
 * node, so later calls look the node up again and must cope with its having been removed. Adding
 * and removing stamp the change times by which a cache over the tree notices a change.
 */
#include "services/files/memory_dos_drive.h"

#include <algorithm>
#include <cerrno>

namespace kelto {
namespace {

// "/big/a.txt" gives "/big", and "/big" gives "/". The root is its own parent, so a loop that
// climbs has to stop there by itself.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool Reads(Access access) {
  return access != Access::kWriteOnly;
}

bool Writes(Access access) {
  return access != Access::kReadOnly;
}

}  // namespace

MemoryDirectories::MemoryDirectories() {
  nodes_["/"] = Node{HostKind::kDirectory, {}, true, true, false, 1, 0};
}

MemoryDirectories::Node& MemoryDirectories::Add(const std::string& path, HostKind kind,
                                                std::string contents) {
  const std::string parent = ParentOf(path);
  // Recursion fills in missing directories from the top down and ends at the root, which the
  // constructor put in.
  if (!nodes_.contains(parent)) Add(parent, HostKind::kDirectory);
  // A path already present keeps its node: kind, contents and inode are replaced, but the
  // permissions and the terminal flag stay as they were. The reference outlives later insertions,
  // as a std::map does not move its elements.
  Node& node = nodes_[path];
  node.kind = kind;
  node.contents = std::move(contents);
  node.inode = next_inode_++;
  node.change_time = clock_++;
  // The parent is stamped after the node. Adding "/big/x" to a new tree gives "/big" 1, the root
  // 2, x 3 and then "/big" 4, which leaves the clock at 5, later than each stamp.
  nodes_[parent].change_time = clock_++;
  return node;
}

void MemoryDirectories::Remove(const std::string& path) {
  if (nodes_.erase(path) == 0) return;
  // The trailing slash spares a sibling such as "/bigger" when "/big" goes. Paths sharing a prefix
  // are adjacent in the map, so the loop can end at the first that differs.
  const std::string below = path + "/";
  for (auto node = nodes_.lower_bound(below);
       node != nodes_.end() && node->first.starts_with(below);) {
    node = nodes_.erase(node);
  }
  nodes_[ParentOf(path)].change_time = clock_++;
}

MemoryDirectories::Node* MemoryDirectories::Find(const std::string& path) {
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? nullptr : &found->second;
}

const MemoryDirectories::Node* MemoryDirectories::Find(const std::string& path) const {
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? nullptr : &found->second;
}

// The tree has no links, so the second argument changes nothing; each node reports device 1.
HostLook MemoryDirectories::Look(const std::string& path, bool) const {
  if (const Node* node = Find(path)) {
    return {HostEntry{node->kind, 1, node->inode, node->change_time}};
  }
  // As the host tells a missing entry from one below a file.
  for (std::string above = ParentOf(path);; above = ParentOf(above)) {
    // The nearest existing ancestor decides: below a regular file "/notes.txt", "/notes.txt/a/b"
    // gives ENOTDIR, while "/none/a" reaches the root and gives ENOENT.
    if (const Node* node = Find(above)) {
      return {std::nullopt, node->kind == HostKind::kDirectory ? ENOENT : ENOTDIR};
    }
    if (above == "/") return {std::nullopt, ENOENT};
  }
}

std::optional<std::vector<std::string>> MemoryDirectories::List(
    const std::string& directory) const {
  const Node* node = Find(directory);
  if (node == nullptr || node->kind != HostKind::kDirectory || !node->readable) return std::nullopt;
  std::vector<std::string> names;
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  // The scan passes over the whole subtree and keeps direct children: under "/big", "/big/a"
  // yields "a", while "/big/a/b" leaves "a/b", which is skipped for its slash.
  for (auto entry = nodes_.upper_bound(prefix); entry != nodes_.end(); ++entry) {
    if (!entry->first.starts_with(prefix)) break;
    const std::string_view name = std::string_view(entry->first).substr(prefix.size());
    if (!name.empty() && name.find('/') == std::string_view::npos) names.emplace_back(name);
  }
  return names;
}

DosResult<int> MemoryDosDrive::Open(const std::string& path, Access access) {
  const DosResult<WalkedPath> walked = Resolve(path);
  if (!walked.ok()) return {-1, walked.status};
  const MemoryDirectories::Node* node = tree_.Find(walked.value.path);
  // Resolving can succeed for a name that does not exist yet, which CreateEmpty relies on, so
  // existence is tested here.
  if (node == nullptr) return {-1, Fail(walked.value.path, ENOENT)};
  // As on the host: a directory refuses every access, and a device is only ever read.
  if (node->kind == HostKind::kDirectory) return {-1, Fail(walked.value.path, EISDIR)};
  // Access for both reading and writing passes Reads and Writes alike, and so needs both
  // permissions.
  if ((Writes(access) && (IsCharacterDevice(node->kind) || !node->writable)) ||
      (Reads(access) && !node->readable)) {
    return {-1, Fail(walked.value.path, EACCES)};
  }
  // Numbers are not reused after Close, so a stale handle gets EBADF instead of reaching a newer
  // file.
  const int handle = next_handle_++;
  opened_[handle] = {walked.value.path, access};
  return {handle};
}

DosStatus MemoryDosDrive::CreateEmpty(const std::string& path) {
  const DosResult<WalkedPath> walked = Resolve(path);
  if (!walked.ok()) return walked.status;
  // An existing entry counts as success and keeps its contents.
  if (walked.value.exists) return {};
  const MemoryDirectories::Node* directory = tree_.Find(ParentOf(walked.value.path));
  if (directory == nullptr || !directory->writable) return Fail(walked.value.path, EACCES);
  tree_.Add(walked.value.path);
  return {};
}

DosStatus MemoryDosDrive::Close(int handle) {
  if (opened_.erase(handle) == 0) return Fail({}, EBADF);
  return {};
}

DosResult<DeviceInformation> MemoryDosDrive::GetDeviceInformation(int handle) {
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) return {{}, Fail({}, EBADF)};
  const MemoryDirectories::Node* node = tree_.Find(opened->second.path);
  DeviceInformation information;
  if (node == nullptr) return {information};
  information.character_device = IsCharacterDevice(node->kind);
  information.console_input = information.console_output = node->terminal;
  return {information};
}

DosStatus MemoryDosDrive::SetRawMode(int handle) {
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) return Fail({}, EBADF);
  const MemoryDirectories::Node* node = tree_.Find(opened->second.path);
  // On anything but a terminal the call succeeds without setting the flag, so IsRaw stays false.
  if (node != nullptr && node->terminal) opened->second.raw = true;
  return {};
}

bool MemoryDosDrive::IsRaw(int handle) const {
  const auto opened = opened_.find(handle);
  return opened != opened_.end() && opened->second.raw;
}

std::optional<std::pair<std::string, Access>> MemoryDosDrive::OpenedAs(int handle) const {
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) return std::nullopt;
  return std::pair{opened->second.path, opened->second.access};
}

std::optional<OpenFileFacts> MemoryDosDrive::FactsOf(int handle) const {
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) return std::nullopt;
  OpenFileFacts facts;
  facts.path = opened->second.path;
  facts.name = facts.path.substr(facts.path.rfind('/') + 1);
  const MemoryDirectories::Node* node = tree_.Find(opened->second.path);
  if (node != nullptr && node->kind == HostKind::kRegular) facts.length = node->contents.size();
  return facts;
}

DosStatus MemoryDosDrive::Seek(int handle, uint64_t offset) {
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) return Fail({}, EBADF);
  // Offsets beyond the end are accepted; a later Read of a regular file then returns 0 bytes.
  opened->second.position = offset;
  return {};
}

DosResult<size_t> MemoryDosDrive::Read(int handle, std::span<char> bytes) {
  const auto opened = opened_.find(handle);
  if (opened == opened_.end()) return {0, Fail({}, EBADF)};
  Opened& file = opened->second;
  // A handle opened for writing alone cannot be read: to the user, reading was refused.
  if (!Reads(file.access)) {
    // The noted error and the returned status differ on purpose here, so Fail, which uses one
    // error for both, does not fit.
    Note(file.path, EACCES);
    return {0, FromHostError(EBADF)};
  }
  MemoryDirectories::Node* node = tree_.Find(file.path);
  if (node == nullptr) return {0};
  if (IsCharacterDevice(node->kind)) {
    // What the device has at the moment, once.
    const size_t count = std::min(bytes.size(), node->contents.size());
    std::copy_n(node->contents.begin(), count, bytes.begin());
    // The bytes are taken from the node itself, so all handles on one device share what is left;
    // the position plays no part.
    node->contents.erase(0, count);
    return {count};
  }
  // This test also keeps the unsigned subtraction below from wrapping. With 10 bytes, position 8
  // and room for 4, the read gives 2 and moves to 10; the next gives 0.
  if (file.position >= node->contents.size()) return {0};
  const size_t count = std::min<size_t>(bytes.size(), node->contents.size() - file.position);
  std::copy_n(node->contents.begin() + file.position, count, bytes.begin());
  file.position += count;
  return {count};
}

}  // namespace kelto
