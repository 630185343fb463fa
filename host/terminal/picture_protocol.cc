#include "host/terminal/picture_protocol.h"

#include "host/terminal/kitty_protocol.h"
#include "host/terminal/sixel_protocol.h"

namespace kelto {

std::vector<std::unique_ptr<PictureProtocol>> PictureProtocols() {
  std::vector<std::unique_ptr<PictureProtocol>> all;
  // A kitty picture lies over the text, in true colour: it is taken where both are shown.
  all.push_back(std::make_unique<KittyProtocol>());
  all.push_back(std::make_unique<SixelProtocol>());
  return all;
}

std::string PictureQueries(const TerminalAnswers& answers, bool inside_multiplexer) {
  std::string queries;
  for (const auto& protocol : PictureProtocols()) {
    queries += protocol->Query(answers, inside_multiplexer);
  }
  return queries;
}

std::unique_ptr<PictureProtocol> ChoosePictureProtocol(const TerminalAnswers& answers) {
  for (auto& protocol : PictureProtocols()) {
    if (protocol->ShownBy(answers)) return std::move(protocol);
  }
  return nullptr;
}

}  // namespace kelto
