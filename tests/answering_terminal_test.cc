// The program in a terminal that answers its start questions as a chosen terminal does, on a
// pseudo-terminal of the test's own, with none of TMUX, STY or COLORTERM set, as behind ssh,
// sudo or env -i: what it asks and what it draws follow what the terminal says it is. A
// multiplexer gets no kitty picture query, which it would take for its window's title, and GNU
// screen no 24-bit colour, which it drops.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/viewing_folder.h"

namespace kelto::testing {
namespace {

struct Terminal {
  const char* name;
  std::string version;     // the answer to XTVERSION, CSI > q
  std::string kind;        // to the secondary device attributes, CSI > c
  std::string sgr_answer;  // to DECRQSS of the SGR in force
};

// Runs the program on a pseudo-terminal of 80 × 24 that answers as `terminal` until it shows its
// name prompt, and gives back all it wrote.
std::string RunAnsweredAs(const Terminal& terminal, const std::filesystem::path& folder) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  int master = -1;
  std::vector<std::string> arguments = {ProgramPath().string()};
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm-256color",
                                          "LC_ALL=C.UTF-8"};
  AddSanitizerSettings(environment);
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return "";
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(arguments[0].c_str(), Pointers(arguments).data(), Pointers(environment).data());
    _exit(127);
  }
  std::string written;
  size_t answered = 0;  // what was looked at for questions
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  const auto answer = [&](const std::string& bytes) {
    if (!bytes.empty() && write(master, bytes.data(), bytes.size()) < 0) return;
  };
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // the program has ended: the terminal hangs up
      written.append(buffer, static_cast<size_t>(got));
    }
    // Each question as it comes, in order; device attributes last, as every terminal answers.
    for (size_t at = written.find('\x1B', answered); at != std::string::npos;
         at = written.find('\x1B', at + 1)) {
      const std::string_view rest = std::string_view(written).substr(at);
      if (rest.starts_with("\x1B[>q")) answer(terminal.version);
      if (rest.starts_with("\x1B[>c")) answer(terminal.kind);
      if (rest.starts_with("\x1BP$qm\x1B\\")) answer(terminal.sgr_answer);
      if (rest.starts_with("\x1B[c")) answer("\x1B[?62;22c");
      answered = at + 1;
    }
    // Once the start screen is drawn, the program is ended as SIGTERM ends it, cleanly.
    if (written.find("Enter File Name:") != std::string::npos && !ended) {
      kill(pid, SIGTERM);
      ended = true;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return written;
}

bool Has(const std::string& written, const std::string& part) {
  return written.find(part) != std::string::npos;
}

class AnsweringTerminalTest : public ViewingFolderTest {};

TEST_F(AnsweringTerminalTest, WhatIsAskedAndDrawnFollowsWhatTheTerminalSays) {
  const struct {
    Terminal terminal;
    bool kitty_query;
    const char* colour;  // the start screen's black
  } cases[] = {
      {{"tmux 3.3a", "\x1BP>|tmux 3.3a\x1B\\", "\x1B[>84;0;0c", ""}, false, "48;2;0;0;0"},
      {{"GNU screen 4.09", "", "\x1B[>83;40900;0c", ""}, false, "48;5;16"},
      {{"xterm 379", "\x1BP>|XTerm(379)\x1B\\", "\x1B[>41;379;0c", "\x1BP1$r0;48:2::1:2:3m\x1B\\"},
       true,
       "48;2;0;0;0"},
      {{"a terminal that maps 24-bit colours", "", "\x1B[>1;10;0c", "\x1BP1$r0;48;5;16m\x1B\\"},
       true,
       "48;5;16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal.name);
    const std::string written = RunAnsweredAs(c.terminal, folder_.path());
    ASSERT_TRUE(Has(written, "Enter File Name:")) << written.size() << " bytes";
    EXPECT_EQ(Has(written, "\x1B_G"), c.kitty_query);
    EXPECT_TRUE(Has(written, c.colour));
    EXPECT_TRUE(Has(written, "\x1B[?1049l")) << "the terminal was not set back";
    // No colour of the screen's in 24-bit where the terminal would not keep it: the question's
    // own is the only one.
    if (std::string(c.colour).starts_with("48;5")) {
      const std::string question = "\x1B[48;2;1;2;3m";
      size_t count = 0;
      for (size_t at = written.find("8;2;"); at != std::string::npos;
           at = written.find("8;2;", at + 1)) {
        ++count;
      }
      EXPECT_EQ(count, 1u) << "24-bit colours beside the question's";
      EXPECT_TRUE(Has(written, question));
    }
  }
}

}  // namespace
}  // namespace kelto::testing
