/*
 * Runs a table of terminal answers and values of TMUX and STY through FindMultiplexer and compares
 * what it finds. The cases follow its order of trust: a version or a kind decides when there is
 * one, and the variables count only for a terminal that told neither.
 */
#include "host/terminal/multiplexer.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

TEST(FindMultiplexer, ByItsAnswersThenByItsVariables) {
  TerminalAnswers tmux_answers;
  tmux_answers.version = "tmux 3.3a";
  tmux_answers.kind = 84;
  TerminalAnswers screen_answers;
  // The version stays unset, so this one can be known by its kind alone.
  screen_answers.kind = 83;
  TerminalAnswers xterm_answers;
  xterm_answers.version = "XTerm(379)";
  xterm_answers.kind = 41;
  TerminalAnswers version_alone;
  version_alone.version = "tmux 3.4";
  const TerminalAnswers silent;
  const struct {
    const char* name;
    // A reference: the answers above must outlive the table.
    const TerminalAnswers& answers;
    std::string_view tmux;
    std::string_view sty;
    Multiplexer found;
  } cases[] = {
      {"tmux through ssh", tmux_answers, "", "", Multiplexer::kTmux},
      {"tmux by its version alone", version_alone, "", "", Multiplexer::kTmux},
      {"GNU screen through ssh", screen_answers, "", "", Multiplexer::kGnuScreen},
      {"tmux inside GNU screen", tmux_answers, "", "1234.pts-0.host", Multiplexer::kTmux},
      // An xterm that TMUX was passed on to (ssh from inside tmux with SendEnv) is an xterm.
      {"xterm", xterm_answers, "/tmp/tmux-0/default,1,0", "", Multiplexer::kNone},
      {"a terminal that does not say", silent, "/tmp/tmux-0/default,1,0", "", Multiplexer::kTmux},
      {"GNU screen by STY", silent, "", "1234.pts-0.host", Multiplexer::kGnuScreen},
      {"nothing", silent, "", "", Multiplexer::kNone},
  };
  for (const auto& c : cases) {
    // Names the failing case, since all of them share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindMultiplexer(c.answers, c.tmux, c.sty), c.found);
  }
}

}  // namespace
}  // namespace kelto
