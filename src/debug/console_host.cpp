#include "debug/console_host.h"

#include "debug/debug_controller.h"
#include "messages/messages.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace vorlax {

namespace {

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

ConsoleStreams ConsoleStreams::Standard() {
  ConsoleStreams streams;
  streams.write = [](std::string_view text) { WriteStdout(text); };
  streams.flush = [] { FlushStdout(); };
  streams.read_line = [](std::string& line) { return ReadStdinLine(line); };
  streams.colour = StdoutIsTerminal();
  return streams;
}

ConsoleHost::ConsoleHost() : ConsoleHost(ConsoleStreams::Standard()) {}

ConsoleHost::ConsoleHost(ConsoleStreams streams) : streams_(std::move(streams)) {}

std::string ConsoleHost::Decorate(uint32_t colour, const std::string& text, bool use_colour) {
  // Black (the plain colour) would vanish on a dark terminal: leave it to
  // the terminal's own colour.
  if (!use_colour || colour == 0 || text.empty()) return text;
  unsigned red = colour & 0xFF;
  unsigned green = (colour >> 8) & 0xFF;
  unsigned blue = (colour >> 16) & 0xFF;
  bool line_end = text.back() == '\n';
  std::string body = line_end ? text.substr(0, text.size() - 1) : text;
  std::string out = "\x1b[38;2;" + std::to_string(red) + ";" + std::to_string(green) + ";" +
                    std::to_string(blue) + "m" + body + "\x1b[0m";
  if (line_end) out += '\n';
  return out;
}

void ConsoleHost::Print(uint32_t colour, const std::string& text) {
  std::lock_guard<std::mutex> lock(output_mutex_);
  if (streams_.write) streams_.write(Decorate(colour, text, streams_.colour));
  // Flushed at once so that the output is complete whenever the process
  // ends, and in order with anything written to standard error.
  if (streams_.flush) streams_.flush();
}

void ConsoleHost::Attach(DebugController* controller) { controller_ = controller; }

void ConsoleHost::Notify(int32_t) {}

void ConsoleHost::Position(int32_t, int32_t) {}

void ConsoleHost::Detach() { controller_ = nullptr; }

void ConsoleHost::Stopped() {}

void ConsoleHost::Resumed() {}

// The console has nowhere to show pages.
void ConsoleHost::RegisterPage(const std::string&, const char*, int, PageCallback) {}

void ConsoleHost::Frame() {}

void ConsoleHost::WaitForInput() {
  if (input_ended_) {
    // Only reached when the quit routine declined to end the process.
    SleepMilliseconds(10);
    return;
  }
  std::string line;
  if (!streams_.read_line || !streams_.read_line(line)) {
    input_ended_ = true;
    CallQuitRoutine(Messages::Instance().error_flag ? 1 : 0);
    return;
  }
  std::string word = TrimBlanks(line);
  if (controller_) controller_->CommandText(word);
}

}  // namespace vorlax
