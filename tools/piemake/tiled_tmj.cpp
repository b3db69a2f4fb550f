// Tiled's JSON maps (.tmj) and tilesets (.tsj), through nlohmann-json. The
// document is parsed without exceptions, and every member is checked for
// its kind before it is read.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdarg>
#include <limits>

#include "piemake/tiled_map.h"
#include "text/format.h"

namespace vorlax {

bool ReadTsjTileset(std::string_view text, const std::string& name, TiledTileset& tileset, std::string& error);
bool ReadTsxTileset(std::string_view text, const std::string& name, TiledTileset& tileset, std::string& error);

namespace {

using Json = nlohmann::json;

// Reads one JSON document into the Tiled structures. Each step returns false after recording a
// message, and every caller passes that false straight up, so the first failure ends the whole
// read.
class TmjReader {
 public:
  TmjReader(const std::string& name, const TiledFileReader& read) : name_(name), read_(read) {}

  // Only the first message is kept, because later calls return early once error_ is set. An inner
  // failure that is reported again by its caller therefore keeps the inner, more precise text,
  // prefixed with the file name, e.g. "map.tmj: ...".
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

  // Parsing runs with exceptions off and no callback, so malformed text yields a discarded value
  // instead of throwing. A valid document whose top level is an array or a number is refused too.
  bool Load(Json& document, std::string_view text) {
    document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) return Fail("not JSON that Tiled writes");
    if (!document.is_object()) return Fail("not a Tiled JSON object");
    return true;
  }

  // Gives null both for a missing key and for an owner that is not an object. Callers can
  // therefore probe array elements of any kind without a type check or an exception.
  static const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
  }

  // A whole number in 32 bits, or `fallback` when absent.
  bool Int(const Json& object, const char* key, int32_t& value, int32_t fallback = 0) {
    const Json* member = Member(object, key);
    if (!member) {
      value = fallback;
      return true;
    }
    // A float such as 16.0 is not an integer here and is refused. Unsigned values above INT64_MAX
    // are clamped before get<int64_t>, so they cannot wrap to a negative number that would pass
    // the range check. For example, 4294967296 stays large and fails.
    if (member->is_number_integer()) {
      int64_t v = member->is_number_unsigned() && member->get<uint64_t>() > uint64_t{INT64_MAX}
                      ? INT64_MAX
                      : member->get<int64_t>();
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        value = static_cast<int32_t>(v);
        return true;
      }
    }
    return Fail("\"%s\": not a whole number in 32 bits", key);
  }
  // An absent member reads as 0 and succeeds. A present member must be a JSON number, and a value
  // that is not finite is refused.
  bool Number(const Json& object, const char* key, double& value) {
    const Json* member = Member(object, key);
    value = 0;
    if (!member) return true;
    if (!member->is_number()) return Fail("\"%s\": not a number", key);
    value = member->get<double>();
    if (!std::isfinite(value)) return Fail("\"%s\": not a finite number", key);
    return true;
  }
  // Absent and non-string members both give empty text, so a missing name and an empty name cannot
  // be told apart later.
  std::string String(const Json& object, const char* key) {
    const Json* member = Member(object, key);
    return member && member->is_string() ? member->get<std::string>() : std::string();
  }
  // Only a JSON true counts as true. The number 1 or the string "true" reads as false.
  bool Bool(const Json& object, const char* key) {
    const Json* member = Member(object, key);
    return member && member->is_boolean() && member->get<bool>();
  }

  // A missing or non-array list is ignored. Each element becomes one property, and a missing type
  // means "string". Integers keep their decimal text through dump(), and other numbers use %.17g
  // so a double reads back unchanged. Null, object and array values, as well as a missing value,
  // leave the text empty.
  void Properties(const Json& owner, TiledProperties& properties) {
    const Json* list = Member(owner, "properties");
    if (!list || !list->is_array()) return;
    for (const Json& property : *list) {
      TiledProperty p;
      p.name = String(property, "name");
      p.type = Member(property, "type") ? String(property, "type") : "string";
      const Json* value = Member(property, "value");
      if (!value) {
      } else if (value->is_string()) {
        p.value = value->get<std::string>();
      } else if (value->is_boolean()) {
        p.value = value->get<bool>() ? "true" : "false";
      } else if (value->is_number_integer()) {
        p.value = value->dump();
      } else if (value->is_number()) {
        p.value = FormatText("%.17g", value->get<double>());
      }
      properties.push_back(std::move(p));
    }
  }

  // Reads what embedded and external tilesets share, but not firstgid or source. Absent integer
  // fields read as 0.
  bool Tileset(const Json& node, TiledTileset& tileset) {
    tileset.name = String(node, "name");
    if (!Int(node, "tilewidth", tileset.tile_width) || !Int(node, "tileheight", tileset.tile_height) ||
        !Int(node, "tilecount", tileset.tile_count) || !Int(node, "columns", tileset.columns) ||
        !Int(node, "spacing", tileset.spacing) || !Int(node, "margin", tileset.margin))
      return false;
    tileset.image = String(node, "image");
    // The colour is read by hand: an optional '#' followed by exactly six hex digits, either case.
    // For example, "#FF00ff" gives 0xFF00FF.
    std::string trans = String(node, "transparentcolor");
    if (!trans.empty()) {
      if (trans[0] == '#') trans.erase(0, 1);
      uint32_t rgb = 0;
      for (char c : trans) {
        int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                                               : -1;
        if (digit < 0 || trans.size() != 6) return Fail("\"transparentcolor\": not an RGB colour");
        rgb = rgb * 16 + static_cast<uint32_t>(digit);
      }
      tileset.transparent = rgb;
    }
    // Each listed tile needs an integer id, which defaults to 0 when absent. Its image, if any,
    // stays relative to the tileset's folder.
    if (const Json* tiles = Member(node, "tiles"); tiles && tiles->is_array()) {
      for (const Json& tile : *tiles) {
        TiledTile t;
        if (!Int(tile, "id", t.id)) return false;
        Properties(tile, t.properties);
        t.image = String(tile, "image");
        tileset.tiles.push_back(std::move(t));
      }
    }
    return true;
  }

  // firstgid comes from the map's entry. An absent firstgid reads as 0 and is refused with the
  // rest below 1.
  bool MapTileset(const Json& node, TiledMap& map) {
    TiledTileset tileset;
    int32_t first = 0;
    if (!Int(node, "firstgid", first)) return false;
    if (first < 1) return Fail("a tileset with firstgid %d (at least 1)", first);
    tileset.first_gid = static_cast<uint32_t>(first);
    std::string source = String(node, "source");
    // An embedded tileset's pictures are named from the map's folder, so folder stays empty and
    // messages name the map.
    if (source.empty()) {
      tileset.file = name_;
      if (!Tileset(node, tileset)) return false;
    } else {
      std::vector<uint8_t> bytes;
      if (!read_(source, bytes)) return Fail("cannot read the tileset %s", source.c_str());
      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      std::string problem;
      // The sniff skips blanks and the UTF-8 byte-order-mark bytes. A leading '{' chooses the JSON
      // reader, and anything else goes to the XML reader, whatever the file's extension.
      size_t first_sign = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
      bool json = first_sign != std::string_view::npos && text[first_sign] == '{';
      if (!(json ? ReadTsjTileset(text, source, tileset, problem) : ReadTsxTileset(text, source, tileset, problem))) {
        // The tileset reader's message already starts with the tileset's own file name, so it is
        // copied as is rather than passed through Fail. Going through Fail would add the map's
        // name in front.
        error_ = problem;
        return false;
      }
      // Taken from the source path, so the pictures a .tsx/.tsj names resolve from its own folder.
      // For example, "../art/t.tsx" gives "../art/".
      tileset.folder = FolderOfTiledPath(source);
      tileset.file = source;
    }
    map.tilesets.push_back(std::move(tileset));
    return true;
  }

  // The size check runs before any data is read. It multiplies in 64 bits, so 65536 x 65536 cannot
  // overflow. At most 2^28 (268,435,456) cells pass, which means 20000 x 20000 = 400,000,000 is
  // refused.
  bool TileLayer(const Json& node, TiledMap& map) {
    TiledTileLayer layer;
    layer.name = String(node, "name");
    if (!Int(node, "width", layer.width) || !Int(node, "height", layer.height)) return false;
    if (!NoOffset(node, "layer")) return false;
    Properties(node, layer.properties);
    if (Member(node, "chunks"))
      return Fail("layer \"%s\": chunked data belongs to infinite maps, which are not supported", layer.name.c_str());
    if (layer.width < 0 || layer.height < 0 || int64_t{layer.width} * layer.height > (int64_t{1} << 28))
      return Fail("layer \"%s\": %d x %d tiles (at most 2^28 tiles)", layer.name.c_str(), layer.width,
                  layer.height);
    size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    const Json* data = Member(node, "data");
    // A missing "encoding" means "csv". A non-string encoding reads as empty text and lands in the
    // unsupported branch.
    std::string encoding = Member(node, "encoding") ? String(node, "encoding") : "csv";
    std::string problem;
    if (!data) return Fail("layer \"%s\" has no \"data\"", layer.name.c_str());
    if (encoding == "csv") {
      // "csv" in JSON is a plain array of numbers.
      if (!data->is_array()) return Fail("layer \"%s\": \"data\" is not an array of tiles", layer.name.c_str());
      for (const Json& gid : *data) {
        // Each cell must be a non-negative integer that fits in 32 bits, so gids with flip bits
        // set, such as 0x80000001, survive. Negative numbers and floats are refused. The tile
        // number in the message counts from 1.
        if (!gid.is_number_unsigned() || gid.get<uint64_t>() > UINT32_MAX)
          return Fail("layer \"%s\": tile %zu is not a tile number", layer.name.c_str(), layer.gids.size() + 1);
        layer.gids.push_back(static_cast<uint32_t>(gid.get<uint64_t>()));
      }
    } else if (encoding == "base64") {
      if (!data->is_string()) return Fail("layer \"%s\": base64 \"data\" is not a text", layer.name.c_str());
      // An absent "compression" is passed as empty text, which means uncompressed.
      if (!DecodeTileData(data->get_ref<const std::string&>(), String(node, "compression"), expected, layer.gids,
                          problem))
        return Fail("layer \"%s\": %s", layer.name.c_str(), problem.c_str());
    } else {
      return Fail("layer \"%s\": tile data encoded as \"%s\" is not supported (use CSV or base64)",
                  layer.name.c_str(), encoding.c_str());
    }
    // This catches CSV arrays that are too short or too long, and any count mismatch from the
    // base64 path.
    if (layer.gids.size() != expected)
      return Fail("layer \"%s\": %zu tiles of data for %d x %d tiles", layer.name.c_str(), layer.gids.size(),
                  layer.width, layer.height);
    map.tile_layers.push_back(std::move(layer));
    return true;
  }

  bool ObjectLayer(const Json& node, TiledMap& map) {
    TiledObjectLayer layer;
    layer.name = String(node, "name");
    if (!NoOffset(node, "object layer")) return false;
    // Counted from the tile layers already read, so it depends on Map visiting layers in document
    // order. An object layer listed before every tile layer gets 0.
    layer.tile_layers_below = static_cast<int32_t>(map.tile_layers.size());
    Properties(node, layer.properties);
    if (const Json* objects = Member(node, "objects"); objects && objects->is_array()) {
      for (const Json& object : *objects) {
        TiledObject o;
        if (!Int(object, "id", o.id)) return false;
        o.name = String(object, "name");
        if (Member(object, "template"))
          return Fail("object %d (\"%s\") in \"%s\": object templates are not supported", o.id, o.name.c_str(),
                      layer.name.c_str());
        // "class" wins whenever the member exists, even if it is not a string, in which case the
        // class is empty.
        o.class_name = Member(object, "class") ? String(object, "class") : String(object, "type");
        if (!Number(object, "x", o.x) || !Number(object, "y", o.y)) return false;
        Properties(object, o.properties);
        layer.objects.push_back(std::move(o));
      }
    }
    map.object_layers.push_back(std::move(layer));
    return true;
  }

  // Missing offsets read as 0. Any non-zero value is refused, even a fractional one such as
  // offsetx 0.5.
  bool NoOffset(const Json& node, const char* kind) {
    double x = 0, y = 0;
    if (!Number(node, "offsetx", x) || !Number(node, "offsety", y)) return false;
    if (x != 0 || y != 0)
      return Fail("%s \"%s\" has an offset (%g, %g); layer offsets are not supported", kind,
                  String(node, "name").c_str(), x, y);
    return true;
  }

  bool Map(std::string_view text, TiledMap& map) {
    Json root;
    if (!Load(root, text)) return false;
    map.file = name_;
    std::string orientation = String(root, "orientation");
    // A missing orientation reports as "unoriented".
    if (orientation != "orthogonal")
      return Fail("%s maps are not supported (only orthogonal)", orientation.empty() ? "unoriented" : orientation.c_str());
    if (Bool(root, "infinite"))
      return Fail("infinite maps are not supported (uncheck \"Infinite\" in the map's properties)");
    if (!Int(root, "width", map.width) || !Int(root, "height", map.height) || !Int(root, "tilewidth", map.tile_width) ||
        !Int(root, "tileheight", map.tile_height))
      return false;
    Properties(root, map.properties);
    // All tilesets are read before any layer, and they keep their order in the file.
    if (const Json* tilesets = Member(root, "tilesets"); tilesets && tilesets->is_array())
      for (const Json& tileset : *tilesets)
        if (!MapTileset(tileset, map)) return false;
    if (const Json* layers = Member(root, "layers"); layers && layers->is_array()) {
      // Layers are handled in array order. Unlike the XML reader, an unknown layer type is refused
      // rather than skipped.
      for (const Json& layer : *layers) {
        std::string type = String(layer, "type");
        std::string name = String(layer, "name");
        bool ok = true;
        if (type == "tilelayer") {
          ok = TileLayer(layer, map);
        } else if (type == "objectgroup") {
          ok = ObjectLayer(layer, map);
        } else if (type == "imagelayer") {
          ok = Fail("image layer \"%s\": image layers are not supported", name.c_str());
        } else if (type == "group") {
          ok = Fail("group layer \"%s\": group layers are not supported (move its layers out of the group)",
                    name.c_str());
        } else {
          ok = Fail("layer \"%s\" of unknown type \"%s\"", name.c_str(), type.c_str());
        }
        if (!ok) return false;
      }
    }
    return true;
  }

 private:
  std::string name_;
  // This is a reference to the caller's function, which must outlive the reader. Each reader here
  // lives only inside one Read call.
  const TiledFileReader& read_;
  std::string error_;
};

// Handed to external tileset readers: every file request fails.
const TiledFileReader kNoFiles = [](const std::string&, std::vector<uint8_t>&) { return false; };

}  // namespace

// Reads only the tileset's own content. The caller supplies first_gid, folder and file.
bool ReadTsjTileset(std::string_view text, const std::string& name, TiledTileset& tileset, std::string& error) {
  TmjReader reader(name, kNoFiles);
  Json root;
  if (!reader.Load(root, text) || !reader.Tileset(root, tileset)) {
    error = reader.error();
    return false;
  }
  return true;
}

// On failure, map is empty and error holds "FILE: message". On success, error is empty.
TiledRead ReadTmj(std::string_view text, const std::string& name, const TiledFileReader& read) {
  TmjReader reader(name, read);
  TiledMap map;
  if (!reader.Map(text, map)) return TiledRead{std::nullopt, reader.error()};
  return TiledRead{std::move(map), ""};
}

}  // namespace vorlax
