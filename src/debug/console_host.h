// The console front-end of debug mode 2 (-dc): every text the controller
// prints goes to standard output exactly as formatted, and while the engine is
// stopped the command words are read from standard input, one a line.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "debug/debug_host.h"

namespace vorlax {

// Where the console front-end writes and reads; tests give their own.
struct ConsoleStreams {
  std::function<void(std::string_view)> write;
  std::function<void()> flush;
  // One line without its end; false at end of input.
  std::function<bool(std::string&)> read_line;
  // Colour with ANSI escapes (only when the output is a terminal).
  bool colour = false;

  // The process's standard output and input.
  static ConsoleStreams Standard();
};

class ConsoleHost : public DebugHost {
 public:
  ConsoleHost();
  explicit ConsoleHost(ConsoleStreams streams);

  void Print(uint32_t colour, const std::string& text) override;
  void Attach(DebugController* controller) override;
  void Notify(int32_t value) override;
  void Position(int32_t class_handle, int32_t line) override;
  void Detach() override;
  void Stopped() override;
  void Resumed() override;
  void RegisterPage(const std::string& name, const char* title, int flag,
                    PageCallback callback) override;
  void Frame() override;
  // Reads one command word and hands it to the controller; at end of input
  // the program quits (exit code 1 after a fatal error, else 0).
  void WaitForInput() override;

  // The text written for a print: unchanged, or wrapped in ANSI colour
  // escapes (the reset comes before a final line feed).
  static std::string Decorate(uint32_t colour, const std::string& text, bool use_colour);

 private:
  ConsoleStreams streams_;
  // Preload threads print too.
  std::mutex output_mutex_;
  DebugController* controller_ = nullptr;
  bool input_ended_ = false;
};

}  // namespace vorlax
