#include "services/files/dos_walk.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "services/files/dos_names.h"

namespace kelto {
namespace {

char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// DOS's own device names, which name the device in every directory and with any extension.
// The console is the controlling terminal; for the others this machine has no hardware, and
// they behave as a device with nothing to give.
std::optional<std::string> DosDeviceFor(std::string_view component) {
  const std::string_view base = component.substr(0, component.find('.'));
  if (SameWithoutCase(base, "CON")) return "/dev/tty";
  for (const std::string_view device :
       {"NUL", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"}) {
    if (SameWithoutCase(base, device)) return "/dev/null";
  }
  return std::nullopt;
}

struct FoundEntry {
  std::string name;
  bool plain_file = false;  // seen to be a regular file, not a link
};

// The entry of `directory` that `component` names (see FindEntry). The exact name is tried on
// its own first, so that an ordinary name costs no listing and no alias is made for it.
DosResult<std::optional<FoundEntry>> Lookup(const HostDirectories& directories,
                                            const std::string& directory,
                                            std::string_view component,
                                            std::optional<HostError>& noted) {
  // What a cache kept of the directory answers after one look at the directory itself.
  if (const auto kept = directories.KeptEntryIn(directory, component)) {
    if (kept->name.empty()) return {std::nullopt};
    return {FoundEntry{kept->name, kept->plain_file}};
  }
  std::string_view name = component;
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  for (const std::string_view exact : {component, name}) {
    const std::string path = Join(directory, exact);
    const HostLook look = directories.Look(path, false);
    if (look.entry) return {FoundEntry{std::string(exact), look.entry->kind == HostKind::kRegular}};
    if (look.error != ENOENT) {
      noted = HostError{path, look.error};
      return {std::nullopt, FromHostError(look.error)};
    }
    if (name.size() == component.size()) break;  // "NAME." is tried as "NAME" too, others once
  }
  std::optional<std::string> found = directories.FindEntryIn(directory, component);
  // When the directory cannot be listed, only the exact name could be tried.
  if (!found || found->empty()) return {std::nullopt};
  return {FoundEntry{std::move(*found)}};
}

}  // namespace

std::vector<std::string_view> SplitDosPath(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find_first_of("\\/", start);
    components.push_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return components;
}

DosResult<WalkedPath> WalkDosPath(const HostDirectories& directories, std::string_view dos_path,
                                  const WorkingDirectory* working,
                                  std::optional<HostError>& noted) {
  if (dos_path.size() < 3 || ToUpper(dos_path[0]) != 'C' || dos_path[1] != ':') {
    RaiseCriticalError({CriticalCode::kUnknownUnit, false});  // no such drive
  }
  const std::vector<std::string_view> components = SplitDosPath(dos_path.substr(3));  // "C:\"
  const auto fail = [&noted](std::string path, int error, DosStatus status) {
    noted = HostError{std::move(path), error};
    return DosResult<WalkedPath>{{}, status};
  };

  // A path within the current directory goes on from the working directory itself, never
  // through the aliases of its components, which could have changed since the start.
  std::string directory = "/";
  size_t first = 0;
  if (working != nullptr && !working->dos_form.empty()) {
    const std::vector<std::string_view> current = SplitDosPath(working->dos_form);
    if (components.size() > current.size() &&
        std::equal(current.begin(), current.end(), components.begin(), SameWithoutCase)) {
      directory = working->host_path;
      first = current.size();
    }
  }
  for (size_t i = first; i + 1 < components.size(); ++i) {
    const std::string_view component = components[i];
    if (component.empty()) return fail(directory, ENOENT, {DosErrorCode::kPathNotFound});
    const auto entry = Lookup(directories, directory, component, noted);
    if (!entry.ok()) return {{}, entry.status};
    if (!entry.value) {
      return fail(Join(directory, component), ENOENT, {DosErrorCode::kPathNotFound});
    }
    directory = Join(directory, entry.value->name);
    const HostLook look = directories.Look(directory, true);
    if (!look.entry) {
      noted = HostError{directory, look.error};
      const DosStatus failure = FromHostError(look.error);
      return {{},
              failure.Is(DosErrorCode::kFileNotFound) ? DosStatus{DosErrorCode::kPathNotFound}
                                                      : failure};
    }
    if (look.entry->kind != HostKind::kDirectory) {
      return fail(directory, ENOTDIR, {DosErrorCode::kPathNotFound});
    }
  }

  const std::string_view last = components.back();
  if (last.empty()) return {{directory, true}};
  if (std::optional<std::string> device = DosDeviceFor(last)) return {{*device, true}};
  const auto entry = Lookup(directories, directory, last, noted);
  if (!entry.ok()) return {{}, entry.status};
  if (entry.value) return {{Join(directory, entry.value->name), true, entry.value->plain_file}};
  std::string_view created = last;
  if (created.size() > 1 && created.back() == '.') created.remove_suffix(1);
  return {{Join(directory, created), false}};
}

}  // namespace kelto
