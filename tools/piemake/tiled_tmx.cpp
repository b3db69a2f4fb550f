// Tiled's XML maps (.tmx) and tilesets (.tsx), through pugixml.
#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>

#include "piemake/tiled_map.h"
#include "text/format.h"

namespace vorlax {

// The .tmj reader's tilesets may be .tsx files, and the reverse.
bool ReadTsjTileset(std::string_view text, const std::string& name, TiledTileset& tileset, std::string& error);
// Declared here because MapTileset, which is defined above ReadTsxTileset, calls it.
bool ReadTsxTileset(std::string_view text, const std::string& name, TiledTileset& tileset, std::string& error);

namespace {

// The XML counterpart of TmjReader, with the same fail-once rule and the same result structures.
// Attribute text is parsed with strtoll and strtod, unknown child elements of <map> are skipped,
// and the old per-<tile> layer form is accepted.
class TmxReader {
 public:
  TmxReader(const std::string& name, const TiledFileReader& read) : name_(name), read_(read) {}

  // Keeps only the first message, as in TmjReader, so a caller's own Fail after an inner one
  // leaves the inner text.
  bool Fail(const char* format, ...) VORLAX_PRINTF(2, 3) {
    if (!error_.empty()) return false;
    va_list args;
    va_start(args, format);
    std::string message = FormatTextV(format, args, 4095);
    va_end(args);
    error_ = name_ + ": " + message;
    return false;
  }
  const std::string& error() const { return error_; }

  // The document owns every node read later, so Map keeps it alive for the whole read. The offset
  // reports the byte where parsing stopped.
  bool Load(pugi::xml_document& document, std::string_view text) {
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result)
      return Fail("not XML that Tiled writes: %s at byte %td", result.description(), result.offset);
    return true;
  }

  // An integer attribute: absent gives `fallback`; anything but a whole
  // number in 32 bits is refused.
  bool Int(const pugi::xml_node& node, const char* attribute, int32_t& value, int32_t fallback = 0) {
    pugi::xml_attribute a = node.attribute(attribute);
    if (!a) {
      value = fallback;
      return true;
    }
    const char* text = a.value();
    char* end = nullptr;
    errno = 0;
    // The whole attribute must be consumed and errno stays clear on overflow. For example, "16"
    // passes, while "16px" and "" are refused, and so is "3000000000", which fits a long long but
    // not 32 bits.
    long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max())
      return Fail("<%s %s=\"%s\">: not a whole number", node.name(), attribute, text);
    value = static_cast<int32_t>(parsed);
    return true;
  }
  bool Number(const pugi::xml_node& node, const char* attribute, double& value) {
    pugi::xml_attribute a = node.attribute(attribute);
    value = 0;
    if (!a) return true;
    const char* text = a.value();
    char* end = nullptr;
    // The text must be consumed completely. strtod also parses "inf" and "nan", which the isfinite
    // test then refuses.
    value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value))
      return Fail("<%s %s=\"%s\">: not a number", node.name(), attribute, text);
    return true;
  }

  // Always returns true. A property without a type is a "string". A value attribute wins over the
  // element's text.
  bool Properties(const pugi::xml_node& owner, TiledProperties& properties) {
    for (pugi::xml_node property : owner.child("properties").children("property")) {
      TiledProperty p;
      p.name = property.attribute("name").value();
      p.type = property.attribute("type") ? property.attribute("type").value() : "string";
      // Multi-line strings are written as the element's text.
      p.value = property.attribute("value") ? property.attribute("value").value() : property.text().get();
      properties.push_back(std::move(p));
    }
    return true;
  }

  // A <tileset> element's own content (not firstgid or source).
  bool Tileset(const pugi::xml_node& node, TiledTileset& tileset) {
    tileset.name = node.attribute("name").value();
    if (!Int(node, "tilewidth", tileset.tile_width) || !Int(node, "tileheight", tileset.tile_height) ||
        !Int(node, "tilecount", tileset.tile_count) || !Int(node, "columns", tileset.columns) ||
        !Int(node, "spacing", tileset.spacing) || !Int(node, "margin", tileset.margin))
      return false;
    // Only the first <image> child is read, and it is the sheet together with its transparent
    // colour.
    if (pugi::xml_node image = node.child("image")) {
      tileset.image = image.attribute("source").value();
      if (!Transparent(image, tileset)) return false;
    }
    for (pugi::xml_node tile : node.children("tile")) {
      TiledTile t;
      if (!Int(tile, "id", t.id)) return false;
      Properties(tile, t.properties);
      // A tile's own <image> makes it part of an image collection. Its name stays relative to the
      // tileset's folder.
      if (pugi::xml_node image = tile.child("image")) t.image = image.attribute("source").value();
      tileset.tiles.push_back(std::move(t));
    }
    return true;
  }

  bool Transparent(const pugi::xml_node& image, TiledTileset& tileset) {
    std::string trans = image.attribute("trans").value();
    // No trans attribute leaves transparent unset.
    if (trans.empty()) return true;
    if (trans[0] == '#') trans.erase(0, 1);
    char* end = nullptr;
    // The text must be exactly six characters after an optional '#', all of them consumed as hex.
    // For example, "#ff00ff" gives 0xFF00FF.
    unsigned long rgb = std::strtoul(trans.c_str(), &end, 16);
    if (trans.size() != 6 || *end != '\0') return Fail("<image trans=\"%s\">: not an RGB colour", trans.c_str());
    tileset.transparent = static_cast<uint32_t>(rgb);
    return true;
  }

  bool MapTileset(const pugi::xml_node& node, TiledMap& map) {
    TiledTileset tileset;
    int32_t first = 0;
    // firstgid comes from the map's <tileset> element. If it is absent, it reads as 0 and is
    // refused.
    if (!Int(node, "firstgid", first)) return false;
    if (first < 1) return Fail("a tileset with firstgid %d (at least 1)", first);
    tileset.first_gid = static_cast<uint32_t>(first);
    std::string source = node.attribute("source").value();
    if (source.empty()) {
      tileset.file = name_;
      if (!Tileset(node, tileset)) return false;
    } else {
      std::vector<uint8_t> bytes;
      if (!read_(source, bytes)) return Fail("cannot read the tileset %s", source.c_str());
      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      std::string problem;
      // The sniff skips blanks and the UTF-8 byte-order-mark bytes. A leading '{' picks the JSON
      // reader, and anything else goes to the XML reader.
      size_t first_sign = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
      bool json = first_sign != std::string_view::npos && text[first_sign] == '{';
      if (!(json ? ReadTsjTileset(text, source, tileset, problem) : ReadTsxTileset(text, source, tileset, problem))) {
        // The message already names the tileset file, so it bypasses Fail and keeps that prefix.
        error_ = problem;
        return false;
      }
      tileset.folder = FolderOfTiledPath(source);
      tileset.file = source;
    }
    map.tilesets.push_back(std::move(tileset));
    return true;
  }

  bool TileLayer(const pugi::xml_node& node, TiledMap& map) {
    TiledTileLayer layer;
    layer.name = node.attribute("name").value();
    if (!Int(node, "width", layer.width) || !Int(node, "height", layer.height)) return false;
    if (!NoOffset(node, "layer")) return false;
    Properties(node, layer.properties);
    // Sized in 64 bits so that large dimensions cannot overflow before the limit of 2^28 cells is
    // applied.
    if (layer.width < 0 || layer.height < 0 || int64_t{layer.width} * layer.height > (int64_t{1} << 28))
      return Fail("layer \"%s\": %d x %d tiles (at most 2^28 tiles)", layer.name.c_str(), layer.width,
                  layer.height);
    size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    pugi::xml_node data = node.child("data");
    if (!data) return Fail("layer \"%s\" has no <data>", layer.name.c_str());
    if (data.child("chunk")) return Fail("layer \"%s\": chunked data belongs to infinite maps, which are not supported",
                                         layer.name.c_str());
    // A missing encoding attribute gives empty text, which selects the old per-<tile> form below.
    std::string encoding = data.attribute("encoding").value();
    std::string problem;
    if (encoding == "csv") {
      if (!ParseCsvTileData(data.text().get(), layer.gids, problem))
        return Fail("layer \"%s\": %s", layer.name.c_str(), problem.c_str());
    } else if (encoding == "base64") {
      // A missing compression attribute gives empty text, which means uncompressed.
      if (!DecodeTileData(data.text().get(), data.attribute("compression").value(), expected, layer.gids, problem))
        return Fail("layer \"%s\": %s", layer.name.c_str(), problem.c_str());
    } else if (encoding.empty()) {
      // The old XML form: one <tile gid="..."/> a cell.
      for (pugi::xml_node tile : data.children("tile")) {
        // Stops at one cell past the expected count, which is enough for the size check to refuse.
        // For example, with 4 expected and 10 present, 5 are kept and 5 != 4 fails without storing
        // a long list.
        if (layer.gids.size() > expected) break;
        // A <tile> with no gid attribute reads as 0, an empty cell.
        layer.gids.push_back(static_cast<uint32_t>(tile.attribute("gid").as_ullong(0)));
      }
    } else {
      return Fail("layer \"%s\": tile data encoded as \"%s\" is not supported (use CSV or base64)",
                  layer.name.c_str(), encoding.c_str());
    }
    // Catches short or long data from every encoding.
    if (layer.gids.size() != expected)
      return Fail("layer \"%s\": %zu tiles of data for %d x %d tiles", layer.name.c_str(), layer.gids.size(),
                  layer.width, layer.height);
    map.tile_layers.push_back(std::move(layer));
    return true;
  }

  bool ObjectLayer(const pugi::xml_node& node, TiledMap& map) {
    TiledObjectLayer layer;
    layer.name = node.attribute("name").value();
    if (!NoOffset(node, "object layer")) return false;
    // Counts the tile layers already seen, so it relies on Map reading children in document order.
    layer.tile_layers_below = static_cast<int32_t>(map.tile_layers.size());
    Properties(node, layer.properties);
    for (pugi::xml_node object : node.children("object")) {
      TiledObject o;
      if (!Int(object, "id", o.id)) return false;
      o.name = object.attribute("name").value();
      if (object.attribute("template"))
        return Fail("object %d (\"%s\") in \"%s\": object templates are not supported", o.id, o.name.c_str(),
                    layer.name.c_str());
      // Takes the "class" attribute when it exists, and otherwise "type"; if neither exists, the
      // class is empty.
      o.class_name = object.attribute("class") ? object.attribute("class").value() : object.attribute("type").value();
      if (!Number(object, "x", o.x) || !Number(object, "y", o.y)) return false;
      Properties(object, o.properties);
      layer.objects.push_back(std::move(o));
    }
    map.object_layers.push_back(std::move(layer));
    return true;
  }

  // Absent offsets read as 0. Any non-zero value is refused.
  bool NoOffset(const pugi::xml_node& node, const char* kind) {
    double x = 0, y = 0;
    if (!Number(node, "offsetx", x) || !Number(node, "offsety", y)) return false;
    if (x != 0 || y != 0)
      return Fail("%s \"%s\" has an offset (%g, %g); layer offsets are not supported", kind,
                  node.attribute("name").value(), x, y);
    return true;
  }

  bool Map(std::string_view text, TiledMap& map) {
    pugi::xml_document document;
    if (!Load(document, text)) return false;
    pugi::xml_node root = document.child("map");
    if (!root) return Fail("no <map> element: not a Tiled map");
    map.file = name_;
    std::string orientation = root.attribute("orientation").value();
    if (orientation != "orthogonal")
      return Fail("%s maps are not supported (only orthogonal)", orientation.empty() ? "unoriented" : orientation.c_str());
    // An absent attribute reads as 0 and passes. Any other whole number, such as 1, is refused.
    int32_t infinite = 0;
    if (!Int(root, "infinite", infinite)) return false;
    if (infinite != 0) return Fail("infinite maps are not supported (uncheck \"Infinite\" in the map's properties)");
    if (!Int(root, "width", map.width) || !Int(root, "height", map.height) || !Int(root, "tilewidth", map.tile_width) ||
        !Int(root, "tileheight", map.tile_height))
      return false;
    Properties(root, map.properties);
    // Tilesets and layers are handled in one pass in document order, so tile_layers_below sees
    // only earlier layers. Other elements, such as <properties>, fall through untouched.
    for (pugi::xml_node child : root.children()) {
      std::string kind = child.name();
      bool ok = true;
      if (kind == "tileset") {
        ok = MapTileset(child, map);
      } else if (kind == "layer") {
        ok = TileLayer(child, map);
      } else if (kind == "objectgroup") {
        ok = ObjectLayer(child, map);
      } else if (kind == "imagelayer") {
        ok = Fail("image layer \"%s\": image layers are not supported", child.attribute("name").value());
      } else if (kind == "group") {
        ok = Fail("group layer \"%s\": group layers are not supported (move its layers out of the group)",
                  child.attribute("name").value());
      }
      if (!ok) return false;
    }
    return true;
  }

 private:
  std::string name_;
  // This is a reference to the caller's function, which must outlive the reader. The reader is
  // local to each Read call.
  const TiledFileReader& read_;
  std::string error_;
};

// Given to external tileset readers: every request for a further file fails.
const TiledFileReader kNoFiles = [](const std::string&, std::vector<uint8_t>&) { return false; };

}  // namespace

// Reads only the tileset's own content. The map's reader supplies first_gid, folder and file.
bool ReadTsxTileset(std::string_view text, const std::string& name, TiledTileset& tileset, std::string& error) {
  TmxReader reader(name, kNoFiles);
  pugi::xml_document document;
  if (!reader.Load(document, text)) {
    error = reader.error();
    return false;
  }
  pugi::xml_node root = document.child("tileset");
  if (!root) {
    // Built by hand in Fail's "name: message" form.
    error = name + ": no <tileset> element: not a Tiled tileset";
    return false;
  }
  if (!reader.Tileset(root, tileset)) {
    error = reader.error();
    return false;
  }
  return true;
}

// On failure, map is empty and error holds the message. On success, error is empty.
TiledRead ReadTmx(std::string_view text, const std::string& name, const TiledFileReader& read) {
  TmxReader reader(name, read);
  TiledMap map;
  if (!reader.Map(text, map)) return TiledRead{std::nullopt, reader.error()};
  return TiledRead{std::move(map), ""};
}

}  // namespace vorlax
