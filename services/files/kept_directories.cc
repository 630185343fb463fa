/*
 * Keeps the names of directories already listed, with the identity and change time that tell
 * whether they still hold. FindEntryIn lists the host's directory and replaces its record;
 * KeptEntryIn answers from that record after one look at the directory, or drops it; FileOpened
 * drops it when an opened file contradicts it. All three share `kept_`, keyed by the directory's
 * path.
 */
#include "services/files/kept_directories.h"

#include <utility>

#include "services/files/dos_names.h"

namespace kelto {

std::optional<std::string> KeptDirectories::FindEntryIn(const std::string& directory,
                                                        std::string_view component) const {
  // The clock is read before the directory is looked at: a change after the look is stamped no
  // earlier than this reading less the resolution.
  const int64_t before = host_.Now();
  // Looked at before listing: a change in between then leaves an old time beside newer names, and
  // the next look drops the record.
  const HostLook look = host_.Look(directory, true);
  std::optional<std::vector<std::string>> names = host_.List(directory);
  if (!names) return std::nullopt;
  std::string found = FindEntry(*names, component);
  if (look.entry && look.entry->kind == HostKind::kDirectory) {
    const std::optional<int64_t> resolution = host_.ChangeTimeResolution(directory);
    Kept kept;
    kept.device = look.entry->device;
    kept.inode = look.entry->inode;
    kept.change_time = look.entry->change_time;
    // With a change at 100 and a resolution of 10, a reading of 105 is too early, as a further
    // change could carry the same time; from 111 on it is trusted.
    kept.trusted = resolution && look.entry->change_time + *resolution < before;
    kept.names = std::move(*names);
    kept.found.emplace(std::string(component), Found{found, std::nullopt, 0, 0});
    kept_.insert_or_assign(directory, std::move(kept));
  }
  return found;
}

std::optional<HostDirectories::KeptEntry> KeptDirectories::KeptEntryIn(
    const std::string& directory, std::string_view component) const {
  const auto kept = kept_.find(directory);
  if (kept == kept_.end()) return std::nullopt;
  const HostLook look = host_.Look(directory, true);
  Kept& held = kept->second;
  if (!held.trusted || !look.entry || look.entry->device != held.device ||
      look.entry->inode != held.inode || look.entry->change_time != held.change_time) {
    kept_.erase(kept);
    return std::nullopt;
  }
  auto found = held.found.find(component);
  if (found == held.found.end()) {
    found = held.found
                .emplace(std::string(component),
                         Found{FindEntry(held.names, component), std::nullopt, 0, 0})
                .first;
  }
  Found& entry = found->second;
  // Asks whether the kind is still unknown; a kept `false` is not looked up again.
  if (!entry.name.empty() && !entry.plain_file) {
    // A name keeps its file while the directory is unchanged, and a file its kind.
    std::string path = directory;
    if (path.back() != '/') path += '/';
    path += entry.name;
    const HostLook file = host_.Look(path, false);
    if (!file.entry) return std::nullopt;
    entry.plain_file = file.entry->kind == HostKind::kRegular;
    entry.device = file.entry->device;
    entry.inode = file.entry->inode;
  }
  return KeptEntry{entry.name, entry.plain_file.value_or(false)};
}

void KeptDirectories::FileOpened(const std::string& path, uint64_t device, uint64_t inode) const {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const auto kept = kept_.find(slash == 0 ? std::string("/") : path.substr(0, slash));
  if (kept == kept_.end()) return;
  const std::string_view name = std::string_view(path).substr(slash + 1);
  for (const auto& [component, found] : kept->second.found) {
    // Another file under a name kept as a regular file: the directory changed after all.
    if (found.plain_file.value_or(false) && found.name == name &&
        (found.device != device || found.inode != inode)) {
      // Ends the iteration too, since the loop runs over the record being erased.
      kept_.erase(kept);
      return;
    }
  }
}

}  // namespace kelto
