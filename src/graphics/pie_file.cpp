/*
 * Parses a PIE map held in memory into a PieFile or a refusal message. PieReader reads
 * little-endian words and NUL-terminated texts and keeps only the first failure, with its byte
 * offset. After a failure every read returns false without moving, so ParsePieFile can run its
 * steps one after another and check once at the end. The file is read in this order: a 17-word
 * header, then the layers, a marker, and then the objects. Each count is checked against the bytes
 * left, using the smallest size an item can take, so an oversized count is refused before any
 * vector grows.
 */
#include "graphics/pie_file.h"

#include <cstring>
#include <limits>

#include "text/format.h"

namespace vorlax {
namespace {

// Fixed sizes of the records, in bytes.
constexpr size_t kLayerHeaderBytes = 18 * 4;
// An object header is 17 words: its marker, ten read fields and six skipped words. A layer header
// is 18: its marker, four sizes, the attribute flag, eleven skipped words and the closing marker.
constexpr size_t kObjectHeaderBytes = 17 * 4;
// The least a layer takes: its header and the marker after its cells.
constexpr size_t kSmallestLayer = kLayerHeaderBytes + 4;
// The least an object takes: its header and an empty class name.
constexpr size_t kSmallestObject = kObjectHeaderBytes + 1;

// A little-endian reader over the file that keeps the first failure with the
// offset of the field it concerns.
class PieReader {
 public:
  explicit PieReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The failed state is simply a stored error text; error_ is set nowhere except FailAt.
  bool failed() const { return !error_.empty(); }
  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  const std::string& error() const { return error_; }

  // Later faults are dropped, so the message names the first one. It returns false so that callers
  // can write `return FailAt(...)`.
  bool FailAt(size_t offset, const std::string& reason) {
    if (!failed()) error_ = FormatText("%s at byte %zu", reason.c_str(), offset);
    return false;
  }
  // A fault in the field just read.
  bool Fail(const std::string& reason) { return FailAt(field_, reason); }

  // field_ is set before the length check, so a short read reports where the field began. For
  // example, with 3 bytes left at offset 100, the message ends "at byte 100".
  bool Int(const char* what, int32_t& value) {
    if (failed()) return false;
    field_ = position_;
    if (remaining() < 4) return FailAt(position_, std::string("the file ends inside ") + what);
    uint32_t word = 0;
    std::memcpy(&word, bytes_.data() + position_, 4);
    value = static_cast<int32_t>(word);  // the file and every target are little-endian
    position_ += 4;
    return true;
  }
  // The word is compared as unsigned, because kPieMarker is a uint32_t.
  bool Marker(const char* where) {
    int32_t marker = 0;
    if (!Int((std::string("the marker ") + where).c_str(), marker)) return false;
    if (static_cast<uint32_t>(marker) != kPieMarker) return Fail(std::string("no marker ") + where);
    return true;
  }
  bool Skip(const char* what, int count) {
    for (int i = 0; i < count; ++i) {
      int32_t ignored = 0;
      if (!Int(what, ignored)) return false;
    }
    return true;
  }
  // A count of items, each taking at least `item_bytes` of what remains.
  bool Count(const char* what, int32_t& count, size_t item_bytes) {
    if (!Int(what, count)) return false;
    if (count < 0) return Fail(FormatText("a negative %s (%d)", what, count));
    if (static_cast<size_t>(count) > remaining() / item_bytes)
      return Fail(FormatText("%s %d, more than the %zu bytes left can hold", what, count, remaining()));
    return true;
  }
  // A NUL-terminated text of at most kPieLongestText characters.
  bool Text(const char* what, std::string& text) {
    if (failed()) return false;
    field_ = position_;
    const uint8_t* start = bytes_.data() + position_;
    size_t window = std::min(remaining(), kPieLongestText + 1);
    const void* end = std::memchr(start, 0, window);
    if (!end) {
      if (remaining() > kPieLongestText)
        return Fail(FormatText("%s longer than %zu characters", what, kPieLongestText));
      return Fail(FormatText("%s without its NUL (the file ends)", what));
    }
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - start);
    text.assign(reinterpret_cast<const char*>(start), length);
    position_ += length + 1;
    return true;
  }
  // `count` words copied straight into `values` (the caller checked that
  // they are there).
  void Words(size_t count, std::vector<int32_t>& values) {
    values.resize(count);
    if (count != 0) std::memcpy(values.data(), bytes_.data() + position_, count * 4);
    position_ += count * 4;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  size_t field_ = 0;  // where the last field read starts
  std::string error_;
};

// label owns the text that `what` points to, so it must outlive every use of `what`. Columns and
// rows may be 0, which gives a layer with no cells. Tile sizes must be at least 1.
bool ReadLayer(PieReader& in, int number, PieLayer& layer) {
  std::string label = FormatText("layer %d", number);
  const char* what = label.c_str();
  if (!in.Marker(FormatText("at the start of %s", what).c_str())) return false;
  int32_t attribute = 0;
  struct Size {
    const char* name;
    int32_t* value;
    int32_t least;
  };
  Size sizes[] = {{"columns", &layer.columns, 0},
                  {"rows", &layer.rows, 0},
                  {"tile width", &layer.tile_width, 1},
                  {"tile height", &layer.tile_height, 1}};
  for (const Size& size : sizes) {
    if (!in.Int(FormatText("the %s of %s", size.name, what).c_str(), *size.value)) return false;
    if (*size.value < size.least)
      return in.Fail(FormatText("%s: %s %d (at least %d)", what, size.name, *size.value, size.least));
  }
  // The engine measures the map in 32-bit pixels.
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  // For example, 65536 columns of 32768-pixel tiles make 2^31 pixels, one more than INT32_MAX, so
  // the layer is refused.
  if (int64_t{layer.columns} * layer.tile_width > kLargest || int64_t{layer.rows} * layer.tile_height > kLargest)
    return in.Fail(FormatText("%s: %d x %d tiles of %d x %d pixels do not fit in 32-bit pixel sizes", what,
                              layer.columns, layer.rows, layer.tile_width, layer.tile_height));
  std::string header = FormatText("the header of %s", what);
  if (!in.Int(header.c_str(), attribute) || !in.Skip(header.c_str(), 11)) return false;
  layer.is_attribute_layer = attribute != 0;
  if (!in.Marker(FormatText("at the end of the header of %s", what).c_str())) return false;
  // Both factors are below 2^31, so the product fits in 64 bits.
  uint64_t cells = static_cast<uint64_t>(layer.columns) * static_cast<uint64_t>(layer.rows);
  // The cell words have no field of their own, so the fault is reported at the current position.
  if (cells > in.remaining() / 4)
    return in.FailAt(in.position(), FormatText("%s: %d x %d cells, more than the %zu bytes left hold", what,
                                               layer.columns, layer.rows, in.remaining()));
  in.Words(static_cast<size_t>(cells), layer.cells);
  return in.Marker(FormatText("after the cells of %s", what).c_str());
}

// reserved is read and dropped. A non-zero has_extra means a second text follows the class name.
bool ReadObject(PieReader& in, int number, PieObject& object) {
  std::string label = FormatText("object %d", number);
  const char* what = label.c_str();
  if (!in.Marker(FormatText("at the start of %s", what).c_str())) return false;
  int32_t reserved = 0, has_extra = 0;
  int32_t* fields[] = {&object.asset,     &object.animation, &object.x,         &object.y,  &object.layer,
                       &object.unused[0], &object.unused[1], &object.unused[2], &reserved, &has_extra};
  std::string header = FormatText("the header of %s", what);
  for (int32_t* field : fields)
    if (!in.Int(header.c_str(), *field)) return false;
  if (!in.Skip(header.c_str(), 6)) return false;
  if (!in.Text(FormatText("the class name of %s", what).c_str(), object.class_name)) return false;
  if (has_extra != 0) {
    std::string extra;
    if (!in.Text(FormatText("the extra text of %s", what).c_str(), extra)) return false;
    object.extra = std::move(extra);
  }
  return true;
}

}  // namespace

// A layer or object is kept only when it was read in full. Any failure throws away the partial
// file and returns only the error text.
PieParse ParsePieFile(std::span<const uint8_t> bytes) {
  PieReader in(bytes);
  PieFile file;
  int32_t version = 0, layer_count = 0, object_count = 0;
  // Because of the short-circuit, the version is checked only when the marker and the version word
  // were both read.
  if (in.Marker("at the start of the file") && in.Int("the header", version) && version != kPieVersion)
    in.Fail(FormatText("version %d (only %d is read)", version, kPieVersion));
  // The counts are checked against what follows the 17-integer header.
  in.Count("layer count", layer_count, kSmallestLayer);
  in.Count("object count", object_count, kSmallestObject);
  // These 13 words fill the 17-word header after the marker, the version and the two counts.
  in.Skip("the header", 13);
  for (int32_t i = 0; i < layer_count && !in.failed(); ++i) {
    PieLayer layer;
    if (ReadLayer(in, i + 1, layer)) file.layers.push_back(std::move(layer));
  }
  in.Marker("after the layers");
  for (int32_t i = 0; i < object_count && !in.failed(); ++i) {
    PieObject object;
    if (ReadObject(in, i + 1, object)) file.objects.push_back(std::move(object));
  }
  // Bytes after the last object are never looked at.
  if (in.failed()) return PieParse{std::nullopt, in.error()};
  return PieParse{std::move(file), ""};
}

}  // namespace vorlax
