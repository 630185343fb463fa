// Services for testing the viewer alone: the real display model, one viewed file held in
// memory, and a log of every other call with the statement checks counted between calls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "services/display/display_services.h"
#include "services/services.h"

namespace kelto {

// Thrown by EndProgram, so that a test sees the end.
struct FakeProgramEnd {};

class FakeServices final : public Services {
 public:
  FakeServices() { display_.TakeOver({}, nullptr); }

  void ClearScreen(Int16 code) override {
    Log("ClearScreen " + std::to_string(code.value()));
    display_.ClearScreen(code);
  }
  void LocateCursor(std::optional<Int16> row, std::optional<Int16> column) override {
    Log("LocateCursor " + std::to_string(row->value()) + " " + std::to_string(column->value()));
    display_.LocateCursor(row, column);
  }
  void PrintText(const CountedString& text) override {
    Log("PrintText " + text);
    display_.PrintText(text);
  }
  void SetScreenMode(Int16 mode) override {
    Log("SetScreenMode " + std::to_string(mode.value()));
    display_.SetScreenMode(mode);
  }
  void FullSetPixel(Int16 x, Int16 y, Int16 colour) override {
    // Each pixel write is a step of its own: a check must come right before it.
    if (checks_since_call_ == 0) ++unchecked_calls_;
    checks_since_call_ = 0;
    ++pixels_;
    display_.SetPixel(x, y, colour);
  }
  CountedString ReadKey(Int16 count, Int16 file) override {
    Log("ReadKey " + std::to_string(count.value()) + " " + std::to_string(file.value()));
    if (keys_left_-- == 0) EndProgram();
    return " ";
  }
  // The log shows the checks of the main flow and the loader's steps; the renderer's and
  // the fill loop's many are only counted.
  void FullStatementCheck(CodeLocation where) override {
    if (on_full_check_) on_full_check_(where);
    ++checks_;
    ++checks_since_call_;
    last_check_ = where;
    const bool many = where.segment == 0x1200 || (where.segment == 0x1100 && where.offset == 0x58);
    if (!many) {
      char text[16];
      std::snprintf(text, sizeof text, "check %04X:%04X", where.segment, where.offset);
      log_.push_back(text);
    }
  }
  void OpenFile(const CountedString& name, Int16 number, Int16 record_length, Int16 mode) override {
    Log("OpenFile " + name + " " + std::to_string(number.value()) + " " +
        std::to_string(record_length.value()) + " " + std::to_string(mode.value()));
  }
  void ReadAt(Int16 number, int32_t position, CountedString& target, Int16 size) override {
    Log("ReadAt " + std::to_string(number.value()) + " " + std::to_string(position) + " " +
        std::to_string(target.size()) + " " + std::to_string(size.value()));
    for (size_t i = 0; i < target.size(); ++i) {
      const size_t offset = static_cast<size_t>(position - 1) + i;
      target[i] = offset < file_.size() ? file_[offset] : '\0';
    }
  }
  void CloseAllFiles(std::span<const Int16> numbers) override {
    Log("CloseAllFiles " + std::to_string(numbers.size()));
  }
  void ArmErrorTrap(Handler handler) override {
    Log("ArmErrorTrap");
    handler_ = std::move(handler);
  }
  [[noreturn]] void EndProgram() override {
    Log("EndProgram");
    throw FakeProgramEnd{};
  }
  void InputLine(const CountedString& prompt, std::span<const uint8_t> format,
                 CountedString& target) override {
    std::string bytes;
    for (const uint8_t byte : format) {
      bytes += ' ';  // appended apart: GCC 12 takes " " + string for an overlap (-Wrestrict)
      bytes += std::to_string(byte);
    }
    Log("InputLine " + prompt + "|" + bytes);
    target = answer_;
  }
  const FloatingPoint& Arithmetic() const override { return *arithmetic_; }

  // Runs a main flow as the run time would: a RunError goes to the armed handler.
  template <typename Flow>
  void RunWithTrap(Flow flow) {
    try {
      try {
        flow();
      } catch (const RunError& error) {
        trapped_ = error.id();
        ASSERT_TRUE(handler_) << "error " << error.id() << " with no handler armed";
        handler_();
      }
    } catch (const FakeProgramEnd&) {
    }
  }

  // The quiet paths as a run time has them, with pending_ as the keyboard hook's flag and
  // step_ as the error state's record: the whole check and SetPixel then come only for what
  // those cannot settle, and are counted only then.
  void UseQuietLanes() { SetQuietLanes({&step_, &pending_, &screen_}); }
  CodeLocation step_;
  std::atomic<uint8_t> pending_{0};
  std::function<void(CodeLocation)> on_full_check_;

  std::string file_;
  std::string answer_;
  int keys_left_ = 1000;
  std::vector<std::string> log_;
  int checks_ = 0;
  int pixels_ = 0;
  int unchecked_calls_ = 0;  // pixel writes with no statement check right before them
  uint16_t trapped_ = 0;
  CodeLocation last_check_;
  DisplayState screen_;

 private:
  void Log(std::string entry) {
    checks_since_call_ = 0;
    log_.push_back(std::move(entry));
  }

  DisplayServices display_{screen_};
  Handler handler_;
  int checks_since_call_ = 0;
  std::unique_ptr<FloatingPoint> arithmetic_ = MakeFloatingPoint(FloatingPointKind::kHardware);
};

}  // namespace kelto
