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

struct OggDecoder::State {
  OggMemoryCursor cursor;
  OggVorbis_File file{};
  bool open = false;
  int holes = 0;
  ~State() {
    if (open) ov_clear(&file);
  }
};

OggDecoder::OggDecoder() = default;
OggDecoder::~OggDecoder() = default;

bool OggDecoder::Open(std::span<const uint8_t> bytes, std::string* reason) {
  // On the heap: libvorbis keeps pointers into the file structure.
  state_ = std::make_unique<State>();
  ended_ = true;
  state_->cursor = OggMemoryCursor{bytes.data(), bytes.size(), 0};
  ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
  OggVorbis_File& file = state_->file;
  if (ov_open_callbacks(&state_->cursor, &file, nullptr, 0, callbacks) != 0) return Fail(reason, "not an Ogg Vorbis stream");
  state_->open = true;
  // libvorbisfile leaves a chained stream whose first link has its audio in
  // one page at the start of the second link: go back to the first.
  if (ov_streams(&file) > 1 && ov_raw_seek(&file, 0) != 0) return Fail(reason, "cannot rewind the chain");

  const vorbis_info* info = ov_info(&file, -1);
  if (!info) return Fail(reason, "no stream information");
  if (info->channels != 1 && info->channels != 2) return Fail(reason, "not mono or stereo");
  if (info->rate < static_cast<long>(kMinSoundRate) || info->rate > static_cast<long>(kMaxSoundRate))
    return Fail(reason, "a sample rate no buffer takes");
  channels_ = info->channels;
  rate_ = static_cast<uint32_t>(info->rate);

  const ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total <= 0) return Fail(reason, "no samples");
  if (static_cast<uint64_t>(total) > kMaxOggDecodedBytes / frame_bytes()) return Fail(reason, "too long");
  claimed_frames_ = static_cast<size_t>(total);
  ended_ = false;
  return true;
}

size_t OggDecoder::Read(uint8_t* out, size_t room) {
  constexpr size_t kReadBytes = 4096;
  const size_t frame_bytes = this->frame_bytes();
  if (ended_ || room < frame_bytes) return 0;
  OggVorbis_File& file = state_->file;
  const long rate = static_cast<long>(rate_);
  while (true) {
    // A chained stream in another format ends the sound.
    if (!SameFormat(ov_info(&file, -1), channels_, rate)) break;
    int link = 0;
    const size_t wanted = std::min(room, kReadBytes);
    long got = ov_read(&file, reinterpret_cast<char*>(out), static_cast<int>(wanted), 0, 2, 1, &link);
    if (got == OV_HOLE) {
      if (++state_->holes > kMaxOggHoleRetries) break;
      continue;
    }
    // Any other failure is not retried: after a link whose decoder could not
    // be set up, libvorbis would set it up again from books it left empty.
    if (got <= 0) break;
    // The read may have crossed into the next link: its samples are not ours.
    if (!SameFormat(ov_info(&file, link), channels_, rate)) break;
    state_->holes = 0;
    const size_t whole = static_cast<size_t>(got) / frame_bytes * frame_bytes;
    if (whole == 0) break;
    return whole;
  }
  ended_ = true;
  return 0;
}

bool DecodeOgg(std::span<const uint8_t> bytes, Pcm& pcm, std::string* reason) {
  OggDecoder decoder;
  if (!decoder.Open(bytes, reason)) return false;
  const size_t frame_bytes = decoder.frame_bytes();
  const size_t capacity = decoder.claimed_frames() * frame_bytes;
  // Reserved, not filled: a stream that claims more than it holds costs no
  // more memory than it decodes. Each read goes straight into the samples.
  std::vector<uint8_t>& samples = pcm.bytes;
  samples.clear();
  samples.reserve(capacity);
  size_t filled = 0;
  while (capacity - filled >= frame_bytes) {
    samples.resize(std::min(capacity, filled + 4096));
    const size_t got = decoder.Read(samples.data() + filled, samples.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  samples.resize(filled);

  pcm.bits = 16;
  pcm.channels = decoder.channels();
  pcm.rate = decoder.rate();
  pcm.stream.reset();
  if (filled == 0) return Fail(reason, "nothing decoded");
  return true;
}

}  // namespace vorlax
