// Whether the terminal is a multiplexer (tmux, GNU screen) and which: by its own answers first,
// which come through ssh, sudo and env -i, then by TMUX and STY. A multiplexer takes a kitty
// picture's query for its window's title and shows no pictures; GNU screen drops 24-bit colours.
#pragma once

#include <string_view>

#include "host/terminal/terminal_answers.h"

namespace kelto {

enum class Multiplexer { kNone, kTmux, kGnuScreen };

// `tmux` and `sty`: the values of TMUX and STY, empty where they are not set.
Multiplexer FindMultiplexer(const TerminalAnswers& answers, std::string_view tmux,
                            std::string_view sty);

}  // namespace kelto
