/*
 * Runs the asset pack tool's four commands (create, list, verify and extract) from an argument
 * list and sends all text to the caller's out and err sinks. RunPackTool parses the arguments into
 * Options, rejects create-only options on other commands, then dispatches. Create gathers
 * InputAssets from a definitions file or a folder and streams them through one PackWriter,
 * optionally starting numbered packs at a size limit. List, verify and extract share WalkPack,
 * which steps a PackRecordReader through each record, stops at the first fault and tracks the key
 * name in force. Extract writes each asset to disk and builds an Assets.def that create can read
 * back.
 */
#include "tbpack/pack_tool.h"

#include <algorithm>
#include <cstdarg>
#include <optional>
#include <set>

#include "assets/asset_catalogue.h"
#include "assets/lump_type.h"
#include "assets/pack_reader.h"
#include "tbpack/pack_writer.h"
#include "text/text_compare.h"
#include "platform/file_stream.h"
#include "text/format.h"
#include "platform/paths.h"
#include "tool_files/tool_files.h"

namespace vorlax {

namespace {

// Every command and RunPackTool return one of these three values, and main passes it on as the
// process exit code.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Say(const std::function<void(const std::string&)>& sink, const char* format, ...) VORLAX_PRINTF(2, 3);
// Formats printf-style into a string and hands it to the sink; when the sink is an empty
// std::function the text is dropped.
void Say(const std::function<void(const std::string&)>& sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args, 4095);
  va_end(args);
  if (sink) sink(text);
}

// Filled by ParseOptions. When an option is repeated, the last value wins.
struct Options {
  std::string command;
  std::vector<std::string> positional;
  std::string def_file;
  std::string folder;
  std::string key;
  // Zero means no splitting. ParseOptions only stores values of at least one byte, so a nonzero
  // value is the largest size a pack may grow to before the next one starts.
  int64_t split = 0;
  bool help = false;
};

// "1048576", "64K", "200M", "1G" (binary multiples).
std::optional<int64_t> ParseSize(const std::string& text) {
  // Reads the decimal digits first, then an optional single unit letter in either case. For
  // example, "64K" gives 64 << 10 = 65536, and "200M" gives 209715200. "K" alone fails because
  // there is no digit, and "12KB" fails because two characters follow the digits.
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The digit value is capped at 2^40 while digits are read, so a long digit string is rejected
    // before it can overflow.
    if (value > (int64_t{1} << 40)) return std::nullopt;
  }
  if (i == 0) return std::nullopt;
  // Exactly one character after the digits must be a unit letter; any longer tail is rejected
  // below.
  if (i + 1 == text.size()) {
    char unit = LowerAsciiChar(text[i]);
    if (unit == 'k') value <<= 10;
    else if (unit == 'm') value <<= 20;
    else if (unit == 'g') value <<= 30;
    else return std::nullopt;
  } else if (i != text.size()) {
    return std::nullopt;
  }
  // Rejects "0" and "0K", so a parsed size is always positive.
  if (value <= 0) return std::nullopt;
  return value;
}

// Accepts "--name VALUE" and "--name=VALUE".
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& problem) {
  // "-h" or "--help" anywhere sets help. Any other argument starting with "--" and longer than two
  // characters is an option. The first remaining argument is the command and the rest are
  // positional, so options may sit before, between or after them.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      continue;
    }
    // A bare "--" is not longer than two characters, so it falls through and is taken as the
    // command or a positional argument.
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string name = arg.substr(2);
      std::string value;
      size_t equals = name.find('=');
      if (equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value even when it starts with "--". For example,
        // "--def --folder" sets def_file to "--folder".
        value = args[++i];
      } else {
        problem = FormatText("option --%s needs a value", name.c_str());
        return false;
      }
      if (name == "def") {
        options.def_file = value;
      } else if (name == "folder") {
        options.folder = value;
      } else if (name == "key") {
        options.key = value;
      } else if (name == "split") {
        std::optional<int64_t> size = ParseSize(value);
        if (!size) {
          problem = FormatText("--split wants a positive size in bytes (K, M or G allowed), not \"%s\"", value.c_str());
          return false;
        }
        options.split = *size;
      } else {
        problem = FormatText("unknown option --%s", name.c_str());
        return false;
      }
      continue;
    }
    if (options.command.empty()) {
      options.command = arg;
    } else {
      options.positional.push_back(arg);
    }
  }
  return true;
}

// ---------------------------------------------------------------- create

struct InputAsset {
  int32_t id = 0;
  // Stays kLumpOther unless the definition line, a "type=" token or the folder file's name gives a
  // type.
  int32_t type = kLumpOther;
  std::string file_name;  // as stored in the pack
  std::string symbol;
  // Differs from file_name when the pack name is relative, because the bytes are read relative to
  // the definitions file's folder.
  std::string source;  // where its bytes are read from
};

// Returns false only when the definitions file cannot be read. Lines that ParseDefinitionLine
// rejects are skipped silently, and an empty result is only a warning, so create can still write a
// pack with no assets.
bool GatherFromDefinitions(const std::string& def_file, std::vector<InputAsset>& inputs, const PackToolOutput& output) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(def_file, bytes)) {
    Say(output.err, "tbpack: cannot read %s\n", def_file.c_str());
    return false;
  }
  std::string text(bytes.begin(), bytes.end());
  // Loose files are named relative to the folder of the definitions, as the
  // engine (run from that folder) reads them.
  std::string folder = FolderOf(def_file);
  for (std::string_view line : SplitDefinitionLines(text)) {
    std::optional<DefinitionLine> definition = ParseDefinitionLine(line);
    if (!definition) continue;
    InputAsset input;
    input.id = definition->id;
    input.type = definition->type;
    input.file_name = definition->file_name;
    input.symbol = definition->symbol;
    // These two extra tokens are the ones Extract writes: "type=N" overrides the type (strtol
    // gives 0 for non-digits), and "nosymbol" clears the symbol that Extract wrote as "_".
    for (const std::string& extra : definition->extra_tokens) {
      if (extra.compare(0, 5, "type=") == 0) {
        input.type = static_cast<int32_t>(std::strtol(extra.c_str() + 5, nullptr, 10));
      } else if (extra == "nosymbol") {
        input.symbol.clear();
      }
    }
    input.source = IsAbsolute(input.file_name) ? input.file_name : folder + input.file_name;
    inputs.push_back(std::move(input));
  }
  if (inputs.empty()) Say(output.err, "tbpack: warning: %s defines no assets\n", def_file.c_str());
  return true;
}

// Upper-cases ASCII letters and turns every other non-alphanumeric byte, including bytes of 0x80
// and above, into '_'. For example, "menu bg.png" becomes "MENU_BG_PNG".
std::string SymbolFromFileName(const std::string& name) {
  std::string symbol;
  for (char c : name) {
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    bool word = (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9');
    symbol.push_back(word ? upper : '_');
  }
  // A leading digit gets a '_' prefix, so "1up.wav" becomes "_1UP_WAV". An empty name becomes "_".
  if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) symbol.insert(symbol.begin(), '_');
  return symbol;
}

bool GatherFromFolder(const std::string& folder, std::vector<InputAsset>& inputs, const PackToolOutput& output) {
  if (!FolderExists(folder)) {
    Say(output.err, "tbpack: %s is not a folder\n", folder.c_str());
    return false;
  }
  std::vector<std::string> names = ListFolder(folder + "/*", 0, false);
  // Sorting fixes the order, so the same folder contents always get the same ids, starting at 1.
  std::sort(names.begin(), names.end());
  // Adds a '/' only when the folder does not already end in a separator, so "data" and "data/"
  // both give "data/" plus the name.
  std::string prefix = folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
  int32_t id = 1;
  for (const std::string& name : names) {
    InputAsset input;
    input.id = id++;
    input.type = TypeFromName(name);
    input.file_name = name;
    input.symbol = SymbolFromFileName(name);
    input.source = prefix + name;
    inputs.push_back(std::move(input));
  }
  if (inputs.empty()) Say(output.err, "tbpack: warning: %s holds no files\n", folder.c_str());
  return true;
}

// Strips a trailing ".tb" in any case and appends a six-digit index. For example, "game.TB" with
// index 3 gives "game-000003.tb", and "game" gives the same.
std::string SplitPackName(const std::string& out, int index) {
  std::string base = out;
  if (base.size() > 3 && EqualsIgnoringCase(std::string_view(base).substr(base.size() - 3), ".tb")) {
    base.resize(base.size() - 3);
  }
  return FormatText("%s-%06d.tb", base.c_str(), index);
}

// Checks every name before any pack is opened, so a bad name writes nothing. Assets are written in
// input order. When splitting, a new pack starts once the next full record would push the current
// one past the limit. Any failure deletes every pack written so far.
int Create(const Options& options, const PackToolOutput& output) {
  if (options.positional.size() != 1) {
    Say(output.err, "tbpack: create takes one output pack name\n%s", PackToolUsage().c_str());
    return kExitUsage;
  }
  // Equal emptiness means both options were given or neither was; exactly one source is allowed.
  if (options.def_file.empty() == options.folder.empty()) {
    Say(output.err, "tbpack: create needs exactly one of --def FILE and --folder DIR\n");
    return kExitUsage;
  }
  const std::string& out = options.positional[0];

  std::vector<InputAsset> inputs;
  bool gathered = options.def_file.empty() ? GatherFromFolder(options.folder, inputs, output)
                                           : GatherFromDefinitions(options.def_file, inputs, output);
  if (!gathered) return kExitFailed;
  for (const InputAsset& input : inputs) {
    std::string problem = PackWriter::CheckName(input.file_name, "file name");
    if (problem.empty()) problem = PackWriter::CheckName(input.symbol, "symbol");
    if (!problem.empty()) {
      Say(output.err, "tbpack: asset %d (%s): %s\n", input.id, input.file_name.c_str(), problem.c_str());
      return kExitFailed;
    }
  }

  std::vector<std::string> written;
  PackWriter writer;
  int assets_in_pack = 0;
  int64_t total_bytes = 0;
  // Returns kExitFailed after closing the writer and deleting every name in written, including a
  // pack that was only partly written.
  auto fail = [&](const std::string& message) {
    writer.Close();
    for (const std::string& pack : written) DeleteFile(pack);
    Say(output.err, "tbpack: %s\n", message.c_str());
    return kExitFailed;
  };
  // Reads the position before Close, because that count is the pack's size, and adds it to the
  // total only when Close reports no earlier failure.
  auto finish_pack = [&]() {
    if (written.empty()) return true;
    int64_t size = writer.Position();
    if (!writer.Close()) return false;
    total_bytes += size;
    Say(output.out, "%s: %d assets, %lld bytes\n", written.back().c_str(), assets_in_pack,
        static_cast<long long>(size));
    return true;
  };
  // The index for a split name is the count of packs started so far, so packs are numbered 000000,
  // 000001, and so on. The name is recorded before Open so that fail deletes it even when Open or
  // the key record fails.
  auto start_pack = [&]() {
    std::string name = options.split > 0 ? SplitPackName(out, static_cast<int>(written.size())) : out;
    written.push_back(name);
    assets_in_pack = 0;
    if (!writer.Open(name)) return false;
    // WriteKeyName switches the writer from the key of the pack's file name to the key of this
    // name. It must come right after Open so that every asset is scrambled with it.
    return options.key.empty() || writer.WriteKeyName(options.key);
  };

  if (!start_pack()) return fail(writer.error());
  std::vector<uint8_t> payload;
  for (const InputAsset& input : inputs) {
    if (!ReadWholeFile(input.source, payload)) return fail(FormatText("cannot read %s", input.source.c_str()));
    // Full on-disk size of the asset record: record header, fixed words, both names with their NUL
    // bytes, and the payload. This matches the length word WriteAsset writes, plus the header.
    int64_t record = kPackHeaderBytes + kPackAssetFixedBytes + static_cast<int64_t>(input.file_name.size()) + 1 +
                     static_cast<int64_t>(input.symbol.size()) + 1 + static_cast<int64_t>(payload.size());
    // The assets_in_pack > 0 test lets an asset larger than the limit fill a pack of its own
    // instead of looping. For example, with a limit of 1048576, a pack at 900000 bytes and a
    // 200000-byte record starts a new pack.
    if (options.split > 0 && assets_in_pack > 0 && writer.Position() + record > options.split) {
      if (!finish_pack()) return fail(writer.error());
      if (!start_pack()) return fail(writer.error());
    }
    if (!writer.WriteAsset(input.id, input.type, input.file_name, input.symbol, payload)) {
      return fail(writer.error());
    }
    ++assets_in_pack;
  }
  if (!finish_pack()) return fail(writer.error());
  // Checked only for a single, unsplit pack, because SplitPackName always puts a minus sign before
  // the index.
  if (options.split <= 0 && KeyFromName(out) == PathPart(out, kPartName)) {
    Say(output.err,
        "tbpack: note: the engine finds packs named <game>-<number>.tb; %s has no minus sign in its name\n",
        out.c_str());
  }
  Say(output.out, "%zu assets in %zu pack%s, %lld bytes\n", inputs.size(), written.size(),
      written.size() == 1 ? "" : "s", static_cast<long long>(total_bytes));
  return kExitDone;
}

// ---------------------------------------------------------------- walking packs

std::string DescribeFault(const PackRecordReader& records, PackStep step) {
  // Returns an empty string when the step shows no fault, and WalkPack then passes the record on.
  // kEnd and kKeyName take the default branch and so never give a fault here.
  switch (step) {
    case PackStep::kBadMagic:
      return FormatText("offset %lld: wrong record magic", static_cast<long long>(records.record_offset()));
    case PackStep::kTruncated:
      return FormatText("offset %lld: the file ends inside a record header or an asset entry's fixed words",
                        static_cast<long long>(records.record_offset()));
    case PackStep::kAsset: {
      const PackAssetRecord& asset = records.asset();
      if (!asset.names_complete) {
        return FormatText("offset %lld: asset %d: the file ends inside its file name or symbol (no NUL)",
                          static_cast<long long>(asset.record_offset), asset.id);
      }
      if (!asset.payload_complete) {
        return FormatText("offset %lld: asset %d: payload of %u bytes at offset %lld runs past the end (%lld bytes)",
                          static_cast<long long>(asset.record_offset), asset.id, asset.size,
                          static_cast<long long>(asset.payload_offset), static_cast<long long>(records.file_size()));
      }
      return {};
    }
    case PackStep::kOther:
      // Only the record's extent is checked against the file size; the body of an unknown kind is
      // not interpreted.
      if (records.record_offset() + kPackHeaderBytes + static_cast<int64_t>(records.length()) > records.file_size()) {
        return FormatText("offset %lld: record of kind 0x%08X with %u body bytes runs past the end",
                          static_cast<long long>(records.record_offset()), records.kind(), records.length());
      }
      return {};
    default:
      return {};
  }
}

// Calls `visit` for every record of a pack with the key name in force;
// reports the first fault and returns false.
bool WalkPack(const std::string& pack, const PackToolOutput& output,
              const std::function<bool(PackRecordReader&, PackStep, const std::string&)>& visit) {
  // Stops at kEnd with true, or with false at the first fault or when visit returns false; the
  // remaining records are not read.
  FileStream stream;
  if (!stream.Open("", pack.c_str(), kModeRead)) {
    Say(output.err, "tbpack: cannot open %s\n", pack.c_str());
    return false;
  }
  PackRecordReader records(stream, 0);
  // Until a key-name record appears, the pack's own path serves as the key name, so its payloads
  // use the key derived from the file name. A key-name record replaces it for every record after
  // it.
  std::string key_name = pack;
  while (true) {
    PackStep step = records.Next();
    if (step == PackStep::kEnd) return true;
    std::string fault = DescribeFault(records, step);
    if (!fault.empty()) {
      Say(output.err, "%s: %s\n", pack.c_str(), fault.c_str());
      return false;
    }
    if (step == PackStep::kKeyName) key_name = records.key_name();
    if (!visit(records, step, key_name)) return false;
  }
}

// Prints a header and one row per asset for each pack. A bad pack sets the result to kExitFailed,
// but the remaining packs are still listed.
int List(const Options& options, const PackToolOutput& output) {
  if (options.positional.empty()) {
    Say(output.err, "tbpack: list needs at least one pack\n");
    return kExitUsage;
  }
  int result = kExitDone;
  for (const std::string& pack : options.positional) {
    Say(output.out, "%s:\n%10s  %5s  %-24s  %-32s  %10s\n", pack.c_str(), "id", "type", "symbol", "name", "size");
    bool good = WalkPack(pack, output, [&](PackRecordReader& records, PackStep step, const std::string&) {
      if (step == PackStep::kKeyName) Say(output.out, "  key name \"%s\"\n", records.key_name().c_str());
      if (step != PackStep::kAsset) return true;
      const PackAssetRecord& asset = records.asset();
      Say(output.out, "%10d  %5d  %-24s  %-32s  %10u\n", asset.id, asset.type, asset.symbol.c_str(),
          asset.file_name.c_str(), asset.size);
      return true;
    });
    if (!good) result = kExitFailed;
  }
  return result;
}

// Counts each record kind per pack and prints a summary only when the whole pack walked without a
// fault. The walk's own fault message is the report for a bad pack.
int Verify(const Options& options, const PackToolOutput& output) {
  if (options.positional.empty()) {
    Say(output.err, "tbpack: verify needs at least one pack\n");
    return kExitUsage;
  }
  int result = kExitDone;
  for (const std::string& pack : options.positional) {
    int assets = 0, keys = 0, others = 0;
    // The walk itself checks every record: magic, complete names, payloads
    // and bodies inside the file.
    bool good = WalkPack(pack, output, [&](PackRecordReader&, PackStep step, const std::string&) {
      if (step == PackStep::kAsset) ++assets;
      if (step == PackStep::kKeyName) ++keys;
      if (step == PackStep::kOther) ++others;
      return true;
    });
    if (good) {
      Say(output.out, "%s: OK (%d assets, %d key-name records, %d other records)\n", pack.c_str(), assets, keys,
          others);
    } else {
      result = kExitFailed;
    }
  }
  return result;
}

// ---------------------------------------------------------------- extract

bool IsSafeRelativeName(const std::string& name) {
  // Accepts only a relative path whose parts, split on either separator, are all non-empty and not
  // "." or "..". So "a//b", "a/" and "sub/../x" all fail. The loop runs while start <= size so
  // that a trailing separator yields a final empty part.
  if (name.empty() || IsAbsolute(name)) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  for (unsigned char c : name) {
    // Control bytes, ':' and the separators of a definition line cannot be
    // written back as one token.
    if (c < 0x20 || c == 0x7F || c == ':' || c == ' ' || c == '(' || c == ')') return false;
  }
  return true;
}

// Looser than IsSafeRelativeName: ':' and bytes of 0x80 and above are allowed in a symbol, since
// it is not a path.
bool IsSymbolChar(unsigned char c) { return c >= 0x20 && c != 0x7F && c != ' ' && c != '(' && c != ')'; }

bool IsSafeSymbol(const std::string& symbol) {
  return std::all_of(symbol.begin(), symbol.end(), [](char c) { return IsSymbolChar(static_cast<unsigned char>(c)); });
}

// Builds the same path Extract writes to, with '\\' turned into '/'. Returns nullopt when the file
// cannot be read, and nullopt compares unequal to any payload.
std::optional<std::vector<uint8_t>> ReadBack(const std::string& prefix, const std::string& name) {
  std::string path = prefix;
  for (char c : name) path.push_back(c == '\\' ? '/' : c);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

// The last positional argument is the output folder and every one before it is a pack. Assets from
// all packs go into one folder and one Assets.def. A bad pack sets the exit code to kExitFailed,
// but later packs are still extracted and the Assets.def is still written.
int Extract(const Options& options, const PackToolOutput& output) {
  if (options.positional.size() < 2) {
    Say(output.err, "tbpack: extract needs at least one pack and a folder\n");
    return kExitUsage;
  }
  std::vector<std::string> packs(options.positional.begin(), options.positional.end() - 1);
  std::string folder = options.positional.back();
  if (!CreateFolders(folder)) {
    Say(output.err, "tbpack: cannot create the folder %s\n", folder.c_str());
    return kExitFailed;
  }
  std::string prefix = folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";

  std::string definitions;
  // Holds lower-cased names with '/' turned into '\\', so "Gfx/Hero.png" and "gfx\\hero.png" count
  // as one name.
  std::set<std::string> used_names;
  int extracted = 0;
  int result = kExitDone;
  for (const std::string& pack : packs) {
    bool good = WalkPack(pack, output, [&](PackRecordReader& records, PackStep step, const std::string& key_name) {
      if (step == PackStep::kKeyName) {
        Say(output.err, "tbpack: note: %s holds the key name \"%s\"; re-create it with --key %s\n", pack.c_str(),
            records.key_name().c_str(), records.key_name().c_str());
        return true;
      }
      if (step != PackStep::kAsset) return true;
      const PackAssetRecord& asset = records.asset();
      // The payload is read straight from the reader's stream, which the walk has left at the
      // start of the payload.
      std::vector<uint8_t> payload(asset.size);
      if (asset.size > 0 && records.stream().Read(payload.data(), asset.size) != static_cast<int64_t>(asset.size)) {
        Say(output.err, "%s: asset %d: cannot read its payload\n", pack.c_str(), asset.id);
        return false;
      }
      // Uses the key of the key name in force, which is either the pack's path or the last
      // key-name record, as WalkPack tracks.
      Descramble(MakeSubstitutionTable(KeyFromName(key_name)), payload.data(), payload.size());

      std::string name = asset.file_name;
      std::string lowered;
      for (char c : name) lowered.push_back(LowerAsciiChar(c == '/' ? '\\' : c));
      // A name met before is fine when the bytes are the same (the same file
      // listed twice); different bytes need a name of their own.
      bool clash = used_names.count(lowered) > 0 && ReadBack(prefix, name) != payload;
      // An unsafe name or a clash with different bytes gets a generated name. For example, asset 7
      // met when 2 assets were already extracted becomes "asset-7-2" plus LumpExtension of its
      // type. The counter keeps generated names from repeating.
      if (!IsSafeRelativeName(name) || clash) {
        std::string renamed = FormatText("asset-%d-%d%s", asset.id, extracted, LumpExtension(asset.type).c_str());
        Say(output.err, "tbpack: warning: asset %d: the name \"%s\" cannot be extracted as it is; written as %s\n",
            asset.id, name.c_str(), renamed.c_str());
        name = renamed;
        lowered = renamed;
      }
      // Each name actually written is recorded, so a later asset with the same name and the same
      // bytes overwrites the identical file and keeps its name.
      used_names.insert(lowered);
      std::string path = prefix;
      for (char c : name) path.push_back(c == '\\' ? '/' : c);
      // A name like "sub/x.png" needs the subfolder created first.
      std::string parent = FolderOf(path);
      if (!parent.empty() && !CreateFolders(parent)) {
        Say(output.err, "tbpack: cannot create the folder %s\n", parent.c_str());
        return false;
      }
      if (!WriteWholeFile(path, payload.data(), payload.size())) {
        Say(output.err, "tbpack: cannot write %s\n", path.c_str());
        return false;
      }

      // The sixth token names the type: its LUMP name, or the file name when
      // that already gives the type; anything else is kept in a "type=" token
      // that the engine ignores and tbpack reads.
      std::string symbol = asset.symbol;
      std::string extra;
      // "_" keeps the definition line well-formed, and "nosymbol" makes GatherFromDefinitions
      // clear the symbol again, so re-creating gives an empty symbol.
      if (symbol.empty()) {
        symbol = "_";
        extra += " nosymbol";
      } else if (!IsSafeSymbol(symbol)) {
        // Bytes that cannot appear in a symbol token become '_'. The pack built from this
        // Assets.def then carries the cleaned symbol.
        std::string cleaned;
        for (char c : symbol) cleaned.push_back(IsSymbolChar(static_cast<unsigned char>(c)) ? c : '_');
        Say(output.err, "tbpack: warning: asset %d: symbol \"%s\" written as %s\n", asset.id, symbol.c_str(),
            cleaned.c_str());
        symbol = cleaned;
      }
      // When LumpName knows the type, it becomes the type token. Otherwise the file name is used,
      // and "type=N" is added only when the name alone would give a different type, so create
      // reads back the same type.
      std::string type_token = LumpName(asset.type);
      if (type_token.empty()) {
        type_token = name;
        if (TypeFromName(name) != asset.type) extra += FormatText(" type=%d", asset.type);
      }
      std::string line = "#define " + symbol + FormatText(" (SAssetID)(%d) // ", asset.id) + type_token + " " +
                         name + extra + "\n";
      // The line is still written; only a warning is given.
      if (line.size() > 999) {
        Say(output.err, "tbpack: warning: asset %d: its definition line is longer than 999 characters\n", asset.id);
      }
      definitions += line;
      ++extracted;
      return true;
    });
    if (!good) result = kExitFailed;
  }
  // Written after all packs, even when some failed, and overwrites any existing Assets.def in the
  // folder.
  std::string def_path = prefix + "Assets.def";
  if (!WriteWholeFile(def_path, reinterpret_cast<const uint8_t*>(definitions.data()), definitions.size())) {
    Say(output.err, "tbpack: cannot write %s\n", def_path.c_str());
    return kExitFailed;
  }
  Say(output.out, "%d assets extracted to %s with %s\n", extracted, folder.c_str(), def_path.c_str());
  return result;
}

}  // namespace

// The text is returned for the caller to print; RunPackTool sends it to err on bad usage and to
// out for --help.
std::string PackToolUsage() {
  return "usage:\n"
         "  tbpack create OUT.tb (--def Assets.def | --folder DIR) [--key NAME] [--split BYTES]\n"
         "  tbpack list PACK...\n"
         "  tbpack extract PACK... DIR\n"
         "  tbpack verify PACK...\n"
         "  tbpack --help\n"
         "\n"
         "create   writes a pack from the \"#define\" lines of an Assets.def (files named\n"
         "         relative to its folder) or from every file of a folder (ids 1, 2, ...\n"
         "         in name order, type from the extension, symbol from the name).\n"
         "         --split BYTES starts a new pack before one would grow past BYTES\n"
         "         (suffix K, M or G allowed); the packs are then named OUT-000000.tb,\n"
         "         OUT-000001.tb, ... (OUT without its .tb).\n"
         "         --key NAME writes a key-name record first and scrambles with NAME's key.\n"
         "list     shows id, type, symbol, file name and size of every asset.\n"
         "extract  writes every asset into DIR and an Assets.def there that re-creates\n"
         "         the same pack.\n"
         "verify   reads every record; reports the first fault with its offset.\n"
         "\n"
         "Options take their value as --name VALUE or --name=VALUE.\n"
         "Exit codes: 0 done, 1 failed (bad pack, unreadable or unwritable file), 2 bad usage.\n";
}

// Help is checked after parsing and so wins over any command, but a parse error is reported first.
// A missing command prints the usage to err and returns kExitUsage. Create-only options given to
// another command are rejected before dispatch.
int RunPackTool(const std::vector<std::string>& args, const PackToolOutput& output) {
  Options options;
  std::string problem;
  if (!ParseOptions(args, options, problem)) {
    Say(output.err, "tbpack: %s\n%s", problem.c_str(), PackToolUsage().c_str());
    return kExitUsage;
  }
  if (options.help) {
    Say(output.out, "%s", PackToolUsage().c_str());
    return kExitDone;
  }
  if (options.command.empty()) {
    Say(output.err, "%s", PackToolUsage().c_str());
    return kExitUsage;
  }
  bool creating = options.command == "create";
  // split is nonzero only when --split was given and parsed.
  if (!creating && (!options.def_file.empty() || !options.folder.empty() || !options.key.empty() || options.split)) {
    Say(output.err, "tbpack: --def, --folder, --key and --split belong to create\n");
    return kExitUsage;
  }
  if (creating) return Create(options, output);
  if (options.command == "list") return List(options, output);
  if (options.command == "extract") return Extract(options, output);
  if (options.command == "verify") return Verify(options, output);
  Say(output.err, "tbpack: unknown command \"%s\"\n%s", options.command.c_str(), PackToolUsage().c_str());
  return kExitUsage;
}

}  // namespace vorlax
