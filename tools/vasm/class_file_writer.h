// Writes class records in the class file layout: the inverse of the reader,
// used by the assembler and by tests that need class files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vm/class_file.h"

namespace vorlax {

// The debug lines of a record in the order they are written: the file-name
// line (when the record names a file), the source lines, the local names and
// the end line "%". Not scrambled, without line ends.
std::vector<std::string> DebugTextLines(const DebugData& debug);

// An empty text when every debug line can be written and read back as it
// is; otherwise what is wrong (a line end or NUL inside a text, an at sign
// inside a method or local name, a line longer than a reader keeps).
std::string CheckDebugData(const DebugData& debug);

// Appends one record: every table as the record holds it (fixupR as
// stored_fixupR), then either the debug switch, the scrambled debug lines
// and one marker, or, without debug text, two markers.
void WriteClassRecord(const ClassRecord& record, bool with_debug_text, std::vector<uint8_t>& out);

// Appends the word that ends a class file.
void WriteClassFileEnd(std::vector<uint8_t>& out);

// A trace file's text: the debug lines, plain, each ending in CR LF.
std::string TraceFileText(const DebugData& debug);

}  // namespace vorlax
