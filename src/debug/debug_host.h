// The debugger front-end as the engine sees it. A front-end library (or the
// console front-end of -dc) implements these operations; the engine passes
// text that is already formatted, never a format of its own or a script's.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorlax {

class DebugController;
// The front-end's page writer, handed to page callbacks.
class PageWriter;

// Writes a page; the first argument selects what (-1 link lines, -2 command lines).
using PageCallback = std::function<void(PageWriter& writer, const std::vector<int32_t>& arguments)>;

class DebugHost {
 public:
  virtual ~DebugHost() = default;

  // One text line in a colour (0x00BBGGRR). May be called from any thread.
  virtual void Print(uint32_t colour, const std::string& text) = 0;
  // The host may call the controller from now on.
  virtual void Attach(DebugController* controller) = 0;
  // 2000001 (the first class handle), once after boot.
  virtual void Notify(int32_t value) = 0;
  // The current script position; (-1, -1) after the run and frame commands.
  virtual void Position(int32_t class_handle, int32_t line) = 0;
  // The host stops using the controller.
  virtual void Detach() = 0;
  virtual void Stopped() = 0;
  virtual void Resumed() = 0;
  // title may be null (no title).
  virtual void RegisterPage(const std::string& name, const char* title, int flag,
                            PageCallback callback) = 0;
  // Once per frame step.
  virtual void Frame() = 0;

  // One turn of the stopped state: wait for the user (a command may arrive
  // through the controller meanwhile). Must block or sleep rather than return
  // at once, so that the stop loop does not spin.
  virtual void WaitForInput();
};

}  // namespace vorlax
