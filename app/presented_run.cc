#include "app/presented_run.h"

#include <string>
#include <thread>

#include "host/modules/presenter_module.h"
#include "host/process/signal_stack.h"

namespace kelto {
namespace {

struct OpenedPresenter {
  std::unique_ptr<PresenterModule> module;
  std::unique_ptr<Presenter> presenter;  // made by the module: gone before it
};

}  // namespace

std::shared_ptr<Presenter> OpenPresenter(std::string_view name, const PresenterSetup& setup) {
  auto opened = std::make_shared<OpenedPresenter>();
  opened->module = PresenterModule::Load(name);
  opened->presenter = opened->module->Create(setup);
  if (opened->presenter == nullptr) {
    throw PresenterError("kelto: the " + std::string(name) + " display cannot be made", 1);
  }
  std::string message;
  int exit_code = 1;
  bool passed_over = false;
  if (!opened->presenter->TryOpen(&message, &exit_code, &passed_over)) {
    throw PresenterError(message, exit_code, passed_over);
  }
  Presenter* presenter = opened->presenter.get();
  return std::shared_ptr<Presenter>(std::move(opened), presenter);
}

int RunBesidePresenter(Presenter& presenter, const std::function<int()>& program) {
  // Each thread's crash is met on a stack of its own, so that the device is set back even
  // after a stack overflow.
  const SignalStack device_thread_stack;
  int exit_code = 0;
  std::thread program_thread([&] {
    const SignalStack program_thread_stack;
    exit_code = program();
    presenter.Stop();
  });
  presenter.Run();
  program_thread.join();
  presenter.Close();
  return exit_code;
}

}  // namespace kelto
