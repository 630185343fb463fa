// The first steps of the process, taken before anything else runs, so that nothing that comes
// later meets a half-set-up process.
#pragma once

namespace kelto {

// Blocks the signals that the signal thread takes (a SIGINT in the first milliseconds is then a
// break like any later one, and a SIGTERM ends the program cleanly), ignores SIGPIPE (a closed
// output pipe is found by the write) and SIGXFSZ (a file over the size limit too), and opens
// /dev/null onto each of standard input, output and error that was closed, so that no descriptor
// the program makes later takes the number of a standard stream. A closed standard input then reads
// as /dev/null does: the console, or at its end at once where there is no console.
void StartProcess();

}  // namespace kelto
