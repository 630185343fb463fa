// How a terminal is sent a picture of mode 9: sixel graphics, the kitty graphics protocol. The
// terminal is asked at start which it has, and one is chosen then from its answers; the
// presenter knows the chosen one by this interface alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/indexed_picture.h"
#include "host/terminal/terminal_answers.h"

namespace kelto {

class PictureProtocol {
 public:
  virtual ~PictureProtocol() = default;

  // Asked at start, before one is chosen, in a round of its own once the terminal has answered
  // the first questions (who it is, what it has), and whether it is a multiplexer is known;
  // "" for nothing.
  virtual std::string Query(const TerminalAnswers& /*answers*/, bool /*inside_multiplexer*/) const {
    return "";
  }
  // Whether the terminal shows these pictures, by its answers.
  virtual bool ShownBy(const TerminalAnswers& answers) const = 0;

  // The most room a picture may take in a terminal of `columns` × `rows` cells of `cell`
  // pixels, by the terminal's own limits too.
  virtual PixelSize Room(int columns, int rows, PixelSize cell,
                         const TerminalAnswers& answers) const = 0;
  // The picture's pixels under the cells that hold a text.
  virtual uint8_t UnderText() const = 0;
  // The whole picture, drawn from the cursor, one screen pixel to a picture pixel; it takes the
  // place of the one shown before.
  virtual std::string Picture(const IndexedPicture& picture) const = 0;
  // What takes the picture shown away where cells written over it do not, also at the end: ""
  // when they do.
  virtual std::string TakeAway() const = 0;
};

// Every protocol, most wanted first: the one place where a protocol is added.
std::vector<std::unique_ptr<PictureProtocol>> PictureProtocols();

// What all of them ask at start, in the order of the list.
std::string PictureQueries(const TerminalAnswers& answers, bool inside_multiplexer);

// The most wanted protocol that the terminal shows; null when none.
std::unique_ptr<PictureProtocol> ChoosePictureProtocol(const TerminalAnswers& answers);

}  // namespace kelto
