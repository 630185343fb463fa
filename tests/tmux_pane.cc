/*
 * Runs a script in a detached tmux session, sends it keys and pastes, and reads back its text, its
 * colours and tmux's own variables. Every object has a tmux server of its own, named by socket_;
 * methods build a command line, which Tmux completes and Run passes to the shell, throwing when it
 * fails. A screen is read as one captured text and split into rows, and Cells also decodes the
 * escape sequences in it. Output arrives in its own time, so the Await methods capture again until
 * a condition holds or the time is up.
 */
#include "tests/tmux_pane.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace kelto::testing {
namespace {

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string Run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  std::array<char, 4096> buffer;
  size_t got = 0;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), got);
  const int status = pclose(pipe);
  // pclose gives a wait status, not the bare exit code: a command that exits with 1 is reported as
  // 256.
  if (status != 0) throw std::runtime_error("failed (" + std::to_string(status) + "): " + command);
  return output;
}

// A newline ends a line rather than separating two: "a\n\nb\n" gives "a", "" and "b", with no
// empty line after the last. Blank rows are kept, so an index stays a row number.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Decodes one UTF-8 character at `at`, moving past it.
char32_t NextCharacter(const std::string& text, size_t& at) {
  // The first byte tells how many follow, and the mask keeps its payload bits. For E2 82 AC, more
  // is 2 and the mask 0x0F: 2, then 0x82, then 0x20AC, the euro sign. The caller must make sure
  // that `at` is inside the text; a character cut off at the end yields the bits read so far.
  const uint8_t first = static_cast<uint8_t>(text[at++]);
  int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  char32_t point = more == 0 ? first : first & (0x3F >> more);
  while (more-- > 0 && at < text.size()) {
    point = (point << 6) | (static_cast<uint8_t>(text[at++]) & 0x3F);
  }
  return point;
}

// Applies the parameters of one SGR sequence to the colours.
void ApplyColours(const std::string& parameters, int& ink, int& paper) {
  // Starting with one zero makes an empty sequence a reset, as "0" is. Numbers that match no
  // branch below, such as 1 for bold, leave the colours alone.
  std::vector<int> numbers(1, 0);
  for (const char c : parameters) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      ink = -1;
      paper = -1;
    } else if (n == 39) {
      ink = -1;
    } else if (n == 49) {
      paper = -1;
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      // 38;2;255;128;0 gives 0xFF8000. The four numbers used are skipped, or the 0 at the end
      // would be taken for a reset.
      const int colour = (numbers[i + 2] << 16) | (numbers[i + 3] << 8) | numbers[i + 4];
      (n == 38 ? ink : paper) = colour;
      i += 4;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      (n == 38 ? ink : paper) = kIndexedColour | numbers[i + 2];
      i += 2;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      // The bright colours follow the first eight: 31 gives index 1, 97 gives 97 - 90 + 8 = 15.
      // kIndexedColour marks the value as an index, apart from a direct RGB value.
      ink = kIndexedColour | (n >= 90 ? n - 90 + 8 : n - 30);
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      paper = kIndexedColour | (n >= 100 ? n - 100 + 8 : n - 40);
    }
  }
}

std::atomic<int> panes{0};

}  // namespace

// The process id and the counter keep socket names apart, both between test processes running at
// once and between panes of one process. The script is quoted twice because two shells read it:
// the one popen starts, and the one tmux runs the command with.
TmuxPane::TmuxPane(const std::filesystem::path& directory, const std::string& script, int columns,
                   int rows)
    : socket_("kelto-test-" + std::to_string(getpid()) + "-" + std::to_string(panes++)) {
  Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
       Quoted(directory.string()) + " " + Quoted("sh -c " + Quoted(script)));
}

TmuxPane::~TmuxPane() {
  try {
    Tmux("kill-server");
  } catch (const std::exception&) {
  }
}

// The arguments go to a shell as they are, so callers must pass free text through Quoted.
std::string TmuxPane::Tmux(const std::string& arguments) const {
  // A server of its own, with no configuration, whatever tmux the tests run in, and in a UTF-8
  // codeset whatever locale they run in: a tmux in another shows a title's other characters
  // as '_'.
  return Run("env -u TMUX LC_CTYPE=C.UTF-8 tmux -L " + socket_ + " -f /dev/null " + arguments +
             " 2>&1");
}

void TmuxPane::Keys(const std::vector<std::string>& keys) const {
  std::string arguments;
  for (const std::string& key : keys) arguments += " " + Quoted(key);
  Tmux("send-keys -t 0" + arguments);
}

void TmuxPane::Type(const std::string& text) const {
  // -l sends the text literally: "Enter" types five letters here, while in Keys it strikes the
  // key.
  Tmux("send-keys -t 0 -l " + Quoted(text));
}

void TmuxPane::Paste(const std::string& text, bool bracketed) const {
  char name[] = "/tmp/kelto-paste-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot make a file for the paste");
  size_t written = 0;
  while (written < text.size()) {
    // write may take only part of the text, so the loop goes on from where it stopped.
    const ssize_t now = write(fd, text.data() + written, text.size() - written);
    if (now <= 0) break;
    written += static_cast<size_t>(now);
  }
  close(fd);
  Tmux("load-buffer -b kelto " + Quoted(name));
  // Run returns after the tmux client has finished, so the buffer is loaded and the file can go.
  unlink(name);
  // -d deletes the buffer after the paste. -p adds the bracket codes only if the program in the
  // pane has asked for bracketed paste.
  Tmux(std::string("paste-buffer -d -b kelto -t 0") + (bracketed ? " -p" : ""));
}

void TmuxPane::Record(const std::filesystem::path& file) const {
  Tmux("pipe-pane -O -t 0 " + Quoted("cat > " + Quoted(file.string())));
}

void TmuxPane::Kill() const {
  Tmux("kill-pane -t 0");
}

void TmuxPane::Resize(int columns, int rows) const {
  Tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxPane::Lines() const {
  std::vector<std::string> lines = SplitLines(Tmux("capture-pane -p -t 0"));
  for (std::string& line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  return lines;
}

std::vector<std::vector<PaneCell>> TmuxPane::Cells() const {
  std::vector<std::vector<PaneCell>> rows;
  // Kept across rows, since tmux writes a sequence where the colours change, not anew for each
  // row. -1 stands for the terminal's default.
  int ink = -1;
  int paper = -1;
  for (const std::string& line : SplitLines(Tmux("capture-pane -p -e -N -t 0"))) {
    std::vector<PaneCell>& row = rows.emplace_back();
    size_t at = 0;
    while (at < line.size()) {
      // For "\x1B[1;31mA" the letter m is at 6, "1;31" goes to ApplyColours and reading resumes at
      // 7, with the A. Other sequences are skipped. A row has one cell per decoded character, so
      // after a wide character the index is no longer the screen column.
      if (line[at] == '\x1B' && at + 1 < line.size() && line[at + 1] == '[') {
        const size_t end =
            line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", at + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') ApplyColours(line.substr(at + 2, end - at - 2), ink, paper);
        at = end + 1;
        continue;
      }
      row.push_back({NextCharacter(line, at), ink, paper});
    }
  }
  return rows;
}

std::string TmuxPane::Format(const std::string& format) const {
  std::string value = Tmux("display-message -p -t 0 " + Quoted(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxPane::AwaitLines(const std::function<bool(const std::vector<std::string>&)>& ready) const {
  return AwaitLinesFor(std::chrono::minutes(1), ready);
}

bool TmuxPane::AwaitLinesFor(
    std::chrono::milliseconds limit,
    const std::function<bool(const std::vector<std::string>&)>& ready) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready(Lines())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A last look after the deadline catches a change during the final sleep, and makes even a limit
  // of zero check once.
  return ready(Lines());
}

bool TmuxPane::AwaitFormat(const std::string& format, const std::string& value) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (Format(format) != value) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool TmuxPane::AwaitText(const std::string& text) const {
  return AwaitLines([&text](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      // Searches row by row, so a text wrapped over two rows is not found.
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

std::string Shown(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += line + "\n";
  return shown;
}

}  // namespace kelto::testing
