/*
 * Reads a line-oriented tile-map description into a PieFile and prints a PieFile back in the same
 * grammar. The parser goes line by line, splits each line into tokens and dispatches on the first
 * word. A layer line opens a layer that must then receive exactly its row count of row lines
 * before any other statement. Object lines add objects from keyword-value pairs. The first error
 * stops parsing and becomes the only message, prefixed with the name and line. The printer writes
 * every layer, row and object explicitly, leaving out only empty class names, absent extra texts
 * and all-zero unused fields.
 */
#include "piemake/pie_description.h"

#include <cstdarg>
#include <limits>
#include <vector>

#include "text/format.h"
#include "tool_files/description_text.h"

namespace vorlax {
namespace {

using Token = DescriptionToken;

// One parser serves one parse. It holds the first error, the current line number, the row count of
// the newest layer and the file built so far.
class PieDescriptionParser {
 public:
  explicit PieDescriptionParser(const std::string& name) : name_(name) {}

  // Lines are counted from 1, blank ones included, and a trailing carriage return is dropped.
  // Lines that split into no tokens are skipped. The final FinishLayer catches a last layer that
  // is short of rows: "layer 2 1 tile 8 8" with no row line fails with "layer 1 has 0 of its 1
  // rows".
  PieDescriptionParse Parse(std::string_view text) {
    // Editors that save UTF-8 may start the file with a byte-order mark.
    size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::vector<Token> tokens;
    while (start < text.size() && error_.empty()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_;
      tokens.clear();
      if (Split(line, tokens) && !tokens.empty()) Line(tokens);
      // When the last line has no newline, end equals the text size, so start moves past it and
      // the loop ends.
      start = end + 1;
    }
    if (error_.empty()) FinishLayer();
    if (!error_.empty()) return PieDescriptionParse{std::nullopt, error_};
    return PieDescriptionParse{std::move(file_), ""};
  }

 private:
  // Keeps only the first message, so a later failure cannot hide the cause. It always returns
  // false, which lets callers write "return Fail(...)" or "ok || Fail(...)".
  bool Fail(const char* format, ...) VORLAX_PRINTF(2, 3) {
    if (!error_.empty()) return false;
    va_list args;
    va_start(args, format);
    std::string message = FormatTextV(format, args, 4095);
    va_end(args);
    error_ = FormatText("%s:%d: %s", name_.c_str(), line_, message.c_str());
    return false;
  }

  bool Split(std::string_view line, std::vector<Token>& tokens) {
    std::string error;
    return SplitDescriptionLine(line, tokens, error) || Fail("%s", error.c_str());
  }

  // A missing token is reported by name, for example "tile height is missing". A malformed number
  // reports the parser's own message.
  bool Number(const std::vector<Token>& tokens, size_t index, const char* what, int32_t& value) {
    if (index >= tokens.size()) return Fail("%s is missing", what);
    std::string error;
    return ParseDescriptionNumber(tokens[index], what, value, error) || Fail("%s", error.c_str());
  }

  // The writer ends each text with a 0 byte, so an embedded NUL would cut the text short when read
  // back. The length limit is checked here, so a printed file can always be parsed again.
  bool Text(const std::vector<Token>& tokens, size_t index, const char* what, std::string& text) {
    if (index >= tokens.size() || !tokens[index].quoted) return Fail("\"%s\" wants a quoted text", what);
    const std::string& t = tokens[index].text;
    if (t.find('\0') != std::string::npos) return Fail("%s: a NUL byte would end the text early", what);
    if (t.size() > kPieLongestText)
      return Fail("%s: %zu characters, at most %zu", what, t.size(), kPieLongestText);
    text = t;
    return true;
  }

  // Row lines skip FinishLayer because they continue the current layer. Every other keyword first
  // requires the previous layer to have all its rows.
  bool Line(const std::vector<Token>& tokens) {
    const Token& keyword = tokens[0];
    if (keyword.quoted) return Fail("a line starts with a keyword, not a quoted text");
    const std::string& k = keyword.text;
    if (k == "row") return RowLine(tokens);
    if (!FinishLayer()) return false;
    if (k == "layer") return LayerLine(tokens);
    if (k == "object") return ObjectLine(tokens);
    return Fail("unknown line \"%s\" (expected layer, row or object)", k.c_str());
  }

  // A layer's rows must all be there before anything else starts.
  bool FinishLayer() {
    if (file_.layers.empty()) return true;
    const PieLayer& layer = file_.layers.back();
    if (rows_read_ == layer.rows) return true;
    return Fail("layer %zu has %d of its %d rows", file_.layers.size(), rows_read_, layer.rows);
  }

  // The tile size is checked against the layer size in 64 bits. For example, 65536 columns of
  // 32768-pixel tiles make 2147483648 pixels, one more than the largest 32-bit value, so the layer
  // is refused.
  bool LayerLine(const std::vector<Token>& tokens) {
    PieLayer layer;
    if (!Number(tokens, 1, "columns", layer.columns) || !Number(tokens, 2, "rows", layer.rows)) return false;
    if (tokens.size() < 4 || tokens[3].quoted || tokens[3].text != "tile")
      return Fail("a layer line is \"layer COLUMNS ROWS tile WIDTH HEIGHT [attributes]\"");
    if (!Number(tokens, 4, "tile width", layer.tile_width) || !Number(tokens, 5, "tile height", layer.tile_height))
      return false;
    // At most seven tokens are allowed, and a seventh must be the word attributes. Its presence
    // alone sets is_attribute_layer.
    if (tokens.size() > 7 || (tokens.size() == 7 && (tokens[6].quoted || tokens[6].text != "attributes")))
      return Fail("unexpected \"%s\" after a layer's tile size (only \"attributes\" may follow)",
                  tokens[6].text.c_str());
    layer.is_attribute_layer = tokens.size() == 7;
    if (layer.columns < 0 || layer.rows < 0)
      return Fail("a layer of %d x %d tiles (no negative sizes)", layer.columns, layer.rows);
    if (layer.tile_width < 1 || layer.tile_height < 1)
      return Fail("tiles of %d x %d pixels (at least 1 x 1)", layer.tile_width, layer.tile_height);
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    if (int64_t{layer.columns} * layer.tile_width > kLargest || int64_t{layer.rows} * layer.tile_height > kLargest)
      return Fail("a layer of %d x %d tiles of %d x %d pixels is too large for 32-bit pixel sizes", layer.columns,
                  layer.rows, layer.tile_width, layer.tile_height);
    // A new layer starts with no rows read. Rows after this line belong to it only.
    file_.layers.push_back(std::move(layer));
    rows_read_ = 0;
    return true;
  }

  // Each row must hold exactly as many ids as the layer has columns. Cells are appended row by
  // row, which is the row * columns + column order the printer and the writer read them in.
  bool RowLine(const std::vector<Token>& tokens) {
    if (file_.layers.empty()) return Fail("a row before any layer line");
    PieLayer& layer = file_.layers.back();
    if (rows_read_ == layer.rows)
      return Fail("layer %zu already has its %d rows", file_.layers.size(), layer.rows);
    size_t count = tokens.size() - 1;
    if (count != static_cast<size_t>(layer.columns))
      return Fail("row %d of layer %zu has %zu tile ids, the layer %d columns", rows_read_ + 1, file_.layers.size(),
                  count, layer.columns);
    for (size_t i = 1; i < tokens.size(); ++i) {
      int32_t id = 0;
      if (!Number(tokens, i, "a tile id", id)) return false;
      layer.cells.push_back(id);
    }
    ++rows_read_;
    return true;
  }

  // Keywords may come in any order, but each may appear only once. Anything not given keeps
  // PieObject's default. The index advances past the keyword and all of its operands.
  bool ObjectLine(const std::vector<Token>& tokens) {
    PieObject object;
    bool seen_class = false, seen_asset = false, seen_animation = false, seen_at = false, seen_layer = false,
         seen_extra = false, seen_unused = false;
    size_t i = 1;
    // Returns the result of Fail on a repeat, so a chained operand read is never reached.
    auto once = [this](bool& seen, const std::string& word) {
      if (seen) return Fail("\"%s\" given twice", word.c_str());
      seen = true;
      return true;
    };
    while (i < tokens.size()) {
      const Token& word = tokens[i];
      const std::string& w = word.text;
      bool ok = true;
      if (word.quoted) {
        return Fail("unexpected quoted text on an object line");
      } else if (w == "class") {
        ok = once(seen_class, w) && Text(tokens, i + 1, "class", object.class_name);
        i += 2;
      } else if (w == "extra") {
        // The extra text is kept as an optional. An object line with extra "" therefore still
        // records an extra, and the writer then sets its flag to 1.
        std::string extra;
        ok = once(seen_extra, w) && Text(tokens, i + 1, "extra", extra);
        object.extra = std::move(extra);
        i += 2;
      } else if (w == "asset") {
        ok = once(seen_asset, w) && Number(tokens, i + 1, "asset", object.asset);
        i += 2;
      } else if (w == "animation") {
        ok = once(seen_animation, w) && Number(tokens, i + 1, "animation", object.animation);
        i += 2;
      } else if (w == "layer") {
        ok = once(seen_layer, w) && Number(tokens, i + 1, "layer", object.layer);
        i += 2;
      } else if (w == "at") {
        ok = once(seen_at, w) && Number(tokens, i + 1, "x", object.x) && Number(tokens, i + 2, "y", object.y);
        i += 3;
      } else if (w == "unused") {
        ok = once(seen_unused, w) && Number(tokens, i + 1, "unused", object.unused[0]) &&
             Number(tokens, i + 2, "unused", object.unused[1]) && Number(tokens, i + 3, "unused", object.unused[2]);
        i += 4;
      } else {
        return Fail("unexpected \"%s\" on an object line (expected class, asset, animation, at, layer, extra or "
                    "unused)",
                    w.c_str());
      }
      if (!ok) return false;
    }
    file_.objects.push_back(std::move(object));
    return true;
  }

  std::string name_;
  int line_ = 0;
  std::string error_;
  int32_t rows_read_ = 0;  // of the last layer
  PieFile file_;
};

// A quoted text that reads back to the same bytes.

}  // namespace

// A fresh parser per call, so no line count or error carries over between texts.
PieDescriptionParse ParsePieDescription(std::string_view text, const std::string& name) {
  return PieDescriptionParser(name).Parse(text);
}

// Each layer line ends with a comment giving its 1-based number. A layer with zero columns prints
// bare "row" lines, which parse back as rows of zero ids.
std::string PrintPieDescription(const PieFile& file) {
  std::string out;
  for (size_t l = 0; l < file.layers.size(); ++l) {
    const PieLayer& layer = file.layers[l];
    out += FormatText("layer %d %d tile %d %d%s   # layer %zu\n", layer.columns, layer.rows, layer.tile_width,
                      layer.tile_height, layer.is_attribute_layer ? " attributes" : "", l + 1);
    for (int32_t row = 0; row < layer.rows; ++row) {
      out += "  row";
      for (int32_t column = 0; column < layer.columns; ++column) {
        out += ' ';
        out += std::to_string(layer.cells[static_cast<size_t>(row) * static_cast<size_t>(layer.columns) +
                                          static_cast<size_t>(column)]);
      }
      out += '\n';
    }
  }
  for (const PieObject& object : file.objects) {
    out += "object";
    if (!object.class_name.empty()) out += " class " + QuoteDescriptionText(object.class_name);
    out += FormatText(" asset %d animation %d at %d %d layer %d", object.asset, object.animation, object.x, object.y,
                      object.layer);
    if (object.extra) out += " extra " + QuoteDescriptionText(*object.extra);
    // Leaving out all-zero unused fields relies on omitted fields reading back as 0.
    if (object.unused[0] != 0 || object.unused[1] != 0 || object.unused[2] != 0)
      out += FormatText(" unused %d %d %d", object.unused[0], object.unused[1], object.unused[2]);
    out += '\n';
  }
  return out;
}

}  // namespace vorlax
