// Audio without a sound card: the engine asks for output up to a frame
// count that follows its clock, so sounds progress and end exactly as they
// would on a device. With a dump file the output is written as a WAV file
// whose header is filled in when the output closes.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/audio_device.h"
#include "platform/file_io.h"

namespace vorlax::platform {
namespace {

constexpr size_t kHeaderBytes = 44;
constexpr size_t kFrameBytes = 4;
// Frames pulled at a time: a long gap between steps is produced in pieces.
constexpr size_t kPieceFrames = 4096;

void Put16(uint8_t*& at, uint32_t value) {
  *at++ = static_cast<uint8_t>(value);
  *at++ = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t*& at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at, value >> 16);
}

// The 44-byte header of a 16-bit stereo PCM WAV file with `frames` frames.
std::array<uint8_t, kHeaderBytes> WavHeader(uint64_t frames) {
  // A file past 4 GiB keeps the largest sizes the fields hold.
  const uint64_t data = std::min<uint64_t>(frames * kFrameBytes, 0xFFFFFFFFull - 36);
  std::array<uint8_t, kHeaderBytes> header{};
  uint8_t* at = header.data();
  for (char c : {'R', 'I', 'F', 'F'}) *at++ = static_cast<uint8_t>(c);
  Put32(at, static_cast<uint32_t>(36 + data));
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) *at++ = static_cast<uint8_t>(c);
  Put32(at, 16);
  Put16(at, 1);  // PCM
  Put16(at, 2);  // stereo
  Put32(at, kAudioRate);
  Put32(at, kAudioRate * kFrameBytes);
  Put16(at, kFrameBytes);
  Put16(at, 16);
  for (char c : {'d', 'a', 't', 'a'}) *at++ = static_cast<uint8_t>(c);
  Put32(at, static_cast<uint32_t>(data));
  return header;
}

class HeadlessAudio final : public AudioDevice {
 public:
  explicit HeadlessAudio(std::string dump_path) : dump_path_(std::move(dump_path)) {}
  ~HeadlessAudio() override { Close(); }

  const char* Name() const override { return "headless"; }
  bool RealTime() const override { return false; }

  bool Open(AudioPull pull) override {
    Close();
    if (!dump_path_.empty()) {
      if (!file_.Open(dump_path_, 2)) return false;
      const auto header = WavHeader(0);
      if (file_.Write(header.data(), kHeaderBytes) != static_cast<int64_t>(kHeaderBytes)) {
        file_.Close();
        return false;
      }
    }
    pull_ = std::move(pull);
    produced_ = committed_ = 0;
    open_ = true;
    return true;
  }

  void Close() override {
    if (!open_) return;
    open_ = false;
    pull_ = nullptr;
    if (!file_.IsOpen()) return;
    // Frames of a step that did not complete are cut off.
    const uint64_t kept = committed_;
    file_.Truncate(static_cast<int64_t>(kHeaderBytes + kept * kFrameBytes));
    const auto header = WavHeader(kept);
    if (file_.Seek(0, SeekOrigin::kStart) == 0) file_.Write(header.data(), kHeaderBytes);
    file_.Close();
  }

  void ProduceUntil(uint64_t frame) override {
    if (!open_) return;
    while (produced_ < frame) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(frame - produced_, kPieceFrames));
      buffer_.resize(piece * 2);
      pull_(buffer_.data(), piece);
      if (file_.IsOpen()) WriteFrames(piece);
      produced_ += piece;
    }
  }

  void Commit() override { committed_ = produced_; }

 private:
  void WriteFrames(size_t frames) {
    // Little-endian on disk whatever the machine.
    bytes_.resize(frames * kFrameBytes);
    uint8_t* at = bytes_.data();
    for (size_t i = 0; i < frames * 2; ++i) Put16(at, static_cast<uint16_t>(buffer_[i]));
    file_.Write(bytes_.data(), static_cast<int64_t>(bytes_.size()));
  }

  std::string dump_path_;
  FileHandle file_;
  AudioPull pull_;
  bool open_ = false;
  uint64_t produced_ = 0;
  uint64_t committed_ = 0;
  std::vector<int16_t> buffer_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateHeadlessAudio(const std::string& dump_path) {
  return std::make_unique<HeadlessAudio>(dump_path);
}

}  // namespace vorlax::platform
