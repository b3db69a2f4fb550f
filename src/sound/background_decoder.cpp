#include "sound/background_decoder.h"

#include <algorithm>

namespace vorlax {
namespace {

// Frames decoded before the thread turns to the next sound: sounds that
// start together all get decoded, none waits for another to finish.
constexpr size_t kSliceFrames = 16384;

}  // namespace

BackgroundDecoder::~BackgroundDecoder() { Stop(); }

bool BackgroundDecoder::DecodeSome(Job& job, size_t frames) {
  PcmStream& stream = *job.stream;
  const size_t frame_bytes = stream.frame_bytes();
  const size_t until = std::min(stream.capacity_frames(), job.frames + frames);
  bool more = true;
  while (job.frames < until) {
    const size_t got = job.decoder.Read(stream.WriteAt(job.frames), (until - job.frames) * frame_bytes);
    if (got == 0) {
      more = false;
      break;
    }
    job.frames += got / frame_bytes;
  }
  stream.Publish(job.frames);
  if (job.frames >= stream.capacity_frames()) more = false;
  return more;
}

bool BackgroundDecoder::Decode(std::span<const uint8_t> bytes, Pcm& pcm, std::string* reason) {
  auto job = std::make_unique<Job>();
  // The decoder reads the job's own copy, which stays in place as the job moves.
  job->bytes.assign(bytes.begin(), bytes.end());
  if (!job->decoder.Open(job->bytes, reason)) return false;
  const OggDecoder& decoder = job->decoder;
  const auto whole_limit = static_cast<size_t>(decoder.rate() * kWholeDecodeSeconds);
  if (decoder.claimed_frames() <= whole_limit) return DecodeOgg(bytes, pcm, reason);

  job->stream = std::make_shared<PcmStream>(decoder.claimed_frames(), decoder.frame_bytes());
  const bool more = DecodeSome(*job, static_cast<size_t>(decoder.rate() * kFirstPartSeconds));
  pcm.bits = 16;
  pcm.channels = decoder.channels();
  pcm.rate = decoder.rate();
  pcm.bytes.clear();
  pcm.stream = job->stream;
  if (job->frames == 0) {
    job->stream->Finish();
    pcm.stream.reset();
    if (reason) *reason = "nothing decoded";
    return false;
  }
  if (!more) {
    job->stream->Finish();
    return true;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  jobs_.push_back(std::move(job));
  if (!thread_.joinable()) {
    stopping_ = false;
    thread_ = Thread([this] { Run(); });
  }
  work_.notify_one();
  return true;
}

void BackgroundDecoder::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (true) {
    work_.wait(hold, [&] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    std::unique_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Decoding happens without the lock: Decode may queue meanwhile.
    hold.unlock();
    const bool more = DecodeSome(*job, kSliceFrames);
    if (!more) job->stream->Finish();
    hold.lock();
    if (more) jobs_.push_back(std::move(job));
  }
}

void BackgroundDecoder::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
  // What was not decoded is not going to be: the sounds end where they are.
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto& job : jobs_) job->stream->Finish();
  jobs_.clear();
}

}  // namespace vorlax
