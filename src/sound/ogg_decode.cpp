#include "sound/ogg_decode.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vorlax {
namespace {

size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
  return static_cast<OggMemoryCursor*>(source)->Read(out, size, count);
}
int SeekCallback(void* source, ogg_int64_t offset, int origin) {
  return static_cast<OggMemoryCursor*>(source)->Seek(offset, origin);
}
int CloseCallback(void*) { return 0; }
long TellCallback(void* source) { return static_cast<OggMemoryCursor*>(source)->Tell(); }

bool Fail(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return false;
}

// Clears the decoder on every way out.
struct OpenFile {
  OggVorbis_File file{};
  bool open = false;
  ~OpenFile() {
    if (open) ov_clear(&file);
  }
};

bool SameFormat(const vorbis_info* info, int channels, long rate) {
  return info && info->channels == channels && info->rate == rate;
}

}  // namespace

size_t OggMemoryCursor::Read(void* out, size_t size_of_item, size_t count) {
  if (position >= size || size_of_item == 0) return 0;
  size_t left = size - position;
  // size × count may not fit: compare by division instead.
  size_t wanted = count > left / size_of_item ? left : size_of_item * count;
  std::memcpy(out, data + position, wanted);
  position += wanted;
  return wanted;
}

int OggMemoryCursor::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(position); break;
    case SEEK_END: base = static_cast<int64_t>(size); break;
    default: return -1;
  }
  // The base lies in 0..size, the offset anywhere: compared before adding,
  // so that nothing overflows.
  if (offset < -base || offset > static_cast<int64_t>(size) - base) return -1;
  position = static_cast<size_t>(base + offset);
  return 0;
}

bool DecodeOgg(std::span<const uint8_t> bytes, Pcm& pcm, std::string* reason) {
  OggMemoryCursor cursor{bytes.data(), bytes.size(), 0};
  ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
  OpenFile vorbis;
  if (ov_open_callbacks(&cursor, &vorbis.file, nullptr, 0, callbacks) != 0) return Fail(reason, "not an Ogg Vorbis stream");
  vorbis.open = true;
  // libvorbisfile leaves a chained stream whose first link has its audio in
  // one page at the start of the second link: go back to the first.
  if (ov_streams(&vorbis.file) > 1 && ov_raw_seek(&vorbis.file, 0) != 0) return Fail(reason, "cannot rewind the chain");

  const vorbis_info* info = ov_info(&vorbis.file, -1);
  if (!info) return Fail(reason, "no stream information");
  const int channels = info->channels;
  const long rate = info->rate;
  if (channels != 1 && channels != 2) return Fail(reason, "not mono or stereo");
  if (rate < static_cast<long>(kMinSoundRate) || rate > static_cast<long>(kMaxSoundRate))
    return Fail(reason, "a sample rate no buffer takes");

  const ogg_int64_t total = ov_pcm_total(&vorbis.file, -1);
  if (total <= 0) return Fail(reason, "no samples");
  const size_t frame_bytes = static_cast<size_t>(channels) * 2;
  if (static_cast<uint64_t>(total) > kMaxOggDecodedBytes / frame_bytes) return Fail(reason, "too long");
  const size_t capacity = static_cast<size_t>(total) * frame_bytes;
  // Reserved, not filled: a stream that claims more than it holds costs no
  // more memory than it decodes. Each read goes straight into the samples.
  std::vector<uint8_t>& samples = pcm.bytes;
  samples.clear();
  samples.reserve(capacity);
  constexpr size_t kReadBytes = 4096;

  size_t filled = 0;
  int holes = 0;
  while (capacity - filled >= frame_bytes) {
    // A chained stream in another format ends the sound.
    if (!SameFormat(ov_info(&vorbis.file, -1), channels, rate)) break;
    int link = 0;
    const size_t wanted = std::min(capacity - filled, kReadBytes);
    samples.resize(filled + wanted);
    long got = ov_read(&vorbis.file, reinterpret_cast<char*>(samples.data() + filled), static_cast<int>(wanted), 0, 2,
                       1, &link);
    if (got == OV_HOLE) {
      if (++holes > kMaxOggHoleRetries) break;
      continue;
    }
    // Any other failure is not retried: after a link whose decoder could not
    // be set up, libvorbis would set it up again from books it left empty.
    if (got < 0) break;
    if (got == 0) break;
    // The read may have crossed into the next link: its samples are not ours.
    if (!SameFormat(ov_info(&vorbis.file, link), channels, rate)) break;
    holes = 0;
    filled += static_cast<size_t>(got) / frame_bytes * frame_bytes;
  }
  samples.resize(filled);

  pcm.bits = 16;
  pcm.channels = channels;
  pcm.rate = static_cast<uint32_t>(rate);
  if (filled == 0) return Fail(reason, "nothing decoded");
  return true;
}

}  // namespace vorlax
