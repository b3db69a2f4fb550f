// Ogg Vorbis streams made with libvorbisenc for the tests and benchmarks
// that need more than the small fixtures: longer sounds of a synthetic
// signal, and streams taken apart into pages to damage them.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorlax::testing {

// `frames` frames of a tone with noise over it (so that the encoder has
// real work), amplitude about 0.5.
inline float SyntheticSample(long frame, int channel, long rate) {
  uint32_t noise = static_cast<uint32_t>(frame) * 2654435761u + static_cast<uint32_t>(channel) * 40503u;
  noise ^= noise >> 13;
  float hiss = static_cast<float>(noise % 2001) / 1000.0f - 1.0f;
  double phase = 2.0 * 3.14159265358979 * (220.0 + 110.0 * channel) * static_cast<double>(frame) / rate;
  return static_cast<float>(0.4 * std::sin(phase)) + 0.1f * hiss;
}

inline std::vector<uint8_t> EncodeOgg(int channels, long rate, long frames, float quality = 0.2f, int serial = 7) {
  std::vector<uint8_t> out;
  auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append(page);

  const long kChunk = 1024;
  long done = 0;
  bool end = false;
  while (!end) {
    long count = std::min(kChunk, frames - done);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (int c = 0; c < channels; ++c) {
        for (long i = 0; i < count; ++i) buffer[c][i] = SyntheticSample(done + i, c, rate);
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          append(page);
          if (ogg_page_eos(&page)) end = true;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Where each page of a stream starts ("OggS" at a byte found by walking the
// page lengths).
inline std::vector<size_t> PageStarts(const std::vector<uint8_t>& bytes) {
  std::vector<size_t> starts;
  size_t at = 0;
  while (at + 27 <= bytes.size() && std::memcmp(&bytes[at], "OggS", 4) == 0) {
    size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
    starts.push_back(at);
    at += 27 + segments + body;
  }
  return starts;
}

// A page holding only the middle of a packet (255 bytes, no packet ends on
// it), with the checksum made right. Pages like this whose sequence numbers
// jump make the decoder report a hole each and decode nothing.
inline std::vector<uint8_t> FragmentPage(uint32_t serial, uint32_t sequence) {
  std::vector<uint8_t> header = {'O', 'g', 'g', 'S', 0, 0x01};
  for (int i = 0; i < 8; ++i) header.push_back(0xFF);  // no granule position
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(serial >> (8 * i)));
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(sequence >> (8 * i)));
  header.insert(header.end(), {0, 0, 0, 0, 1, 255});
  std::vector<uint8_t> body(255, 0x5A);
  ogg_page page{header.data(), static_cast<long>(header.size()), body.data(), static_cast<long>(body.size())};
  ogg_page_checksum_set(&page);
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

}  // namespace vorlax::testing
