// Screenshots of a run: DIR/page-NN.png when the n-th page waits for its key (the viewer reads
// exactly one key a page, at its prompt, so the n-th key wait is page n) and DIR/exit.png with
// the last screen before the start mode is set again.
#pragma once

#include <filesystem>
#include <string>

#include "host/png/screen_png_writer.h"
#include "services/display/screen_watcher.h"

namespace kelto {

class Screenshots final : public ScreenWatcher {
 public:
  Screenshots(std::filesystem::path directory, ScreenPngWriter write)
      : directory_(std::move(directory)), write_(std::move(write)) {}

  void KeyWaitBegins(const DisplayState& screen) override;
  void StartModeAboutToBeRestored(const DisplayState& screen) override;

  // The name of the n-th page's picture.
  static std::string PageFileName(int page);

 private:
  // A screenshot that cannot be written is reported on standard error once, and the run goes
  // on: the pictures serve the user, the viewing is what was asked for.
  void Take(const DisplayState& screen, const std::string& name);

  std::filesystem::path directory_;
  ScreenPngWriter write_;
  int pages_ = 0;
  bool failure_reported_ = false;
};

}  // namespace kelto
