// Runs a program where it stands (its standard streams inherited) and writes what it cost into a
// file: its processor time and wall time in milliseconds and its peak memory in KiB, on one line.
// Beside that file, FILE.pid holds the program's process id while it runs. For a run that another
// program starts, such as the command of a tmux pane.
//   run_cost FILE PROGRAM [ARGUMENTS...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/runs.h"

int main(int argc, char** argv) {
  using namespace kelto::bench;
  if (argc < 3) {
    std::fprintf(stderr, "usage: run_cost FILE PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const std::string file = argv[1];
  Run run{{argv + 2, argv + argc}, std::filesystem::current_path(), "", ""};
  const Measured measured =
      MeasureRun(run, [&file](pid_t pid) { std::ofstream(file + ".pid") << pid << "\n"; });
  // Whole, or not at all: the reader waits for the file.
  std::ofstream(file + ".part") << measured.cost.cpu_ms << " " << measured.cost.wall_ms << " "
                                << measured.peak_kib << "\n";
  std::filesystem::rename(file + ".part", file);
  return 0;
}
