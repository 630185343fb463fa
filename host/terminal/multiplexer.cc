#include "host/terminal/multiplexer.h"

namespace kelto {
namespace {

// The first number of their secondary device attributes: 'T' and 'S'.
constexpr int kTmuxKind = 84;
constexpr int kGnuScreenKind = 83;

}  // namespace

Multiplexer FindMultiplexer(const TerminalAnswers& answers, std::string_view tmux,
                            std::string_view sty) {
  // The innermost one answers: tmux in GNU screen is tmux.
  if (answers.version.starts_with("tmux") || answers.kind == kTmuxKind) return Multiplexer::kTmux;
  if (answers.kind == kGnuScreenKind) return Multiplexer::kGnuScreen;
  if (!answers.version.empty() || answers.kind >= 0) return Multiplexer::kNone;
  if (!tmux.empty()) return Multiplexer::kTmux;
  if (!sty.empty()) return Multiplexer::kGnuScreen;
  return Multiplexer::kNone;
}

}  // namespace kelto
