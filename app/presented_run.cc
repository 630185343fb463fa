#include "app/presented_run.h"

#include <csignal>
#include <thread>

namespace kelto {

void ProgramLink::EndAtOnce(int exit_code) {
  int none = -1;
  if (!forced_exit_code_.compare_exchange_strong(none, exit_code)) return;
  // The same clean end as SIGTERM's, with the device's own exit code instead of the signal's.
  keyboard_.RequestTermination(SIGTERM);
  streams_.InterruptInput();
}

OpenedPresenter OpenPresenter(std::string_view name, const PresenterSetup& setup) {
  OpenedPresenter opened;
  opened.module = PresenterModule::Load(name);
  opened.presenter = opened.module->Create(setup);
  if (opened.presenter == nullptr) {
    throw PresenterError("kelto: the " + std::string(name) + " display cannot be made", 1);
  }
  std::string message;
  int exit_code = 1;
  if (!opened.presenter->TryOpen(&message, &exit_code)) throw PresenterError(message, exit_code);
  return opened;
}

int RunBesidePresenter(Presenter& presenter, const std::function<int()>& program) {
  int exit_code = 0;
  std::thread program_thread([&] {
    exit_code = program();
    presenter.Stop();
  });
  presenter.Run();
  program_thread.join();
  presenter.Close();
  return exit_code;
}

}  // namespace kelto
