/*
 * Runs the tinmake command. It parses the options, then either builds a TIN file from a text
 * description or dumps a TIN file back into a description plus its picture files. Build parses the
 * description and loads each picture relative to the description's folder. It settles each image's
 * kind, writes the TIN bytes, and parses them again before saving. Dump parses the TIN file, names
 * and writes each picture, and prints the description to the out sink or to the -o file. Every
 * message goes through the TinmakeOutput sinks; the exit codes are 0 done, 1 failed and 2 usage.
 */
#include "tinmake/tinmake_tool.h"

#include <cstdarg>
#include <cstdint>
#include <set>

#include "graphics/tin_file.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "text/format.h"
#include "tinmake/picture_check.h"
#include "tinmake/tin_description.h"
#include "tinmake/tin_writer.h"
#include "tool_files/tool_files.h"

namespace vorlax {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Say(const std::function<void(const std::string&)>& sink, const char* format, ...) VORLAX_PRINTF(2, 3);
// Formats like printf and hands the text to the sink; when the sink is empty, the text is dropped.
void Say(const std::function<void(const std::string&)>& sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args, 4095);
  va_end(args);
  if (sink) sink(text);
}

// "walk.txt" gives "walk.tin"; a name without an extension gets ".tin".
std::string DefaultOutput(const std::string& description) {
  // The dot only counts when it comes after the last slash or backslash: "art.v2/walk" has its dot
  // in the folder name, so it becomes "art.v2/walk.tin".
  size_t dot = description.find_last_of('.');
  size_t slash = description.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return description + ".tin";
  return description.substr(0, dot) + ".tin";
}

struct Options {
  bool dump = false;
  bool help = false;
  std::string output;
  std::vector<std::string> inputs;
};

// Options and inputs may come in any order. A later -o replaces an earlier one, and -o takes the
// next argument even when it starts with '-'. A lone "-" counts as an input.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& problem) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-d") {
      options.dump = true;
    } else if (arg == "-o") {
      if (i + 1 >= args.size()) {
        problem = "-o needs a file name";
        return false;
      }
      options.output = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = FormatText("unknown option %s", arg.c_str());
      return false;
    } else {
      options.inputs.push_back(arg);
    }
  }
  return true;
}

// ---------------------------------------------------------------- build

int Build(const Options& options, const TinmakeOutput& output) {
  const std::string& path = options.inputs[0];
  std::string out = options.output.empty() ? DefaultOutput(path) : options.output;
  // Only the two strings are compared, so the same file spelled another way passes this check.
  if (out == path) {
    Say(output.err, "tinmake: %s would be written over its own description; give -o\n", path.c_str());
    return kExitUsage;
  }
  std::vector<uint8_t> text;
  if (!ReadWholeFile(path, text)) {
    Say(output.err, "tinmake: cannot read %s\n", path.c_str());
    return kExitFailed;
  }
  DescriptionParse parse =
      ParseTinDescription(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), path);
  if (!parse.description) {
    Say(output.err, "%s\n", parse.error.c_str());
    return kExitFailed;
  }
  TinDescription& description = *parse.description;

  // Pictures are named relative to the description, wherever tinmake runs.
  TinContent content;
  content.file = std::move(description.file);
  std::string folder = FolderOf(path);
  for (size_t i = 0; i < description.pictures.size(); ++i) {
    const DescribedPicture& picture = description.pictures[i];
    std::string source = IsAbsolute(picture.file) ? picture.file : folder + picture.file;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(source, bytes)) {
      Say(output.err, "%s:%d: image %zu: cannot read the picture %s\n", path.c_str(), picture.line, i + 1,
          source.c_str());
      return kExitFailed;
    }
    // An explicit kind wins over the signature. When neither gives a kind, CheckPicture fails on
    // the missing signature, so *kind below is reached only with a value.
    std::optional<int32_t> kind = picture.kind ? picture.kind : PictureKindOf(bytes);
    std::string problem = CheckPicture(bytes, kind.value_or(kTinKindPng));
    if (!problem.empty()) {
      Say(output.err, "%s:%d: image %zu: %s: %s\n", path.c_str(), picture.line, i + 1, source.c_str(),
          problem.c_str());
      return kExitFailed;
    }
    // images and pictures hold one entry per image line in the same order, so index i matches.
    content.file.images[i].kind = *kind;
    content.pictures.push_back(std::move(bytes));
  }

  std::vector<uint8_t> tin = WriteTinFile(content);
  // What is written must read back: a fault here is the tool's own.
  if (!ParseTinFile(tin).file) {
    Say(output.err, "tinmake: the file built from %s does not read back; nothing written\n", path.c_str());
    return kExitFailed;
  }
  if (!WriteWholeFile(out, tin.data(), tin.size())) {
    Say(output.err, "tinmake: cannot write %s\n", out.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

// ---------------------------------------------------------------- print back

// "image-<id>.png" (".jpg" for kind 1); a second image with the same id
// gets its number too, "image-<id>-<number>.png".
std::vector<std::string> PictureNames(const TinFile& file) {
  // Two images with id 7 get "image-7.png" and then "image-7-2.png", where the 2 is the second
  // image's position.
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t i = 0; i < file.images.size(); ++i) {
    const TinImage& image = file.images[i];
    const char* extension = image.kind == kTinKindJpeg ? "jpg" : "png";
    std::string name = FormatText("image-%d.%s", image.id, extension);
    if (taken.count(name)) name = FormatText("image-%d-%zu.%s", image.id, i + 1, extension);
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

int Dump(const Options& options, const TinmakeOutput& output) {
  const std::string& path = options.inputs[0];
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    Say(output.err, "tinmake: cannot read %s\n", path.c_str());
    return kExitFailed;
  }
  TinParse parse = ParseTinFile(bytes);
  if (!parse.file) {
    Say(output.err, "tinmake: %s: not a sprite source the engine reads: %s (at byte %zu)\n", path.c_str(),
        parse.error.reason.c_str(), parse.error.offset);
    return kExitFailed;
  }
  const TinFile& file = *parse.file;
  std::vector<std::string> names = PictureNames(file);

  // The pictures go beside the description, which names them relative to
  // its own folder.
  std::string folder = FolderOf(options.output);
  // With no -o the folder is empty, so the pictures go into the current folder; a folder is
  // created only when it is missing.
  if (!folder.empty() && !FolderExists(folder) && !CreateFolders(folder)) {
    Say(output.err, "tinmake: cannot make the folder %s\n", folder.c_str());
    return kExitFailed;
  }
  for (size_t i = 0; i < file.images.size(); ++i) {
    const TinImage& image = file.images[i];
    std::span<const uint8_t> picture(bytes.data() + image.offset, image.length);
    // A picture that fails the check is still written, with a warning, so the dump is complete
    // even when it cannot be rebuilt as it stands.
    std::string problem = CheckPicture(picture, image.kind);
    if (!problem.empty())
      Say(output.err, "tinmake: warning: %s: image %zu (%s) is %s; tinmake will not build it again\n", path.c_str(),
          i + 1, names[i].c_str(), problem.c_str());
    std::string target = folder + names[i];
    if (!WriteWholeFile(target, picture.data(), picture.size())) {
      Say(output.err, "tinmake: cannot write %s\n", target.c_str());
      return kExitFailed;
    }
  }

  std::string text = FormatText("# Sprite source printed by tinmake -d from %s\n", path.c_str());
  text += PrintTinDescription(file, bytes, names);
  // The description is still printed in full; this only warns that building it again will be
  // refused.
  if (file.images.size() > static_cast<size_t>(kTinMaxImages))
    Say(output.err, "tinmake: warning: %s holds %zu images; tinmake builds at most %d\n", path.c_str(),
        file.images.size(), kTinMaxImages);
  // Without -o the description goes to the out sink, if one is set.
  if (options.output.empty()) {
    if (output.out) output.out(text);
  } else if (!WriteWholeFile(options.output, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    Say(output.err, "tinmake: cannot write %s\n", options.output.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

std::string TinmakeUsage() {
  return "usage: tinmake [-o OUT.tin] DESCRIPTION.txt   build a sprite source (OUT defaults to DESCRIPTION.tin)\n"
         "       tinmake -d IN.tin [-o OUT.txt]         print a sprite source as a description, its pictures\n"
         "                                              written beside OUT (or into the current folder)\n"
         "The description's format is in docs/tinmake.md.\n";
}

// Help is answered before the input count is checked, so "tinmake -h" needs no input file.
int RunTinmake(const std::vector<std::string>& args, const TinmakeOutput& output) {
  Options options;
  std::string problem;
  if (!ParseOptions(args, options, problem)) {
    Say(output.err, "tinmake: %s\n%s", problem.c_str(), TinmakeUsage().c_str());
    return kExitUsage;
  }
  if (options.help) {
    if (output.out) output.out(TinmakeUsage());
    return kExitDone;
  }
  if (options.inputs.size() != 1) {
    Say(output.err, "tinmake: %s\n%s", options.inputs.empty() ? "no input file" : "one input file at a time",
        TinmakeUsage().c_str());
    return kExitUsage;
  }
  return options.dump ? Dump(options, output) : Build(options, output);
}

}  // namespace vorlax
