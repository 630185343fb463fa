// The line that standard error is given after the end, once the screen is given back, when a
// viewing ended through an error report, or through "End of File!!" before its first page was
// shown: the host's file and the host's reason, which the DOS error number alone does not tell
// ("Path/File access error" for a directory, "File not found" for the missing standard.nam).
// The screen, standard output and the exit code are what they are without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/host_failure.h"

namespace kelto {

struct EndFacts {
  uint16_t reported_error = 0;              // the error whose report ended the program; 0 for none
  uint16_t trapped_error = 0;               // the error that the viewer's trap took; 0 for none
  bool page_shown = false;                  // a page had been shown before the trap took its error
  std::optional<HostFailure> failure = {};  // the last failure of a file or of the printer
  std::string working_directory = {};       // the host's, where the companion file is looked for
  std::string current_directory = {};       // its DOS form, "" for the root
  // For a typed name that is no DOS name: the names in the folder it points into, where the
  // host file it means may be.
  std::vector<std::string> typed_folder_names = {};
};

// The whole line, ending in "\n", or nothing when the end needs no word: a break, the regular
// end, "End of File!!" after pages were shown, a report the host has nothing to add to. A
// failure of the printer is told whenever it ended the viewing.
std::optional<std::string> EndReason(const EndFacts& facts);

}  // namespace kelto
