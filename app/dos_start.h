// What the DOS drive is given before the program starts: the working directory in its DOS form,
// which must fit a DOS current directory, and for a FILE argument the DOS name that is typed at
// the name prompt, as if the user had typed it and struck Enter.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/host_dos_form.h"
#include "services/files/skipping_dos_drive.h"
#include "services/run_time.h"

namespace kelto {

// The program does not start; the message is the whole line for standard error.
class StartRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DosStart {
  std::optional<WorkingDirectory> working_directory;  // nothing when the host cannot tell it
  std::optional<std::string> typed_name;              // FILE's DOS name, without the Enter
};

// Reads the working directory and names FILE. Raises StartRefused for a working directory whose
// DOS form is too long, and for a FILE that does not exist, that no DOS name within the limits
// reaches, or whose viewing would show nothing of it or stand still: a directory, a file that
// cannot be read, a FIFO or socket, a terminal or another device with nothing to read, or one
// that is no regular file when `skip` counts from the end. Nothing is created. FILE "-" is
// standard input, named C:\DEV\STDIN (app/standard_input_data.h checks it).
DosStart PrepareDosStart(const std::optional<std::string>& file, ByteOffset skip = {});

// The names of the host folder that a typed name's folder part points into, from the working
// directory or from the root (the only drive is C:, which is /); none where it cannot be read.
std::vector<std::string> TypedFolderNames(std::string_view typed,
                                          const std::string& working_directory);

// The drive's current directory, and the typed name as keys typed ahead at the prompt.
void ApplyDosStart(const DosStart& start, RunTime& run_time);

}  // namespace kelto
