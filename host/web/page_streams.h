// Standard input and output on the page: both are the console (the page's screen and keyboard),
// so the name and the page keys come from the keyboard and the texts go to the screen. Nothing
// is ever read from them, and what would be written to a redirected output has nowhere to go.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/standard_streams.h"

namespace kelto {

class PageStreams final : public StandardStreams {
 public:
  std::optional<uint8_t> ReadInputByte() override { return std::nullopt; }
  void WriteOutput(std::string_view) override {}
  void FlushOutput() override {}
  bool InputIsRedirected() const override { return false; }
  bool OutputIsRedirected() const override { return false; }
};

}  // namespace kelto
