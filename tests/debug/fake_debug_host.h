// A front-end that records what the engine tells it and answers the stop
// loop with scripted command words.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "debug/debug_controller.h"
#include "debug/debug_host.h"
#include "messages/messages.h"

namespace vorlax::testing {

// Thrown by the test quit routine so that a quit leaves the code under test
// without ending the test program.
struct QuitCalled {
  int code;
};

// Thrown when the stop loop asks for input that the test did not script.
struct OutOfInput {};

struct PrintedLine {
  uint32_t colour;
  std::string text;
  bool operator==(const PrintedLine&) const = default;
};

class FakeDebugHost : public DebugHost {
 public:
  void Print(uint32_t colour, const std::string& text) override { printed.push_back({colour, text}); }
  void Attach(DebugController* controller) override {
    attached = controller;
    calls.push_back("attach");
  }
  void Notify(int32_t value) override { calls.push_back("notify " + std::to_string(value)); }
  void Position(int32_t class_handle, int32_t line) override {
    calls.push_back("position " + std::to_string(class_handle) + " " + std::to_string(line));
  }
  void Detach() override {
    attached = nullptr;
    calls.push_back("detach");
  }
  void Stopped() override { calls.push_back("stopped"); }
  void Resumed() override { calls.push_back("resumed"); }
  void RegisterPage(const std::string& name, const char* title, int flag, PageCallback) override {
    calls.push_back("page " + name + " " + (title ? title : "(none)") + " " + std::to_string(flag));
  }
  void Frame() override { calls.push_back("frame"); }
  void WaitForInput() override {
    if (attached) flags_at_wait.push_back(attached->flags());
    if (input.empty()) throw OutOfInput{};
    std::string word = input.front();
    input.pop_front();
    if (attached) attached->CommandText(word);
  }

  DebugController* attached = nullptr;
  std::vector<PrintedLine> printed;
  std::vector<std::string> calls;
  std::deque<std::string> input;
  // The controller's flags each time the stop loop waited.
  std::vector<uint32_t> flags_at_wait;
};

// Fresh process-wide message state whose quit routine throws QuitCalled.
inline void InstallThrowingQuitRoutine() {
  Messages& messages = Messages::Instance();
  messages.Reset();
  messages.quit_routine = [](int code, const std::string&) { throw QuitCalled{code}; };
  messages.exit_process = [](int code) { throw QuitCalled{code}; };
}

}  // namespace vorlax::testing
