/*
 * Runs the piemake command line: RunPiemake parses the arguments into Options, checks for help and
 * for exactly one input, then hands off to Dump or Build. Build picks its path by the input's
 * extension. Tiled maps go through ConvertTiledMap, which also yields tile pictures and asset
 * lines. Anything else is parsed as a text description. Both paths encode with WritePieFile and
 * parse the bytes back with ParsePieFile before any file is written. Dump reads a PIE file and
 * prints it as a description to the out sink or to the -o file. Every message goes through Say to
 * the err sink.
 */
#include "piemake/piemake_tool.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "graphics/pie_file.h"
#include "piemake/pie_description.h"
#include "piemake/pie_writer.h"
#include "piemake/tiled_convert.h"
#include "piemake/tiled_map.h"
#include "platform/paths.h"
#include "text/format.h"
#include "tool_files/tool_files.h"

namespace vorlax {
namespace {

// Exit codes of RunPiemake: 2 for a command line that cannot run, 1 for input that cannot be read,
// converted or written.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Say(const std::function<void(const std::string&)>& sink, const char* format, ...) VORLAX_PRINTF(2, 3);
// Formats printf-style and passes the text to the sink; an unset sink drops the message, so a
// caller may leave err empty.
void Say(const std::function<void(const std::string&)>& sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args, 4095);
  va_end(args);
  if (sink) sink(text);
}

// The name without its extension ("maps/level.tmx" gives "maps/level").
std::string Stem(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("\\/");
  // A dot before the last separator belongs to a folder name, so "maps.v2/level" has no extension
  // and comes back whole.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Returns the extension with its dot, ASCII letters lowered ("Map.TMX" gives ".tmx"), or an empty
// string when Stem found no extension.
std::string Extension(const std::string& path) {
  std::string stem = Stem(path);
  std::string extension = path.substr(stem.size());
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// Filled by ParseOptions. Repeated options keep the last value, except symbol_files, which
// collects every --symbols.
struct Options {
  bool dump = false;
  bool help = false;
  // Lets Build reject these options for a description input, and Dump reject them outright.
  bool tiled_options = false;  // any option that only a Tiled map uses
  std::string output;
  std::string tiles = "tiles";
  std::string definitions;
  int32_t first_asset = 1000;
  std::vector<std::string> symbol_files;
  std::vector<std::string> inputs;
};

// Single pass: an option that takes a value consumes the next argument whatever it looks like, so
// "-o -d" writes to a file named "-d".
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& problem) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool wants_value = arg == "-o" || arg == "--tiles" || arg == "--def" || arg == "--first-asset" ||
                       arg == "--symbols";
    // Checked before the branches below, so args[++i] never reads past the end.
    if (wants_value && i + 1 >= args.size()) {
      problem = FormatText("%s needs a value", arg.c_str());
      return false;
    }
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-d") {
      options.dump = true;
    } else if (arg == "-o") {
      options.output = args[++i];
    } else if (arg == "--tiles") {
      options.tiles = args[++i];
      // Trailing separators are dropped because tile file names are made as folder + "/" + name;
      // "out//" becomes "out", while a lone "/" is kept.
      while (options.tiles.size() > 1 && (options.tiles.back() == '/' || options.tiles.back() == '\\'))
        options.tiles.pop_back();
      options.tiled_options = true;
    } else if (arg == "--def") {
      options.definitions = args[++i];
      options.tiled_options = true;
    } else if (arg == "--symbols") {
      options.symbol_files.push_back(args[++i]);
      options.tiled_options = true;
    } else if (arg == "--first-asset") {
      const std::string& value = args[++i];
      char* end = nullptr;
      long long parsed = std::strtoll(value.c_str(), &end, 10);
      // Rejects "", "12abc", 0 and negatives. Text too large for strtoll comes back as LLONG_MAX,
      // which the upper bound also rejects.
      if (value.empty() || *end != '\0' || parsed < 1 || parsed > INT32_MAX) {
        problem = FormatText("--first-asset wants an asset id from 1 to 2147483647, not \"%s\"", value.c_str());
        return false;
      }
      options.first_asset = static_cast<int32_t>(parsed);
      options.tiled_options = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = FormatText("unknown option %s", arg.c_str());
      return false;
    } else {
      options.inputs.push_back(arg);
    }
  }
  return true;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// ---------------------------------------------------------------- build

int BuildFromTiled(const Options& options, const std::string& path, const std::string& out,
                   const std::vector<uint8_t>& text, const PiemakeOutput& output) {
  // Carries the command-line choices into the converter; symbol lists are merged in below.
  TiledConvertOptions convert;
  convert.first_asset = options.first_asset;
  convert.tile_folder = options.tiles;
  // AddAssetSymbols keeps the first id seen for a symbol, so an earlier --symbols file wins over a
  // later one and over the map's own "symbols" property.
  for (const std::string& file : options.symbol_files) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes)) {
      Say(output.err, "piemake: cannot read the asset list %s\n", file.c_str());
      return kExitFailed;
    }
    AddAssetSymbols(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), convert.symbols);
  }
  // Files the map names are relative to the map's folder.
  std::string folder = FolderOf(path);
  // The same reader serves the map parser and the converter, so tilesets, pictures and asset lists
  // named by the map resolve against one folder. It captures folder by reference, which lives
  // until this function returns.
  TiledFileReader read = [&folder](const std::string& name, std::vector<uint8_t>& bytes) {
    return ReadWholeFile(IsAbsolute(name) ? name : folder + name, bytes);
  };
  std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  // Only ".tmx" goes to the XML reader; ".tmj" and ".json" both go to the JSON reader.
  TiledRead map = Extension(path) == ".tmx" ? ReadTmx(view, path, read) : ReadTmj(view, path, read);
  if (!map.map) {
    Say(output.err, "%s\n", map.error.c_str());
    return kExitFailed;
  }
  TiledConvertResult result = ConvertTiledMap(*map.map, convert, read);
  if (!result.conversion) {
    Say(output.err, "%s\n", result.error.c_str());
    return kExitFailed;
  }
  const TiledConversion& conversion = *result.conversion;

  // The map is encoded and checked first, so a conversion that yields an unreadable map writes no
  // tiles, definitions or PIE file.
  std::vector<uint8_t> pie = WritePieFile(conversion.pie);
  if (!ParsePieFile(pie).file) {
    Say(output.err, "piemake: the map built from %s does not read back; nothing written\n", path.c_str());
    return kExitFailed;
  }
  // The tile folder is made only when the map uses tiles, so a map of objects alone creates no
  // folder.
  if (!conversion.tiles.empty() && !FolderExists(options.tiles) && !CreateFolders(options.tiles)) {
    Say(output.err, "piemake: cannot make the tile folder %s\n", options.tiles.c_str());
    return kExitFailed;
  }
  // By default the definitions sit beside the output: "maps/level.pie" gives
  // "maps/level.tiles.def".
  std::string definitions = options.definitions.empty() ? Stem(out) + ".tiles.def" : options.definitions;
  // Both output folders are made before any file is written.
  for (const std::string& file : {definitions, out}) {
    std::string folder = FolderOf(file);
    if (!folder.empty() && !FolderExists(folder) && !CreateFolders(folder)) {
      Say(output.err, "piemake: cannot make the folder %s\n", folder.c_str());
      return kExitFailed;
    }
  }
  // Writes go in order: tile pictures, then the definitions, then the PIE file last. A failure
  // part-way leaves the earlier files in place.
  for (const TileAsset& tile : conversion.tiles) {
    if (!WriteWholeFile(tile.file, tile.png.data(), tile.png.size())) {
      Say(output.err, "piemake: cannot write %s\n", tile.file.c_str());
      return kExitFailed;
    }
  }
  if (!WriteText(definitions, TileAssetLines(conversion.tiles, path))) {
    Say(output.err, "piemake: cannot write %s\n", definitions.c_str());
    return kExitFailed;
  }
  if (!WriteWholeFile(out, pie.data(), pie.size())) {
    Say(output.err, "piemake: cannot write %s\n", out.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

int Build(const Options& options, const PiemakeOutput& output) {
  const std::string& path = options.inputs[0];
  // Default output is the input's stem plus ".pie": "level.tmx" gives "level.pie".
  std::string out = options.output.empty() ? Stem(path) + ".pie" : options.output;
  // Only the path strings are compared, so "level.pie" given as input without -o is caught here.
  if (out == path) {
    Say(output.err, "piemake: %s would be written over its own source; give -o\n", path.c_str());
    return kExitUsage;
  }
  std::string extension = Extension(path);
  // ".json" counts as a Tiled map too.
  bool tiled = extension == ".tmx" || extension == ".tmj" || extension == ".json";
  // Checked before reading, so a misused option fails with exit 2 even when the input does not
  // exist.
  if (!tiled && options.tiled_options) {
    Say(output.err, "piemake: --tiles, --def, --first-asset and --symbols are for Tiled maps (.tmx, .tmj), not %s\n",
        path.c_str());
    return kExitUsage;
  }
  std::vector<uint8_t> text;
  if (!ReadWholeFile(path, text)) {
    Say(output.err, "piemake: cannot read %s\n", path.c_str());
    return kExitFailed;
  }
  // The Tiled branch reuses the bytes already read, so the file is read only once.
  if (tiled) return BuildFromTiled(options, path, out, text, output);

  PieDescriptionParse parse =
      ParsePieDescription(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), path);
  if (!parse.file) {
    Say(output.err, "%s\n", parse.error.c_str());
    return kExitFailed;
  }
  std::vector<uint8_t> pie = WritePieFile(*parse.file);
  // What is written must read back: a fault here is the tool's own.
  if (!ParsePieFile(pie).file) {
    Say(output.err, "piemake: the map built from %s does not read back; nothing written\n", path.c_str());
    return kExitFailed;
  }
  if (!WriteWholeFile(out, pie.data(), pie.size())) {
    Say(output.err, "piemake: cannot write %s\n", out.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

// ---------------------------------------------------------------- print back

int Dump(const Options& options, const PiemakeOutput& output) {
  const std::string& path = options.inputs[0];
  // Dump accepts -o only; any Tiled option gives exit 2 before the input is read.
  if (options.tiled_options) {
    Say(output.err, "piemake: -d takes only -o\n");
    return kExitUsage;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    Say(output.err, "piemake: cannot read %s\n", path.c_str());
    return kExitFailed;
  }
  PieParse parse = ParsePieFile(bytes);
  if (!parse.file) {
    Say(output.err, "piemake: %s: not a tile map the engine reads: %s\n", path.c_str(), parse.error.c_str());
    return kExitFailed;
  }
  // The printed text starts with a comment line naming the source, then the description.
  std::string text = FormatText("# Tile map printed by piemake -d from %s\n", path.c_str());
  text += PrintPieDescription(*parse.file);
  std::string folder = FolderOf(options.output);
  if (!folder.empty() && !FolderExists(folder) && !CreateFolders(folder)) {
    Say(output.err, "piemake: cannot make the folder %s\n", folder.c_str());
    return kExitFailed;
  }
  // Without -o the description goes to the out sink, and is silently dropped when that sink is
  // unset.
  if (options.output.empty()) {
    if (output.out) output.out(text);
  } else if (!WriteText(options.output, text)) {
    Say(output.err, "piemake: cannot write %s\n", options.output.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

std::string PiemakeUsage() {
  return "usage: piemake [-o OUT.pie] MAP.tmx|MAP.tmj   build a tile map from a Tiled map (OUT defaults to MAP.pie)\n"
         "         [--tiles DIR]          where the tile pictures go (default: tiles)\n"
         "         [--def FILE]           the asset lines for the tiles (default: OUT without .pie + .tiles.def)\n"
         "         [--first-asset N]      the first tile's asset id (default: 1000)\n"
         "         [--symbols ASSETS.def] the game's asset list, for sprites named by symbol (repeatable)\n"
         "       piemake [-o OUT.pie] DESCRIPTION.txt     build a tile map from a text description\n"
         "       piemake -d IN.pie [-o OUT.txt]           print a tile map as a description\n"
         "The description's format and the Tiled mapping are in docs/piemake.md.\n";
}

// Checks run in order: option errors, then help, then exactly one input. A bad option therefore
// wins over -h, and -h wins over a missing input.
int RunPiemake(const std::vector<std::string>& args, const PiemakeOutput& output) {
  Options options;
  std::string problem;
  if (!ParseOptions(args, options, problem)) {
    Say(output.err, "piemake: %s\n%s", problem.c_str(), PiemakeUsage().c_str());
    return kExitUsage;
  }
  if (options.help) {
    if (output.out) output.out(PiemakeUsage());
    return kExitDone;
  }
  if (options.inputs.size() != 1) {
    Say(output.err, "piemake: %s\n%s", options.inputs.empty() ? "no input file" : "one input file at a time",
        PiemakeUsage().c_str());
    return kExitUsage;
  }
  return options.dump ? Dump(options, output) : Build(options, output);
}

}  // namespace vorlax
