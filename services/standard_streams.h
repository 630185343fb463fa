// Standard input and output as the run time uses them: the file name and the page keys read
// byte by byte when input is redirected, the printed texts and reports written when output is.
// The process's own are in host/posix/process_standard_streams.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelto {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // One byte of standard input; nothing at its end. Pending output is flushed first, so that
  // whoever feeds the input has seen the prompt; not before a read of a regular file, whose
  // bytes are there already and which never waits: the output then goes out in chunks and at
  // the end.
  virtual std::optional<uint8_t> ReadInputByte() = 0;
  virtual void WriteOutput(std::string_view bytes) = 0;
  virtual void FlushOutput() = 0;

  // Redirected means the stream carries data (a regular file, a pipe or FIFO, a socket);
  // a terminal, /dev/null, another character device or a closed stream is the console.
  virtual bool InputIsRedirected() const = 0;
  virtual bool OutputIsRedirected() const = 0;
};

// Standard streams held in memory, for tests.
class MemoryStandardStreams final : public StandardStreams {
 public:
  MemoryStandardStreams(std::string input, bool input_redirected, bool output_redirected)
      : input_(std::move(input)),
        input_redirected_(input_redirected),
        output_redirected_(output_redirected) {}

  std::optional<uint8_t> ReadInputByte() override {
    if (next_ >= input_.size()) return std::nullopt;
    return static_cast<uint8_t>(input_[next_++]);
  }
  void WriteOutput(std::string_view bytes) override { output_.append(bytes); }
  void FlushOutput() override {}
  bool InputIsRedirected() const override { return input_redirected_; }
  bool OutputIsRedirected() const override { return output_redirected_; }

  const std::string& output() const { return output_; }

 private:
  std::string input_;
  size_t next_ = 0;
  bool input_redirected_;
  bool output_redirected_;
  std::string output_;
};

}  // namespace kelto
