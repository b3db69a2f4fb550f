// The disassembler: class file to vasm text. It writes every table in the
// order the file holds it (all strings first, then one declaration per
// reference entry), so that assembling the text fills the tables the same
// way; names are written symbolically wherever the assembler's look-up would
// find the same entry, and as raw @indices otherwise. The result is checked
// by assembling it again.
#include <algorithm>
#include <set>

#include "messages/messages.h"
#include "vasm/vasm.h"
#include "vasm/vasm_lexer.h"
#include "vasm/vasm_syntax.h"
#include "vm/opcodes.h"

namespace vorlax::vasm {
namespace {

// Collects the reader's check messages instead of stopping the program.
class CollectingSink : public MessageSink {
 public:
  // Keeps only the first error, which ReadClassFile reports if the read fails; warnings and
  // printed output are discarded.
  void Error(const std::string& text) override {
    if (first_error.empty()) first_error = text;
  }
  void Warning(const std::string&) override {}
  void Print(uint32_t, const std::string&) override {}
  std::string first_error;
};

// Uppercase digits with leading zeros dropped, keeping at least the last digit. For example, 0xA0
// gives "0xA0" and 0 gives "0x0".
std::string Hex(uint32_t word) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  bool started = false;
  for (int shift = 28; shift >= 0; shift -= 4) {
    int digit = static_cast<int>((word >> shift) & 15);
    if (digit || started || shift == 0) {
      text.push_back(kDigits[digit]);
      started = true;
    }
  }
  return text;
}

// Used by NameToken so that a name the parser would read as an integer is quoted instead.
bool LooksLikeNumber(const std::string& text) {
  int64_t value = 0;
  return ParseInteger(text, value);
}

// A plain name: bare when it reads back the same, quoted otherwise.
std::string NameToken(const std::string& name) {
  // A bare token must also not look like a raw @index, a label definition (trailing ':') or a
  // number, since any of those would read back as something other than a name.
  if (IsBareWord(name) && name[0] != '@' && name.back() != ':' && !LooksLikeNumber(name)) return name;
  return QuoteString(name);
}

// An unqualified item name: a bare word must not split at a dot.
std::string ItemToken(const std::string& name) {
  size_t dot = name.find('.');
  size_t paren = name.find('(');
  // The name counts as splitting only when a dot lies strictly inside it and before any '('. So
  // "a.b" is quoted, while ".a", "a." and "f(a.b)" go through NameToken.
  bool splits = dot != std::string::npos && dot > 0 && dot + 1 < name.size() && (paren == std::string::npos || dot < paren);
  if (!splits) return NameToken(name);
  return QuoteString(name);
}

// Prints one ClassRecord as vasm text. tables_ answers the same look-ups the assembler makes, so
// each symbolic token is checked to resolve back to the entry it came from. Cursors into the debug
// lines and local names are shared between the table pass and the method bodies.
class RecordPrinter {
 public:
  explicit RecordPrinter(ClassRecord& record) : record_(record), tables_(record) {}

  // CollectLabels must run first: PrintCode needs every instruction start and branch target of
  // every body before the first body is printed.
  std::string Print() {
    CollectLabels();
    PrintHeader();
    PrintTables();
    return out_;
  }

 private:
  const char* Str(int32_t k) const { return record_.String(k); }

  void Line(const std::string& text) { out_ += text + "\n"; }

  // Adds an attribute only where the entry differs from what the directive implies, plus any
  // nonzero fixup or reserved value. For example, if a directive implies flags 0 and the entry
  // holds 2, the result is " flags=2".
  std::string RefAttributes(const RefEntry& ref, uint32_t flags, int32_t classI, int32_t dataI) {
    std::string text;
    if (ref.flags != flags) text += " flags=" + std::to_string(ref.flags);
    if (ref.classI != classI) text += " classi=" + std::to_string(ref.classI);
    if (ref.dataI != dataI) text += " data=" + std::to_string(ref.dataI);
    if (ref.stored_fixupR != 0) text += " fixup=" + std::to_string(ref.stored_fixupR);
    if (ref.reserved != 0) text += " reserved=" + std::to_string(ref.reserved);
    return text;
  }

  // "Class.name" when the assembler's look-up of that text finds entry k.
  std::string QualifiedToken(int32_t k) {
    // Returns "" whenever the symbolic text would resolve to a different entry, so callers fall
    // back to another form.
    const RefEntry& ref = record_.refs[static_cast<size_t>(k)];
    const char* name = Str(ref.nameI);
    if (!name) return std::string();
    // An entry owned by the class itself (classI 1) is written unqualified.
    if (ref.classI == 1) {
      return tables_.FindItemRef(ref.type, 1, name) == k ? ItemToken(name) : std::string();
    }
    // The owner's entry must already exist when the assembler reaches entry k.
    if (ref.classI < 1 || ref.classI >= k) return std::string();
    const RefEntry& owner = record_.refs[static_cast<size_t>(ref.classI)];
    const char* class_name = Str(owner.nameI);
    if (owner.type != REF_CLASS || !class_name || tables_.FindClassRef(class_name) != ref.classI) return std::string();
    std::string qualifier = class_name;
    // The qualifier must be a bare word with no dot and no leading '@', so that "Class.name"
    // splits at exactly that dot.
    if (!IsBareWord(qualifier) || qualifier.find('.') != std::string::npos || qualifier[0] == '@') return std::string();
    if (tables_.FindItemRef(ref.type, ref.classI, name) != k) return std::string();
    std::string item = name;
    // The item part keeps its own quoting when it is not a bare word, e.g. Owner."odd name".
    if (IsBareWord(item)) return qualifier + "." + item;
    return qualifier + "." + QuoteString(item);
  }

  // Returns "" for an index out of range, a non-class entry or a name whose look-up finds another
  // entry; callers then print a raw @index.
  std::string ClassToken(int32_t k) {
    if (k < 1 || k > record_.RefCount()) return std::string();
    const RefEntry& ref = record_.refs[static_cast<size_t>(k)];
    const char* name = Str(ref.nameI);
    if (ref.type != REF_CLASS || !name || tables_.FindClassRef(name) != k) return std::string();
    return NameToken(name);
  }

  void PrintHeader() {
    // Entry 1 describes the class itself, and its attributes are measured against flags 0, classi
    // 1 and data 0. A default RefEntry stands in when the table has no entry 1.
    const RefEntry& self = record_.refs.size() > 1 ? record_.refs[1] : RefEntry{};
    Line(".class " + NameToken(record_.name) + RefAttributes(self, 0, 1, 0));
    bool any_header = false;
    // The .header line is emitted only when at least one header word is nonzero.
    for (uint32_t word : record_.header) any_header |= word != 0;
    if (any_header) {
      std::string text = ".header";
      for (uint32_t word : record_.header) text += " " + std::to_string(word);
      Line(text);
    }
    if (record_.debug.from_class_file) Line(".debug");
    if (record_.debug.has_file_name) Line(".file " + QuoteString(record_.debug.file_name));
    // Strings are printed from index 2 in table order, so reassembly assigns the same indices.
    for (int32_t k = 2; k <= record_.StringCount(); ++k) Line(".string " + QuoteString(Str(k)));
  }

  // A zero payload prints no initializer. A float that FormatFloat cannot render (empty result) is
  // written as raw hex bits.
  void PrintValue(const char* directive, const Value& value, const std::string& name) {
    std::string text = std::string(directive) + " " + FormatType(value.type);
    if (!name.empty()) text += " " + NameToken(name);
    if (value.payload != 0) {
      std::string number = value.type == FLOAT ? FormatFloat(PayloadAsFloat(value.payload)) : std::to_string(value.payload);
      text += " = " + (number.empty() ? "raw " + Hex(static_cast<uint32_t>(value.payload)) : number);
    }
    Line(text);
  }

  // Nameless slots up to (not including) slot `until`.
  void FlushSlots(const char* directive, const std::vector<Value>& table, int32_t& cursor, int32_t until) {
    while (cursor + 1 < until && cursor + 1 < static_cast<int32_t>(table.size())) {
      ++cursor;
      PrintValue(directive, table[static_cast<size_t>(cursor)], std::string());
    }
  }

  // Walks the reference entries from 2 in file order, emitting one directive per entry. The
  // members, statics and codes counters record how far each data table has been printed, so that
  // value slots and code bodies come out interleaved in the same order.
  void PrintTables() {
    int32_t members = 0, statics = 0, codes = 0;
    size_t frameworks = 0;
    for (int32_t k = 2; k <= record_.RefCount(); ++k) {
      const RefEntry& ref = record_.refs[static_cast<size_t>(k)];
      const char* name = Str(ref.nameI);
      // An entry with a fixup or reserved value cannot be declared in a shorthand form that drops
      // those fields.
      bool plain = ref.stored_fixupR == 0 && ref.reserved == 0;
      if (ref.type == REF_CLASS && name) {
        std::string token = ClassToken(k);
        // Framework entries become .parent for the first and .framework for the rest, but only
        // when entry k is the next listed framework and has default fields. Otherwise the entry is
        // a plain .ref class.
        if (frameworks < record_.frameworks.size() && record_.frameworks[frameworks] == k && !token.empty() && plain &&
            ref.flags == 0 && ref.classI == 0 && ref.dataI == 0) {
          Line((frameworks == 0 ? ".parent " : ".framework ") + token);
          ++frameworks;
        } else {
          Line(".ref class " + NameToken(name) + RefAttributes(ref, 0, 0, 0));
        }
        continue;
      }
      if (ref.type == REF_STRING && name) {
        Line(".ref string " + QuoteString(name) + RefAttributes(ref, 0, 0, 0));
        continue;
      }
      bool own = ref.classI == 1 && name && plain && tables_.FindItemRef(ref.type, 1, name) == k;
      // A member is declared in place only if its slot lies beyond those printed. The unnamed
      // slots before it are flushed first, so slot numbers match. For example, with members at 1
      // and dataI 4, slots 2 and 3 print nameless, then slot 4 prints with the name.
      if (own && ref.type == REF_MEMBER && ref.flags == 0 && ref.dataI > members) {
        FlushSlots(".member", record_.members, members, ref.dataI);
        ++members;
        PrintValue(".member", record_.members[static_cast<size_t>(members)], name);
        continue;
      }
      if (own && ref.type == REF_STATIC && ref.flags == VAR_STATIC && ref.dataI > statics) {
        FlushSlots(".static", record_.statics, statics, ref.dataI);
        ++statics;
        PrintValue(".static", record_.statics[static_cast<size_t>(statics)], name);
        continue;
      }
      // A method with code must use the next code entry (codes + 1) so that reassembly numbers its
      // body the same. dataI 0 prints as nocode.
      if (ref.type == REF_METHOD && ref.classI == 1 && name && tables_.FindItemRef(REF_METHOD, 1, name) == k &&
          (ref.dataI == 0 || ref.dataI == codes + 1)) {
        if (ref.dataI != 0) ++codes;
        PrintMethod(ref, name);
        continue;
      }
      // Method, member and static entries not declared above become .ref lines. The unqualified
      // fallback implies classi 1, so attributes are measured against 1 in that case.
      if (ref.type >= REF_METHOD && ref.type <= REF_STATIC && name) {
        const char* kinds[] = {"method", "member", "static"};
        std::string token = QualifiedToken(k);
        std::string attributes;
        if (token.empty()) {
          token = ItemToken(name);
          attributes = RefAttributes(ref, ref.type == REF_STATIC ? VAR_STATIC : 0, 1, 0);
        } else {
          attributes = RefAttributes(ref, ref.type == REF_STATIC ? VAR_STATIC : 0, ref.classI, 0);
        }
        // kinds is indexed by type minus REF_METHOD, which relies on the three types being
        // consecutive, as the range test above assumes.
        Line(std::string(".ref ") + kinds[ref.type - REF_METHOD] + " " + token + attributes);
        continue;
      }
      // Any other entry, including one with no name string, is written with its raw type and name
      // index.
      Line(".ref type " + std::to_string(ref.type) + " namei=" + std::to_string(ref.nameI) +
           RefAttributes(ref, 0, 0, 0));
    }
    // Slots left after the last reference entry are printed nameless, up to each table's count.
    FlushSlots(".member", record_.members, members, record_.MemberCount() + 1);
    FlushSlots(".static", record_.statics, statics, record_.StaticCount() + 1);
    for (; frameworks < record_.frameworks.size(); ++frameworks) {
      std::string token = ClassToken(record_.frameworks[frameworks]);
      // Frameworks not matched in the walk are listed afterwards, as a raw @index when no class
      // token resolves.
      Line(".framework " + (token.empty() ? std::string("@") + std::to_string(record_.frameworks[frameworks]) : token));
    }
    for (int32_t name : record_.autoloads) Line(".autoload " + NameToken(Str(name)));
    // Local names that no method body consumed are written as explicit .localname lines.
    for (; local_cursor_ < record_.debug.local_names.size(); ++local_cursor_) {
      const LocalName& local = record_.debug.local_names[local_cursor_];
      Line(".localname " + QuoteString(local.method) + " " + std::to_string(local.index) + " " + QuoteString(local.name));
    }
    // Debug lines not placed inside a body are printed with an explicit at= position.
    for (; line_cursor_ < record_.debug.lines.size(); ++line_cursor_) PrintSourceLine(record_.debug.lines[line_cursor_], true);
    // Flags a mismatch when code entries were not all reached through method entries in order;
    // Disassemble uses this for its note.
    if (codes != record_.CodeCount()) unprinted_code_ = true;
  }

  void PrintSourceLine(const SourceLine& line, bool explicit_position) {
    // Inside a method body the line is indented. Position -1 is written as nocode.
    std::string text = std::string(in_method_ ? "  " : "") + ".line " + std::to_string(line.line) + " " + QuoteString(line.text);
    if (line.position == -1) {
      text += " nocode";
    } else if (explicit_position) {
      text += " at=" + std::to_string(line.position);
    }
    Line(text);
  }

  std::string MethodFlags(uint32_t flags) {
    std::string text;
    if (flags & METHOD_PRIVATE) text += " private";
    if (flags & METHOD_STATIC) text += " static";
    if (flags & METHOD_FRAMEWORK) text += " framework";
    if (flags & METHOD_SCRIPT) text += " script";
    return text;
  }

  void PrintMethod(const RefEntry& ref, const std::string& name) {
    // The low four flag bits print as keywords. Any higher bit makes the whole value print as
    // flags=.
    std::string text = ".method " + NameToken(name) + MethodFlags(ref.flags & 15);
    std::string attributes;
    if (ref.flags & ~15u) attributes += " flags=" + std::to_string(ref.flags);
    if (ref.stored_fixupR) attributes += " fixup=" + std::to_string(ref.stored_fixupR);
    if (ref.reserved) attributes += " reserved=" + std::to_string(ref.reserved);
    if (ref.dataI == 0) {
      Line(text + " nocode" + attributes);
      return;
    }
    const CodeEntry& entry = record_.code_entries[static_cast<size_t>(ref.dataI)];
    // An entry without a local block prints as inherit and has no body.
    if (entry.local_offset == kNoLocalBlock) {
      Line(text + " inherit" + attributes);
      return;
    }
    Line(text + attributes);
    LocalBlock block = record_.LocalBlockAt(entry.local_offset);
    int32_t n = block.LocalCount();
    // Names of this method's locals, consumed in the order the debug text has them.
    std::vector<std::string> names(static_cast<size_t>(n) + 1);
    int32_t last = 0;
    while (local_cursor_ < record_.debug.local_names.size()) {
      const LocalName& local = record_.debug.local_names[local_cursor_];
      // Consumption stops at the first entry that does not fit this method: another method, a
      // non-increasing or out-of-range index, an empty name, or a duplicate. Such entries are left
      // for the final .localname pass.
      if (local.method != name || local.index <= last || local.index > n || local.name.empty()) break;
      bool taken = false;
      for (const std::string& other : names) taken |= other == local.name;
      if (taken) break;
      names[static_cast<size_t>(local.index)] = local.name;
      last = local.index;
      ++local_cursor_;
    }
    local_names_ = names;
    // Locals are printed eight per .locals line, e.g. 19 locals take three lines of 8, 8 and 3.
    for (int32_t k = 1; k <= n; k += 8) {
      std::string locals = "  .locals";
      for (int32_t j = k; j <= n && j < k + 8; ++j) {
        locals += (j == k ? " " : ", ") + FormatType(block.LocalType(j));
        if (!names[static_cast<size_t>(j)].empty()) locals += " " + NameToken(names[static_cast<size_t>(j)]);
      }
      Line(locals);
    }
    if (block.ArgCount() != 0) Line("  .args " + std::to_string(block.ArgCount()));
    in_method_ = true;
    // in_method_ makes PrintSourceLine indent the .line lines emitted inside the body.
    PrintCode(static_cast<size_t>(entry.code_offset), BodyEnd(static_cast<size_t>(entry.code_offset)));
    in_method_ = false;
    Line(".end");
  }

  // A body runs to the next body's start or the end of the code.
  size_t BodyEnd(size_t start) const {
    // The end is the smallest code offset greater than start among entries that have a body, or
    // the code size if there is none. Each call scans all entries.
    size_t end = record_.code.size();
    for (int32_t k = 1; k <= record_.CodeCount(); ++k) {
      const CodeEntry& entry = record_.code_entries[static_cast<size_t>(k)];
      if (entry.local_offset == kNoLocalBlock) continue;
      size_t offset = static_cast<size_t>(entry.code_offset);
      if (offset > start && offset < end) end = offset;
    }
    return end;
  }

  // Decodes every body once to record each instruction start and each branch target. A REL32
  // operand is a signed offset from the instruction's own offset. pending_ begins as a copy of the
  // starts and is drained as PrintCode passes each one.
  void CollectLabels() {
    for (int32_t k = 1; k <= record_.CodeCount(); ++k) {
      const CodeEntry& entry = record_.code_entries[static_cast<size_t>(k)];
      if (entry.local_offset == kNoLocalBlock) continue;
      size_t offset = static_cast<size_t>(entry.code_offset);
      size_t end = BodyEnd(offset);
      while (offset < end) {
        Instruction instruction;
        // Decoding stops at the first undecodable byte; PrintCode later emits the rest of that
        // body as .byte.
        if (DecodeInstruction(record_.code.data(), end, offset, instruction) != DecodeResult::kOk) break;
        starts_.insert(offset);
        if (GetOpcodeInfo(instruction.opcode).operand == OperandKind::kREL32)
          targets_.insert(static_cast<int64_t>(offset) + static_cast<int32_t>(instruction.operand));
        offset += instruction.length;
      }
    }
    pending_ = starts_;
  }

  std::string Label(int64_t offset) const { return "L" + std::to_string(offset); }

  // Emits pending debug lines until one belongs to a later instruction start that has not been
  // printed yet. A line at the current offset needs no at=. A line at -1 prints as nocode. Any
  // other position, such as one that is not an instruction start or was already passed, gets an
  // explicit at=.
  void PrintLinesBefore(size_t offset) {
    while (line_cursor_ < record_.debug.lines.size()) {
      const SourceLine& line = record_.debug.lines[line_cursor_];
      if (line.position != -1 && static_cast<size_t>(line.position) != offset && line.position >= 0 &&
          pending_.count(static_cast<size_t>(line.position)))
        break;
      PrintSourceLine(line, line.position != -1 && static_cast<size_t>(line.position) != offset);
      ++line_cursor_;
    }
  }

  std::string Operand(const Instruction& instruction) {
    const OpcodeInfo& info = GetOpcodeInfo(instruction.opcode);
    uint32_t operand = instruction.operand;
    int32_t index = static_cast<int32_t>(operand);
    // The raw form is "@" followed by the table index.
    auto raw = [](int32_t k) { return "@" + std::to_string(k); };
    // A nonzero upper 16 bits of the operand are appended as a second value. For example, an upper
    // half of 3 gives "token, 3".
    auto with_count = [&](std::string token) {
      uint32_t high = operand >> 16;
      return high ? token + ", " + std::to_string(high) : token;
    };
    switch (info.operand) {
      case OperandKind::kNONE: return std::string();
      case OperandKind::kU8: return std::to_string(operand);
      case OperandKind::kI32:
      case OperandKind::kSYSCALL: return std::to_string(index);
      case OperandKind::kF32: {
        std::string text = FormatFloat(PayloadAsFloat(index));
        return text.empty() ? "raw " + Hex(operand) : text;
      }
      case OperandKind::kREL32: {
        // The target is relative to the instruction's offset. It gets a label only if it is an
        // instruction start; otherwise the relative number is kept.
        int64_t target = static_cast<int64_t>(instruction.offset) + index;
        if (target >= 0 && starts_.count(static_cast<size_t>(target))) return Label(target);
        return std::to_string(index);
      }
      case OperandKind::kSTRING: {
        const char* text = Str(index);
        // A quoted string is used only if the assembler's look-up of that text returns this same
        // index.
        return text && tables_.FindString(text) == index ? QuoteString(text) : raw(index);
      }
      case OperandKind::kCLASS: {
        std::string token = ClassToken(index);
        return token.empty() ? raw(index) : token;
      }
      case OperandKind::kMETHOD:
      case OperandKind::kMODE_METHOD: {
        std::string token = Item(index, REF_METHOD);
        if (info.operand == OperandKind::kMETHOD) return token;
        return std::to_string(instruction.mode) + ", " + token;
      }
      case OperandKind::kMEMBER: return with_count(Item(OperandIndex(operand), REF_MEMBER));
      case OperandKind::kSTATIC: return with_count(Item(OperandIndex(operand), REF_STATIC));
      case OperandKind::kLOCAL: {
        int32_t slot = OperandIndex(operand);
        std::string token = std::to_string(slot);
        if (slot >= 1 && static_cast<size_t>(slot) < local_names_.size() && !local_names_[static_cast<size_t>(slot)].empty()) {
          const std::string& name = local_names_[static_cast<size_t>(slot)];
          bool first = true;
          // A name is used only for the first slot that carries it; later slots with the same name
          // print as numbers so they cannot resolve to the earlier slot.
          for (int32_t j = 1; j < slot; ++j) first &= local_names_[static_cast<size_t>(j)] != name;
          if (first) token = NameToken(name);
        }
        return with_count(token);
      }
      case OperandKind::kTYPE: return FormatType(operand);
      case OperandKind::kHANDLER:
      // These operand kinds print no operand text.
      case OperandKind::kSTRING_HANDLE: return std::string();
    }
    return std::string();
  }

  std::string Item(int32_t k, uint32_t type) {
    // Falls back to @k when the index is out of range, the entry has another type, or no qualified
    // token resolves back to k.
    if (k < 1 || k > record_.RefCount() || record_.refs[static_cast<size_t>(k)].type != type) return "@" + std::to_string(k);
    std::string token = QualifiedToken(k);
    return token.empty() ? "@" + std::to_string(k) : token;
  }

  void PrintBytes(const uint8_t* bytes, size_t count) {
    std::string text = "  .byte";
    for (size_t k = 0; k < count; ++k) text += (k ? ", " : " ") + std::to_string(bytes[k]);
    Line(text);
  }

  void PrintCode(size_t offset, size_t end) {
    while (offset < end) {
      PrintLinesBefore(offset);
      pending_.erase(offset);
      // The label is printed only at offsets that some branch in CollectLabels targets.
      if (targets_.count(static_cast<int64_t>(offset))) Line(Label(static_cast<int64_t>(offset)) + ":");
      Instruction instruction;
      DecodeResult result = DecodeInstruction(record_.code.data(), end, offset, instruction);
      if (result != DecodeResult::kOk) {
        // Not an instruction: the rest of the body as bytes.
        PrintBytes(record_.code.data() + offset, end - offset);
        return;
      }
      const OpcodeInfo& info = GetOpcodeInfo(instruction.opcode);
      // vm_only opcodes get no mnemonic; their bytes are written as .byte for exactly the
      // instruction's length.
      if (info.vm_only) {
        PrintBytes(record_.code.data() + offset, instruction.length);
      } else {
        std::string operand = Operand(instruction);
        Line("  " + std::string(info.mnemonic) + (operand.empty() ? "" : " " + operand));
      }
      offset += instruction.length;
    }
  }

  // A reference to the caller's record, which must outlive the printer.
  ClassRecord& record_;
  ClassTables tables_;
  std::string out_;
  // Offsets of every decoded instruction start, across all bodies.
  std::set<size_t> starts_;
  std::set<size_t> pending_;
  // Branch targets as signed values, since a relative jump can point before offset 0.
  std::set<int64_t> targets_;
  std::vector<std::string> local_names_;
  size_t local_cursor_ = 0;
  size_t line_cursor_ = 0;
  bool in_method_ = false;

 public:
  // Read by Disassemble after Print to add a hint to its note.
  bool unprinted_code_ = false;
};

}  // namespace

// Swaps the global message sink for a collecting one while reading and restores it on both paths.
// It reads records until the status is no longer kRecord, and succeeds only when the read ends
// with kEnd.
bool ReadClassFile(const uint8_t* data, size_t size, const std::string& name, std::vector<ClassRecord>& records,
                   bool& has_end_word, std::string& error) {
  Messages& messages = Messages::Instance();
  MessageSink* saved = messages.sink;
  CollectingSink sink;
  messages.sink = &sink;
  ClassFileInput input(data, size, name);
  has_end_word = false;
  bool ok = true;
  for (;;) {
    // Checks for a fixed four-byte marker at the current position before each read. Once set,
    // has_end_word stays true.
    if (input.Remaining() >= 4 && data[input.position()] == 0x44 && data[input.position() + 1] == 0x4E &&
        data[input.position() + 2] == 0x49 && data[input.position() + 3] == 0x42)
      has_end_word = true;
    ClassRecord record;
    ClassReadStatus status = ReadClassRecord(input, record);
    if (status == ClassReadStatus::kRecord) {
      records.push_back(std::move(record));
      continue;
    }
    ok = status == ClassReadStatus::kEnd;
    break;
  }
  messages.sink = saved;
  if (!ok) error = sink.first_error;
  return ok;
}

// Returns false only when the file cannot be read. Round-trip failures still return true, with a
// note explaining them.
bool Disassemble(const uint8_t* data, size_t size, const std::string& name, Disassembly& out, std::string& error) {
  std::vector<ClassRecord> records;
  bool has_end_word = false;
  if (!ReadClassFile(data, size, name, records, has_end_word, error)) return false;
  out = Disassembly{};
  bool unprinted_code = false;
  for (size_t k = 0; k < records.size(); ++k) {
    // Records are separated by a blank line.
    if (k) out.text += "\n";
    RecordPrinter printer(records[k]);
    out.text += printer.Print();
    unprinted_code |= printer.unprinted_code_;
  }
  // Check the round trip.
  Program program;
  std::vector<Diagnostic> errors;
  if (!Assemble(out.text, name, program, errors)) {
    out.note = "the listing does not assemble: " + errors[0].Text();
    return true;
  }
  // The listing is reassembled without trace, so debug data goes into the class file, and the
  // result is compared byte for byte with the input.
  std::vector<uint8_t> bytes = WriteClassFile(program, false);
  if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) {
    size_t at = 0;
    while (at < bytes.size() && at < size && bytes[at] == data[at]) ++at;
    out.note = "assembling this listing gives a file that differs from " + name + " at byte " + std::to_string(at) +
               " (a table layout the syntax does not express";
    if (unprinted_code) out.note += "; some code entries are not named by a method entry in order";
    if (!has_end_word) out.note += "; the file has no end word";
    out.note += ")";
  }
  return true;
}

}  // namespace vorlax::vasm
