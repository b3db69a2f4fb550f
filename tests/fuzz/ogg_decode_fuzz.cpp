// fuzz-links: vorlax_sound ogg
// Ogg Vorbis bytes to samples: decoding must end (damaged, truncated and
// chained streams included) and fail cleanly or give 16-bit samples in the
// first stream's format. Page checksums are made right before decoding, or
// nearly every change would only test the checksum.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/ogg_decode.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void FixChecksums(std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (bytes.size() - at >= 27) {
    if (bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' || bytes[at + 3] != 'S') return;
    size_t segments = bytes[at + 26];
    if (bytes.size() - at - 27 < segments) return;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
    size_t header = 27 + segments;
    if (bytes.size() - at - header < body) return;
    ogg_page page{&bytes[at], static_cast<long>(header), &bytes[at + header], static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    at += header + body;
  }
}

}  // namespace

// libvorbisfile 1.3.7 loses a few bytes of its own when it refuses to open
// some malformed streams; nothing of ours can free them. A leak of ours
// (a decoder not cleared) is still caught by the sanitizer build's tests,
// which open and clear real streams.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  FixChecksums(bytes);
  vorlax::Pcm pcm;
  if (!vorlax::DecodeOgg(bytes, pcm)) return 0;
  Check(pcm.bits == 16);
  Check(vorlax::IsPlayable(pcm));
  Check(pcm.bytes.size() <= vorlax::kMaxOggDecodedBytes);
  Check(pcm.bytes.size() % pcm.FrameBytes() == 0);
  return 0;
}
