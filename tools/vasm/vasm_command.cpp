// The vasm command line.
#include <algorithm>

#include "platform/console.h"
#include "platform/file_stream.h"
#include "vasm/vasm.h"

namespace vorlax::vasm {
namespace {

// Printed to stdout for -h or --help, and appended to the stderr message for each argument error
// that RunVasm reports.
const char kUsage[] =
    "usage: vasm [-o OUT.zcl] [--trace] FILE.vasm   assemble\n"
    "       vasm -d FILE.zcl [-o OUT.vasm]          disassemble\n"
    "  --trace  write debug data to <Class>.trace files beside the output\n"
    "           instead of into the class file\n";

// Sizes the buffer to the stream's reported length and reads it in one call. It fails on an open
// error, a negative size or a short read. An empty file succeeds without calling Read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FileStream stream;
  if (!stream.Open("", path.c_str(), kModeRead)) return false;
  int64_t size = stream.Size();
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  return size == 0 || stream.Read(bytes.data(), size) == size;
}

// Returns true only when Write reports the full count. A zero size succeeds as soon as the file
// opens, without calling Write.
bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  FileStream stream;
  if (!stream.Open("", path.c_str(), kModeWrite)) return false;
  return size == 0 || stream.Write(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
}

// The folder part of a path, with its separator ("" for none).
std::string FolderOf(const std::string& path) {
  // Either separator counts. For example, "out\\a.zcl" gives "out\\" and "a.zcl" gives "", so the
  // result can be prefixed directly to a file name.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot counts only after the last separator. "dir/prog.vasm" with ".zcl" gives "dir/prog.zcl",
// while "v1.0/prog" has its dot in the folder part and becomes "v1.0/prog.zcl".
std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + extension;
  return path + extension;
}

// Returns the exit status 1 so that callers can write `return Fail(...)`.
int Fail(const std::string& text) {
  WriteStderr("vasm: " + text + "\n");
  return 1;
}

// output is taken by value so the default name can be filled in locally.
int AssembleFile(const std::string& input, std::string output, bool trace) {
  std::vector<uint8_t> source;
  if (!ReadWholeFile(input, source)) return Fail("cannot read " + input);
  Program program;
  std::vector<Diagnostic> errors;
  std::string text(source.begin(), source.end());
  // On failure every collected diagnostic goes to stderr and no output file is written.
  if (!Assemble(text, input, program, errors)) {
    for (const Diagnostic& error : errors) WriteStderr(error.Text() + "\n");
    return 1;
  }
  if (output.empty()) output = ReplaceExtension(input, ".zcl");
  // With trace set, the usage text says debug data goes to the .trace files below instead of into
  // the class file.
  std::vector<uint8_t> bytes = WriteClassFile(program, trace);
  if (!WriteWholeFile(output, bytes.data(), bytes.size())) return Fail("cannot write " + output);
  if (trace) {
    // Each trace file is named after the entry's key and placed in the output's folder. The first
    // write failure stops the loop, but by then the class file has already been written.
    for (const auto& [name, trace_text] : TraceFiles(program)) {
      std::string path = FolderOf(output) + name + ".trace";
      if (!WriteWholeFile(path, trace_text.data(), trace_text.size())) return Fail("cannot write " + path);
    }
  }
  return 0;
}

int DisassembleFile(const std::string& input, const std::string& output) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(input, bytes)) return Fail("cannot read " + input);
  Disassembly listing;
  std::string error;
  if (!Disassemble(bytes.data(), bytes.size(), input, listing, error)) return Fail(error);
  // Disassemble returns true even when its round-trip check fails and reports that through the
  // note, so the note is shown on stderr while the listing is still produced.
  if (!listing.note.empty()) WriteStderr("vasm: note: " + listing.note + "\n");
  // Without -o the listing goes to stdout.
  if (output.empty()) {
    WriteStdout(listing.text);
    FlushStdout();
    return 0;
  }
  if (!WriteWholeFile(output, listing.text.data(), listing.text.size())) return Fail("cannot write " + output);
  return 0;
}

}  // namespace

// Returns the process exit status. Options and the single input may appear in any order, and the
// first -h or --help wins immediately.
int RunVasm(const std::vector<std::string>& args) {
  bool disassemble = false;
  bool trace = false;
  std::string output;
  std::string input;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "-h" || arg == "--help") {
      WriteStdout(kUsage);
      FlushStdout();
      return 0;
    }
    if (arg == "-d") {
      disassemble = true;
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg == "-o") {
      // The word after -o is always taken as the file name, even if it starts with '-'.
      if (k + 1 == args.size()) return Fail("-o needs a file name\n" + std::string(kUsage));
      output = args[++k];
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("unknown option " + arg + "\n" + kUsage);
    } else if (input.empty()) {
      input = arg;
    } else {
      return Fail("more than one input file\n" + std::string(kUsage));
    }
  }
  if (input.empty()) return Fail(std::string("no input file\n") + kUsage);
  // This check runs after the loop, so "--trace -d" and "-d --trace" are rejected alike.
  if (disassemble && trace) return Fail("--trace is for assembling");
  return disassemble ? DisassembleFile(input, output) : AssembleFile(input, output, trace);
}

}  // namespace vorlax::vasm
