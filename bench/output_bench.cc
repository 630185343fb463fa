// What a viewing costs beside `xxd -b` when both outputs are thrown away (/dev/null), for a file
// of 33,176 bytes and for files of 0 and 1,024 bytes; what --screenshots adds, split into loading
// the PNG writer and each page; and the size of each PNG page beside the same picture written by
// pnmtopng (where netpbm is installed). Processor time, rounds run in turn, medians with the
// quartiles.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/runs.h"

namespace kelto::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 58;

void MakeFolder(const fs::path& folder) {
  std::ofstream(folder / "standard.nam");
  const std::string bytes = ViewedBytes(kPages * 572);
  std::ofstream(folder / "data.bin", std::ios::binary) << bytes;
  std::ofstream(folder / "zero.bin", std::ios::binary);
  std::ofstream(folder / "one-kb.bin", std::ios::binary) << bytes.substr(0, 1024);
  for (const char* name : {"data.bin", "zero.bin", "one-kb.bin"}) {
    std::ofstream(folder / (std::string(name) + "-keys"), std::ios::binary)
        << name << "\r" << std::string(kPages, 'k');
  }
  std::ofstream(folder / "one-page", std::ios::binary) << "data.bin\r";
  fs::create_directory(folder / "shots-whole");
  fs::create_directory(folder / "shots-one");
}

uintmax_t SizeOf(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Each page's PNG beside pnmtopng's of the same pixels.
void ComparePngSizes(const fs::path& shots) {
  if (!HaveProgram("pnmtopng") || !HaveProgram("pngtopnm")) {
    PrintSkipped("PNG pages vs pnmtopng", "netpbm is not installed");
    return;
  }
  uintmax_t ours_total = 0, theirs_total = 0, first_ours = 0, first_theirs = 0;
  int pages = 0, larger = 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  for (const fs::path& file : files) {
    const fs::path again = file.string() + ".netpbm";
    const std::string command =
        "pngtopnm '" + file.string() + "' | pnmtopng > '" + again.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) continue;
    const uintmax_t ours = SizeOf(file), theirs = SizeOf(again);
    ++pages;
    if (ours > theirs) ++larger;
    ours_total += ours;
    theirs_total += theirs;
    if (file.filename() == "page-01.png") {
      first_ours = ours;
      first_theirs = theirs;
    }
  }
  std::printf("%-50s %9ju B  %9ju B  %7.3gx  <= 1x: %s\n", "page-01.png vs pnmtopng's", first_ours,
              first_theirs, static_cast<double>(first_ours) / static_cast<double>(first_theirs),
              first_ours <= first_theirs ? "met" : "NOT MET");
  std::printf("%-50s %9ju B  %9ju B  %d of %d pictures larger: %s\n", "all pictures vs pnmtopng's",
              ours_total, theirs_total, larger, pages, larger == 0 ? "met" : "NOT MET");
}

}  // namespace
}  // namespace kelto::bench

int main() {
  using namespace kelto::bench;
  const TemporaryFolder made("kelto-output-");
  const fs::path& folder = made.path();
  MakeFolder(folder);
  const std::string program = KELTO_PROGRAM_PATH;
  const auto xxd = [&](const char* file) { return Run{{"xxd", "-b", file}, folder, "one-page"}; };
  const auto viewing = [&](const char* keys) {
    return Run{{program, "--display=none"}, folder, keys};
  };
  const auto with_shots = [&](const char* keys, const char* shots) {
    return Run{{program, "--display=none", std::string("--screenshots=") + shots},
               folder,
               keys,
               std::string(keys) + "-output"};
  };
  std::printf("output_bench: viewings beside xxd -b, to /dev/null, and with screenshots\n");
  std::fflush(stdout);
  // The kinds, in this order: 0-5 xxd and the viewing of each file, 6-9 a whole viewing and its
  // first page alone, each without and with screenshots.
  const Rounds rounds =
      RunInTurn({xxd("data.bin"), viewing("data.bin-keys"), xxd("zero.bin"),
                 viewing("zero.bin-keys"), xxd("one-kb.bin"), viewing("one-kb.bin-keys"),
                 Run{{program, "--display=none"}, folder, "data.bin-keys", "data.bin-keys-output"},
                 with_shots("data.bin-keys", "shots-whole"),
                 Run{{program, "--display=none"}, folder, "one-page", "one-page-output"},
                 with_shots("one-page", "shots-one")},
                5, 41, std::chrono::seconds(20));
  const auto ratio = [&rounds](size_t measured, size_t reference) {
    return rounds.Of([=](const std::vector<Cost>& round) {
      return round[measured].cpu_ms / round[reference].cpu_ms;
    });
  };
  PrintRoundsHeader();
  PrintAgainst("whole viewing vs xxd -b, both to /dev/null", rounds.CpuOf(1), rounds.CpuOf(0),
               ratio(1, 0), 1.0);
  PrintAgainst("viewing of 0 bytes vs xxd -b", rounds.CpuOf(3), rounds.CpuOf(2), ratio(3, 2), 1.5);
  PrintAgainst("viewing of 1 KB vs xxd -b", rounds.CpuOf(5), rounds.CpuOf(4), ratio(5, 4), 1.5);
  // Screenshots: the whole viewing writes 58 pages and the last screen, its first page alone one
  // page and the last screen; the loading is what is left of the first page's extra.
  const auto per_page = [](const std::vector<Cost>& round) {
    return ((round[7].cpu_ms - round[6].cpu_ms) - (round[9].cpu_ms - round[8].cpu_ms)) /
           (kPages - 1);
  };
  PrintAlone("screenshots: each page", rounds.Of(per_page), 0.4);
  PrintAlone("screenshots: loading the PNG writer", rounds.Of([&](const auto& round) {
    return round[9].cpu_ms - round[8].cpu_ms - 2 * per_page(round);
  }),
             1.0);
  ComparePngSizes(folder / "shots-whole");
  return 0;
}
