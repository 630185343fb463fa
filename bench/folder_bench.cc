// What the size of a folder costs a viewing: a file reached by its alias (`HOLIDA~1.JPG`) and by
// the upper-case name of a lower-case file (`F33K.BIN`, as `kelto FILE` types it), in a folder of
// 100,000 files beside the same in a folder of 20 and beside one `ls -f` of the big folder: a page
// (from the second page's prompt to the last one's, keys through a pipe) and the start (the first
// page); and the start in a working folder
// whose DOS name is an alias among 1,000 neighbours beside the same among 10 and beside one
// `ls -f` of its parent. Processor time, medians over rounds run in turn, with the quartiles.
//   folder_bench [FILES]      (default 100000)
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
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
constexpr size_t kFileSize = 58 * 572;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void Touch(const fs::path& path) {
  const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (made < 0) throw std::runtime_error("cannot make " + path.string());
  close(made);
}

// Neighbours as a folder of many files holds them: a third with valid DOS names, the others long
// names of a few words and extensions, some sharing the alias parts of `holiday photo.jpg` (and
// sorting after it, so that `HOLIDA~1.JPG` still reaches it).
std::string NeighbourName(size_t i) {
  static constexpr std::array<const char*, 10> kWords = {
      "holiday trip", "photo", "scan",  "report", "invoice",
      "letter",       "draft", "notes", "music",  "video"};
  static constexpr std::array<const char*, 4> kExtensions = {"jpg", "txt", "dat", "bin"};
  const std::string word = kWords[i % kWords.size()];
  char name[64];
  if (i % 3 == 0) {
    std::snprintf(name, sizeof name, "%c%06zu.dat", word[0], i);
  } else {
    std::snprintf(name, sizeof name, "%s %06zu.%s", word.c_str(), i,
                  kExtensions[(i / kWords.size()) % kExtensions.size()]);
  }
  return name;
}

// A folder of `files` entries: the companion file, the two viewed files and neighbours.
void MakeViewingFolder(const fs::path& folder, size_t files) {
  fs::create_directory(folder);
  Touch(folder / "standard.nam");
  const std::string bytes = ViewedBytes(kFileSize);
  WriteFile(folder / "holiday photo.jpg", bytes);
  WriteFile(folder / "f33k.bin", bytes);
  for (size_t i = 3; i < files; ++i) Touch(folder / NeighbourName(i));
}

// A working folder whose name needs an alias, among `neighbours` others, half of them sharing
// its alias parts.
fs::path MakeWorkingFolder(const fs::path& parent, size_t neighbours) {
  fs::create_directory(parent);
  for (size_t i = 0; i < neighbours; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, i % 2 == 0 ? "kelto working copy %04zu" : "other %04zu.dat",
                  i);
    Touch(parent / name);
  }
  const fs::path working = parent / "kelto working folder";
  fs::create_directory(working);
  Touch(working / "standard.nam");
  return working;
}

size_t CountOf(const std::string& text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The processor time of a page in a viewing of `name` in `folder`, keys through a pipe: from the
// second page's prompt to the last one's, divided by the pages between.
double PageCost(const std::string& program, const fs::path& folder, const std::string& name) {
  int keys[2];
  if (pipe2(keys, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const fs::path output = folder.parent_path() / "page-cost-output";
  const pid_t pid = Spawn({{program, "--display=none"}, folder, "", output.string()}, keys[0]);
  close(keys[0]);
  const auto until_prompts = [&](size_t prompts) {
    for (int tries = 0; tries < 20000; ++tries) {
      std::ifstream in(output, std::ios::binary);
      const std::string text(std::istreambuf_iterator<char>(in), {});
      if (CountOf(text, "Press any key to Continue") >= prompts) return;
      usleep(500);
    }
    throw std::runtime_error("the viewing stopped");
  };
  const auto type = [&](const std::string& text) {
    if (write(keys[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("write failed");
    }
  };
  type(name + "\rk");
  until_prompts(2);
  const double before = CpuMilliseconds(pid);
  type(std::string(kPages - 2, 'k'));
  until_prompts(kPages);
  const double after = CpuMilliseconds(pid);
  close(keys[1]);
  WaitFor(pid, std::chrono::steady_clock::now());
  return (after - before) / (kPages - 2);
}

void ReportLookups(const char* what, const Rounds& rounds, size_t files) {
  // The kinds: 0 whole viewing in the big folder, 1 its first page alone, 2 and 3 the same in
  // the small folder, 4 `ls -f` of the big folder.
  const std::string big = std::to_string(files);
  const auto start = [](const std::vector<Cost>& round) {
    return round[1].cpu_ms - round[3].cpu_ms;
  };
  PrintAgainst(std::string(what) + ": the start's extra vs ls -f", rounds.Of(start),
               rounds.CpuOf(4),
               rounds.Of([&](const auto& round) { return start(round) / round[4].cpu_ms; }), 1.0);
  PrintAgainst(std::string(what) + ": whole viewing at " + big + " vs at 20", rounds.CpuOf(0),
               rounds.CpuOf(2),
               rounds.Of([](const auto& round) { return round[0].cpu_ms / round[2].cpu_ms; }), 0);
}

}  // namespace
}  // namespace kelto::bench

int main(int argc, char** argv) {
  using namespace kelto::bench;
  const size_t files = argc > 1 ? std::stoul(argv[1]) : 100000;
  const std::string program = KELTO_PROGRAM_PATH;
  // Its name a valid DOS name, so that the working folder's DOS form lists no folder above the
  // ones made here.
  const TemporaryFolder top("kb");
  std::printf("folder_bench: making a folder of %zu files in %s\n", files, top.path().c_str());
  std::fflush(stdout);
  const fs::path big = top.path() / "big";
  const fs::path small = top.path() / "small";
  MakeViewingFolder(big, files);
  MakeViewingFolder(small, 20);
  for (const char* name : {"HOLIDA~1.JPG", "F33K.BIN"}) {
    WriteFile(top.path() / (std::string(name) + "-whole"),
              std::string(name) + "\r" + std::string(kPages, 'k'));
    WriteFile(top.path() / (std::string(name) + "-one"), std::string(name) + "\r");
  }
  WriteFile(top.path() / "empty-name", "\r");
  WriteFile(top.path() / "data.bin", ViewedBytes(kFileSize));
  const fs::path among_many = MakeWorkingFolder(top.path() / "many", 1000);
  const fs::path among_few = MakeWorkingFolder(top.path() / "few", 10);

  const auto viewing = [&](const fs::path& folder, const std::string& keys) {
    return Run{{program, "--display=none"}, folder, (top.path() / keys).string()};
  };
  const auto list = [&](const fs::path& folder) {
    return Run{{"ls", "-f", folder.string()}, top.path(), "empty-name"};
  };
  for (const char* name : {"HOLIDA~1.JPG", "F33K.BIN"}) {
    const std::string whole = std::string(name) + "-whole";
    const std::string one = std::string(name) + "-one";
    std::printf("folder_bench: %s, whole viewings and first pages in both folders\n", name);
    std::fflush(stdout);
    const Rounds rounds = RunInTurn({viewing(big, whole), viewing(big, one), viewing(small, whole),
                                     viewing(small, one), list(big)},
                                    3, 21, std::chrono::seconds(25));
    std::vector<double> big_pages, small_pages, page_ratios;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 41; ++round) {
      if (round >= 5 && std::chrono::steady_clock::now() - started > std::chrono::seconds(15)) {
        break;
      }
      const double in_big = PageCost(program, big, name);
      const double in_small = PageCost(program, small, name);
      big_pages.push_back(in_big);
      small_pages.push_back(in_small);
      page_ratios.push_back(in_big / in_small);
    }
    PrintRoundsHeader();
    PrintAgainst(std::string(name) + ": a page at " + std::to_string(files) + " files vs at 20",
                 SpreadOf(big_pages), SpreadOf(small_pages), SpreadOf(page_ratios), 1.2);
    ReportLookups(name, rounds, files);
    if (std::string(name) == "HOLIDA~1.JPG") {
      const long big_peak = PeakMemoryKib(viewing(big, whole));
      const long small_peak = PeakMemoryKib(viewing(small, whole));
      std::printf("%-50s %9ld KB %9ld KB\n", "  peak memory at the big folder vs the small",
                  big_peak, small_peak);
    }
    std::fflush(stdout);
  }

  std::printf("folder_bench: the start in a working folder among 1,000 neighbours and among 10\n");
  std::fflush(stdout);
  const Rounds starts =
      RunInTurn({viewing(among_many, "empty-name"), viewing(among_few, "empty-name"),
                 list(among_many.parent_path()),
                 Run{{"xxd", "-b", (top.path() / "data.bin").string()}, top.path(), "empty-name"}},
                5, 41, std::chrono::seconds(15));
  PrintRoundsHeader();
  PrintAgainst("empty viewing among 1,000 neighbours vs xxd -b", starts.CpuOf(0), starts.CpuOf(3),
               starts.Of([](const auto& round) { return round[0].cpu_ms / round[3].cpu_ms; }), 0);
  PrintAgainst("empty viewing among 10 neighbours vs xxd -b", starts.CpuOf(1), starts.CpuOf(3),
               starts.Of([](const auto& round) { return round[1].cpu_ms / round[3].cpu_ms; }), 0);
  const auto extra = [](const std::vector<Cost>& round) {
    return round[0].cpu_ms - round[1].cpu_ms;
  };
  PrintAgainst("the extra among 1,000 vs ls -f of their folder", starts.Of(extra), starts.CpuOf(2),
               starts.Of([&](const auto& round) { return extra(round) / round[2].cpu_ms; }), 1.5);
  return 0;
}
