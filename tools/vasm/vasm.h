// vasm: the assembler and disassembler of class files. The command-line
// program is a thin shell around these calls; tests use them directly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vm/class_file.h"

namespace vorlax::vasm {

// An error at a place in a source text: "file:line:col: message".
struct Diagnostic {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;

  std::string Text() const;
};

struct AssembledClass {
  ClassRecord record;
  // The class carries debug data (file name, source lines, local names) or
  // asked for debug text with ".debug".
  bool has_debug = false;
};

struct Program {
  std::vector<AssembledClass> classes;
};

// Assembles a source text. False with at least one diagnostic on error.
bool Assemble(std::string_view source, const std::string& file_name, Program& program,
              std::vector<Diagnostic>& errors);

// The class file: every class (with its debug text unless
// `separate_trace`), then the end word.
std::vector<uint8_t> WriteClassFile(const Program& program, bool separate_trace);

// One trace file per class that has debug data: (class name, text).
std::vector<std::pair<std::string, std::string>> TraceFiles(const Program& program);

// Reads a class file's records (check messages go to `error`, as the engine
// would report them). False when the file is damaged.
bool ReadClassFile(const uint8_t* data, size_t size, const std::string& name, std::vector<ClassRecord>& records,
                   bool& has_end_word, std::string& error);

struct Disassembly {
  std::string text;
  // Set when assembling the text would not give the same bytes back (a
  // layout the syntax cannot express), with what differs.
  std::string note;
};

// Disassembles a class file into vasm syntax. False (with `error`) when the
// file cannot be read.
bool Disassemble(const uint8_t* data, size_t size, const std::string& name, Disassembly& out, std::string& error);

// The command line: `vasm [-o OUT.zcl] [--trace] FILE.vasm`, `vasm -d
// FILE.zcl [-o OUT.vasm]`. Returns the exit code.
int RunVasm(const std::vector<std::string>& args);

}  // namespace vorlax::vasm
