// Asks the terminal it runs in for its cursor style (DECRQSS for DECSCUSR) and prints the
// number it answers, or "none": a tool for the tests, typed in a terminal's shell as a user
// would type any command.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

int main() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (fd < 0) return 1;
  termios saved;
  if (tcgetattr(fd, &saved) != 0) return 1;
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
  // Device attributes last: every terminal answers them, so their answer ends the wait.
  const std::string query = "\x1BP$q q\x1B\\\x1B[c";
  if (write(fd, query.data(), query.size()) != static_cast<ssize_t>(query.size())) return 1;
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answer.find('c', answer.find("\x1B[?")) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
  }
  tcsetattr(fd, TCSANOW, &saved);
  // DCS 1 $ r Ps SP q ST
  const size_t start = answer.find("\x1BP1$r");
  const size_t end = answer.find(" q\x1B\\", start);
  if (start == std::string::npos || end == std::string::npos) {
    std::puts("none");
  } else {
    std::puts(answer.substr(start + 5, end - start - 5).c_str());
  }
  return 0;
}
