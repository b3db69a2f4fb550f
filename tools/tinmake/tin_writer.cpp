/*
 * Serialises a TinContent into the TIN byte layout. The layout is a header, then each animation
 * with its parts, frames and spot lists, then an image table with each picture's bytes inline,
 * then a closing marker. TinOutput appends 32-bit little-endian words and raw bytes to one growing
 * buffer, which WriteTinFile takes once at the end.
 */
#include "tinmake/tin_writer.h"

#include <cstring>

namespace vorlax {
namespace {

class TinOutput {
 public:
  // Least significant byte first: 0x01020304 is written as 04 03 02 01.
  void Int(int32_t value) {
    uint32_t word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(word >> shift));
  }
  // count is in 32-bit words, so Zeros(12) writes 48 bytes.
  void Zeros(int count) {
    for (int i = 0; i < count; ++i) Int(0);
  }
  void Marker() { Int(static_cast<int32_t>(kTinMarker)); }
  void Bytes(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

void WriteAnimation(TinOutput& out, const TinAnimation& animation) {
  out.Marker();
  out.Int(animation.id);
  out.Int(animation.origin_x);
  out.Int(animation.origin_y);
  // A 1 or 0 flag tells the reader whether name bytes, ending in a 0 byte, follow the reserved
  // words.
  out.Int(animation.name ? 1 : 0);
  out.Zeros(12);
  if (animation.name) {
    out.Bytes(reinterpret_cast<const uint8_t*>(animation.name->data()), animation.name->size());
    out.Bytes(reinterpret_cast<const uint8_t*>(""), 1);
  }
  out.Int(static_cast<int32_t>(animation.parts.size()));
  for (const TinPart& part : animation.parts) {
    out.Marker();
    out.Int(part.id);
    out.Int(part.offset_x);
    out.Int(part.offset_y);
    out.Zeros(13);
    out.Int(static_cast<int32_t>(part.frames.size()));
    for (const TinFrame& frame : part.frames) {
      out.Marker();
      out.Int(frame.id);
      out.Int(frame.origin_x);
      out.Int(frame.origin_y);
      out.Int(frame.image_index);
      out.Int(frame.left);
      out.Int(frame.top);
      out.Int(frame.right);
      out.Int(frame.bottom);
      out.Zeros(8);
    }
  }
  // Spot lists carry no markers.
  out.Int(static_cast<int32_t>(animation.spot_lists.size()));
  // Each list is written as its slot, its spot count, and four words per spot.
  for (const TinSpotList& list : animation.spot_lists) {
    out.Int(list.frame_index);
    out.Int(static_cast<int32_t>(list.spots.size()));
    for (const TinSpot& spot : list.spots) {
      out.Int(spot.left);
      out.Int(spot.top);
      out.Int(spot.right);
      out.Int(spot.bottom);
    }
  }
}

}  // namespace

std::vector<uint8_t> WriteTinFile(const TinContent& content) {
  TinOutput out;
  out.Marker();
  out.Int(kTinVersion);
  out.Zeros(15);
  out.Int(static_cast<int32_t>(content.file.animations.size()));
  for (const TinAnimation& animation : content.file.animations) WriteAnimation(out, animation);

  out.Marker();
  out.Int(static_cast<int32_t>(content.file.images.size()));
  for (size_t i = 0; i < content.file.images.size(); ++i) {
    const TinImage& image = content.file.images[i];
    static const std::vector<uint8_t> kNoPicture;
    // An image without a picture gets an empty one, so its length is 0 and no bytes follow.
    const std::vector<uint8_t>& picture = i < content.pictures.size() ? content.pictures[i] : kNoPicture;
    out.Marker();
    out.Int(image.id);
    // The length comes from the picture's bytes, not from TinImage, whose offset and length are
    // ignored here.
    out.Int(static_cast<int32_t>(picture.size()));
    out.Int(image.kind);
    out.Zeros(4);
    out.Int(image.jpeg_flags);
    out.Zeros(8);
    out.Bytes(picture.data(), picture.size());
  }
  out.Marker();  // the trailer
  return out.Take();
}

}  // namespace vorlax
