#include "app/start_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/options.h"
#include "host/text/shell_quoted.h"

namespace kelto {

void CheckScreenshotDirectory(const std::filesystem::path& directory) {
  // Only for a refusal: the quoting asks for the user's locale.
  const auto shown = [&directory] { return ShellQuoted(directory.string()); };
  // Made with its missing parents, as mkdir -p makes them.
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    throw CommandLineError("kelto: cannot make the screenshot directory " + shown() + ": " +
                           error.message());
  }
  if (!std::filesystem::is_directory(directory, error)) {
    throw CommandLineError("kelto: cannot write screenshots into " + shown() + ": Not a directory");
  }
  std::string probe = (directory / ".kelto-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    throw CommandLineError("kelto: cannot write screenshots into " + shown() + ": " +
                           std::strerror(errno));
  }
  close(fd);
  unlink(probe.c_str());
}

void CheckPrinter(const std::filesystem::path& printer) {
  const auto refuse = [&printer](int error) {
    throw CommandLineError("kelto: cannot print to " + ShellQuoted(printer.string()) + ": " +
                           std::strerror(error));
  };
  struct stat status;
  if (stat(printer.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) refuse(EISDIR);
    if (access(printer.c_str(), W_OK) != 0) refuse(errno);
    return;
  }
  if (errno != ENOENT) refuse(errno);
  // A new file, made at the first echo, in a folder that is there and takes new files.
  const std::filesystem::path folder =
      printer.has_parent_path() ? printer.parent_path() : std::filesystem::path(".");
  struct stat folder_status;
  if (stat(folder.c_str(), &folder_status) != 0) refuse(errno);
  if (!S_ISDIR(folder_status.st_mode)) refuse(ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0) refuse(errno);
}

}  // namespace kelto
