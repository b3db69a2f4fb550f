// The display without a screen: a window that exists only as its settings.
// The engine keeps and dumps its frames itself, and no input ever arrives
// here (an input replay stands in for it).
#include "platform/display.h"

namespace vorlax::platform {
namespace {

class HeadlessDisplay final : public Display {
 public:
  const char* Name() const override { return "headless"; }
  ScreenSize WorkArea() const override { return {1920, 1080}; }
  ScreenSize FrameExtra() const override { return {0, 0}; }

  bool Open(const WindowSpec& spec) override {
    spec_ = spec;
    open_ = true;
    return true;
  }
  bool IsOpen() const override { return open_; }
  void Close() override {
    open_ = false;
    full_screen_ = false;
  }

  void SetTitle(const std::string& title) override { spec_.title = title; }
  ScreenPoint WindowPosition() const override { return open_ ? ScreenPoint{spec_.x, spec_.y} : ScreenPoint{}; }
  void SetCursor(CursorKind kind) override { cursor_ = kind; }
  bool SetFullScreen(bool on) override {
    if (!open_) return !on;
    full_screen_ = on;
    return true;
  }
  bool IsFullScreen() const override { return full_screen_; }

  void Present(const uint16_t*, int32_t) override {}
  void SetLoadIndicator(bool on) override { load_indicator_ = on; }

  void PollEvents(std::vector<InputEvent>&) override {}
  bool KeyHeld(int32_t) const override { return false; }
  bool ButtonHeld(int32_t) const override { return false; }

 private:
  WindowSpec spec_;
  bool open_ = false;
  bool full_screen_ = false;
  bool load_indicator_ = false;
  CursorKind cursor_ = CursorKind::kArrow;
};

}  // namespace

std::unique_ptr<Display> CreateHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

}  // namespace vorlax::platform
