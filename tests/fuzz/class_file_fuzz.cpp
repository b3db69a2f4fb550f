// fuzz-links: vorlax_vm
// The class file reader on arbitrary bytes: every record is read through a
// block of exactly the input's size, then every table the reader accepted is
// walked the way the class table and the interpreter will walk it, so that an
// index or offset the reader let through shows up as a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "messages/messages.h"
#include "vm/class_file.h"
#include "vm/opcodes.h"

namespace {

// Check failures are reported and reading stops; nothing to show here.
class QuietSink : public vorlax::MessageSink {
 public:
  void Error(const std::string&) override {}
  void Warning(const std::string&) override {}
  void Print(uint32_t, const std::string&) override {}
};

void Walk(vorlax::ClassRecord& record) {
  using namespace vorlax;
  size_t sum = record.name.size();
  for (int32_t k = 1; k <= record.StringCount(); ++k) sum += std::strlen(record.String(k));
  for (int32_t k = 1; k <= record.RefCount(); ++k) {
    const RefEntry& ref = record.refs[static_cast<size_t>(k)];
    if (const char* name = record.RefName(k)) sum += std::strlen(name);
    if (ref.type == REF_METHOD && ref.classI == 1 && ref.dataI > 0) sum += record.code_entries[static_cast<size_t>(ref.dataI)].method_id;
    if (ref.type == REF_MEMBER && ref.classI == 1) sum += record.members[static_cast<size_t>(ref.dataI)].type;
    if (ref.type == REF_STATIC && ref.classI == 1) sum += record.statics[static_cast<size_t>(ref.dataI)].type;
    if (ref.type >= REF_METHOD && ref.type <= REF_STATIC) sum += record.refs[static_cast<size_t>(ref.classI)].type;
  }
  for (int32_t framework : record.frameworks) sum += std::strlen(record.RefName(framework));
  for (int32_t name : record.autoloads) sum += std::strlen(record.String(name));
  for (int32_t k = 1; k <= record.CodeCount(); ++k) {
    const CodeEntry& entry = record.code_entries[static_cast<size_t>(k)];
    if (entry.local_offset == kNoLocalBlock) continue;
    LocalBlock block = record.LocalBlockAt(entry.local_offset);
    if (!block.valid()) __builtin_trap();  // the reader must have refused it
    for (int32_t j = 1; j <= block.LocalCount(); ++j) sum += block.LocalType(j);
    size_t offset = static_cast<size_t>(entry.code_offset);
    for (int steps = 0; offset < record.code.size() && steps < 256; ++steps) {
      Instruction instruction;
      if (DecodeInstruction(record.code.data(), record.code.size(), offset, instruction) != DecodeResult::kOk) break;
      sum += instruction.operand;
      offset += instruction.length;
    }
  }
  for (int32_t position : {-1, 0, 7, 1000}) sum += static_cast<size_t>(FindSourceLine(record, position) + 1);
  if (!record.debug.local_names.empty()) {
    const LocalName& local = record.debug.local_names.front();
    sum += FindLocalName(record, local.method, local.index).size();
  }
  if (sum == 0x5A5A5A5A) __builtin_trap();  // keeps the walk from being optimised away
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietSink sink;
  vorlax::Messages::Instance().sink = &sink;

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  vorlax::ClassFileInput input(bytes.get(), size, "fuzz.zcl");
  for (int records = 0; records < 64; ++records) {
    vorlax::ClassRecord record;
    if (vorlax::ReadClassRecord(input, record) != vorlax::ClassReadStatus::kRecord) break;
    Walk(record);
  }

  // The same bytes as a plain trace file.
  vorlax::ClassFileInput trace(bytes.get(), size, "fuzz.trace");
  vorlax::ClassRecord traced;
  vorlax::ReadDebugText(trace, traced, false);
  Walk(traced);
  return 0;
}
