#include "app/dos_start.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/bad_name_reason.h"
#include "app/standard_input_data.h"
#include "host/posix/posix_directories.h"
#include "host/posix/posix_dos_drive.h"
#include "host/text/shell_quoted.h"
#include "services/files/dos_path.h"
#include "services/run_error.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

size_t ComponentCount(const std::string& host_path) {
  size_t count = 0;
  for (size_t i = 0; i < host_path.size(); ++i) {
    if (host_path[i] != '/' && (i == 0 || host_path[i - 1] == '/')) ++count;
  }
  return count;
}

// Whether `path` lies below `directory` (both absolute, without "." or "..").
bool IsBelow(const std::string& path, const std::string& directory) {
  if (directory == "/") return path.size() > 1;
  return path.size() > directory.size() + 1 && path.starts_with(directory) &&
         path[directory.size()] == '/';
}

// The host path of FILE with its directories resolved, so that it can be named from the root
// (or from the working directory) one entry at a time; a last component that is a link keeps
// its own name.
std::string ResolvedHostPath(const std::string& file) {
  const fs::path path(file);
  const fs::path name = path.filename();
  std::error_code error;
  fs::path resolved;
  if (name.empty() || name == "." || name == "..") {
    resolved = fs::canonical(path, error);
  } else {
    resolved = fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
    resolved /= name;
  }
  if (error) throw StartRefused("kelto: cannot view " + ShellQuoted(file) + ": " + error.message());
  return resolved.string();
}

// FILE's DOS name: below the current directory relative to it, else from the root.
std::string DosNameOf(const std::string& host_path,
                      const std::optional<WorkingDirectory>& working) {
  const std::string form = DosFormOf(PosixDirectories(), host_path);
  if (!working || !IsBelow(host_path, working->host_path)) return "C:\\" + form;
  std::string_view relative = form;
  for (size_t skipped = ComponentCount(working->host_path); skipped > 0; --skipped) {
    const size_t separator = relative.find('\\');
    relative = separator == std::string_view::npos ? "" : relative.substr(separator + 1);
  }
  return std::string(relative);
}

// Why the viewing of FILE would show nothing of it, or would stand still: a directory, a file
// that cannot be read, or a FIFO, socket or device whose reads would wait. Nothing when it can be
// viewed. A device is opened to be asked (without waiting), as the viewing will open it anyway.
std::optional<std::string> WhyNotViewable(const std::string& file, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(status.st_mode)) return "it is a FIFO, and kelto would wait for its data";
  if (S_ISSOCK(status.st_mode)) return "it is a socket, which cannot be opened as a file";
  const int fd = open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::optional<std::string> why;
  if (S_ISCHR(status.st_mode)) {
    pollfd ready{fd, POLLIN, 0};
    if (isatty(fd) == 1) {
      why = "it is a terminal, and kelto would wait for its keys";
    } else if (poll(&ready, 1, 0) == 0) {
      why = "it is a device with nothing to read yet, and kelto would wait for it";
    }
  }
  close(fd);
  return why;
}

std::string TypedNameOf(const std::string& file, const std::optional<WorkingDirectory>& working,
                        ByteOffset skip) {
  struct stat wanted;
  if (stat(file.c_str(), &wanted) != 0) {
    throw StartRefused("kelto: cannot view " + ShellQuoted(file) + ": " + std::strerror(errno));
  }
  if (const std::optional<std::string> why = WhyNotViewable(file, wanted)) {
    throw StartRefused("kelto: cannot view " + ShellQuoted(file) + ": " + *why);
  }
  if (skip.from_end && !S_ISREG(wanted.st_mode)) {
    throw StartRefused("kelto: cannot view " + ShellQuoted(file) +
                       ": a negative --skip counts from the end of a regular file, and it is none");
  }
  const std::string name = DosNameOf(ResolvedHostPath(file), working);

  // The name must reach FILE as the open will resolve it, and nothing else.
  PosixDosDrive drive;
  drive.SetWorkingDirectory(working);
  ShapedPath shaped;
  try {
    shaped = ShapePath(name, 'C', [&drive](char letter) { return drive.CurrentDirectory(letter); });
  } catch (const RunError&) {
    throw StartRefused("kelto: cannot view " + ShellQuoted(file) + ": its DOS path " +
                       ShellQuoted(name, Quoting::kWhereNeeded) + " is longer than the " +
                       std::to_string(kMaxFullPathLength) + " characters DOS allows");
  }
  std::optional<std::string> reached;
  try {
    reached = drive.HostPathOf(shaped.typed_case);
  } catch (const RunError&) {
    // A disk failure on the way: the name reaches nothing.
  }
  struct stat found;
  if (!reached || stat(reached->c_str(), &found) != 0 || found.st_dev != wanted.st_dev ||
      found.st_ino != wanted.st_ino) {
    throw StartRefused("kelto: cannot view " + ShellQuoted(file) + ": its DOS name " +
                       ShellQuoted(name, Quoting::kWhereNeeded) + " does not reach it");
  }
  return name;
}

}  // namespace

DosStart PrepareDosStart(const std::optional<std::string>& file, ByteOffset skip) {
  DosStart start;
  start.working_directory = ReadWorkingDirectory(PosixDirectories());
  if (const auto& working = start.working_directory; working && !working->FitsDos()) {
    throw StartRefused("kelto: the working directory is too deep for DOS: its DOS form " +
                       ShellQuoted("\\" + working->dos_form, Quoting::kWhereNeeded) + " has " +
                       std::to_string(1 + working->dos_form.size()) +
                       " characters, more than the " + std::to_string(kMaxCurrentDirectoryLength) +
                       " a DOS current directory holds");
  }
  if (file && *file == "-") {
    start.typed_name = kStandardInputDosName;
  } else if (file) {
    start.typed_name = TypedNameOf(*file, start.working_directory, skip);
  }
  return start;
}

void ApplyDosStart(const DosStart& start, RunTime& run_time) {
  run_time.files().SetWorkingDirectory(start.working_directory);
  if (start.typed_name) run_time.line_input().TypeAhead(*start.typed_name + '\r');
}

std::vector<std::string> TypedFolderNames(std::string_view typed,
                                          const std::string& working_directory) {
  std::string_view folder = FolderPart(typed);
  if (folder.size() >= 2 && folder[1] == ':') folder.remove_prefix(2);
  const bool from_root = !folder.empty() && (folder.front() == '\\' || folder.front() == '/');
  std::string path = from_root ? std::string(1, '/') : working_directory;
  if (path.empty() || path.back() != '/') path += '/';
  for (const char c : folder) path += c == '\\' ? '/' : c;
  return PosixDirectories().List(path).value_or(std::vector<std::string>{});
}

}  // namespace kelto
