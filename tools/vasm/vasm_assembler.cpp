// The assembler: source text to class records. Two passes over each class:
// the first enters every declaration (so that code may use a method, member
// or static declared further down, and so that declarations fill the tables
// in the order they are written), the second lays out code and debug lines
// in text order.
#include <map>
#include <optional>

#include "vasm/vasm.h"
#include "vasm/vasm_lexer.h"
#include "vasm/vasm_syntax.h"
#include "vasm/class_file_writer.h"
#include "vm/opcodes.h"

namespace vorlax::vasm {
namespace {

using Tokens = std::vector<Token>;

// One source line's tokens with its line number. Both passes walk the same statement vector, and
// DeclareMethod keys statement_method_ by a Statement's address, so that vector must stay in place
// between the passes.
struct Statement {
  int line = 0;
  Tokens tokens;
};

// kBody methods get a code entry, a local block and instructions. kInherit methods get a code
// entry whose local_offset is kNoLocalBlock. kNoCode methods get neither and keep code_index 0.
enum class MethodKind { kBody, kInherit, kNoCode };

struct MethodInfo {
  std::string name;
  MethodKind kind = MethodKind::kBody;
  // Index into record.code_entries; 0 means the method has no code entry.
  int32_t code_index = 0;
  // Local types in declaration order; the k-th local here is slot k+1, and slot 0 is reached as
  // me.
  std::vector<ValueType> local_types;
  std::vector<std::string> local_names;  // "" for an unnamed local
  // Set by .args and checked at .end, where it must not exceed the number of locals.
  int32_t args = 0;
};

// A jump whose label is resolved after pass 2 by ResolveFixups.
struct Fixup {
  size_t at = 0;            // where the rel32 goes
  uint32_t from = 0;        // the jump's opcode offset
  std::string label;
  // Where the label was written, for the undefined-label diagnostic.
  int line = 0;
  int column = 0;
};

// A name operand: "[Class.]name", a quoted name, or "@N" for a raw index.
struct NameOperand {
  // When raw is set, index holds the number after @ and the name fields stay empty. qualified
  // means qualifier holds the part before the dot.
  bool raw = false;
  int32_t index = 0;
  bool qualified = false;
  std::string qualifier;
  std::string name;
};

// Assembles the statements of one .class into the AssembledClass it is given, writing directly
// into that class's record. A new instance is made for each class and used once through Run.
class ClassAssembler {
 public:
  ClassAssembler(const std::string& file, std::vector<Diagnostic>& errors, AssembledClass& out)
      : file_(file), errors_(errors), out_(out), record_(out.record), tables_(out.record) {}

  // Pass 1 declares everything, and any error it raises stops the class there. Only then are the
  // local blocks laid out, once every method is known. Pass 2 emits code and debug lines, and the
  // jump labels are patched last.
  void Run(const std::vector<Statement>& statements) {
    size_t errors_before = errors_.size();
    for (const Statement& s : statements) Declare(s);
    // A method still open after the last statement is reported at that statement.
    if (method_ >= 0) Error(statements.back().line, statements.back().tokens[0], "method \"" + methods_[static_cast<size_t>(method_)].name + "\" has no .end");
    if (errors_.size() != errors_before) return;
    LayOutLocals();
    // Pass 2 tracks the open method again from the start.
    method_ = -1;
    for (const Statement& s : statements) Emit(s);
    ResolveFixups();
    // has_debug may already be set by .debug; any debug content also sets it.
    out_.has_debug |= record_.debug.has_file_name || !record_.debug.lines.empty() || !record_.debug.local_names.empty();
    std::string debug_problem = CheckDebugData(record_.debug);
    // Debug problems belong to no single line, so they are reported at the .class statement.
    if (!debug_problem.empty()) Error(statements[0].line, statements[0].tokens[0], debug_problem);
  }

 private:
  // ---- reporting

  void Error(int line, const Token& at, const std::string& message) {
    // The column comes from the token, and the line from the statement.
    errors_.push_back(Diagnostic{file_, line, at.column, message});
  }

  // ---- operand helpers

  bool Integer(int line, const Token& token, int64_t low, int64_t high, int64_t& value, const char* what) {
    // Only word tokens are parsed, so a quoted "5" is refused; both bounds are inclusive.
    if (token.kind != TokenKind::kWord || !ParseInteger(token.text, value) || value < low || value > high) {
      Error(line, token, std::string("expected ") + what + " from " + std::to_string(low) + " to " + std::to_string(high));
      return false;
    }
    return true;
  }

  bool Word(int line, const Token& token, uint32_t& word, const char* what) {
    if (token.kind != TokenKind::kWord || !ParseWord(token.text, word)) {
      Error(line, token, std::string("expected ") + what + " (a 32-bit number)");
      return false;
    }
    return true;
  }

  bool Type(int line, const Token& token, ValueType& type) {
    if (token.kind != TokenKind::kWord || !ParseType(token.text, type)) {
      Error(line, token, "expected a type such as INT32, CHAR[] or OBJECT[][] (or a number)");
      return false;
    }
    return true;
  }

  bool Name(int line, const Token& token, std::string& name) {
    // Accepts a bare word or an unqualified string. A qualified string is refused, and so is a NUL
    // in any name.
    if (token.kind == TokenKind::kString && !token.qualified) {
      name = token.text;
    } else if (token.kind == TokenKind::kWord) {
      name = token.text;
    } else {
      Error(line, token, "expected a name");
      return false;
    }
    if (name.find('\0') != std::string::npos) {
      Error(line, token, "a name cannot hold a NUL character");
      return false;
    }
    return true;
  }

  bool ParseNameOperand(int line, const Token& token, NameOperand& out) {
    // Resets out first, so fields from an earlier use cannot carry over.
    out = NameOperand{};
    if (token.kind == TokenKind::kString) {
      out.name = token.text;
      out.qualified = token.qualified;
      out.qualifier = token.qualifier;
    } else if (token.kind == TokenKind::kWord) {
      const std::string& text = token.text;
      // A lone @ is read as a plain name. @5 gives raw index 5 with no table lookup, range-checked
      // against int32.
      if (text.size() > 1 && text[0] == '@') {
        int64_t index = 0;
        if (!ParseInteger(text.substr(1), index) || index < INT32_MIN || index > INT32_MAX) {
          Error(line, token, "expected a table index after @");
          return false;
        }
        out.raw = true;
        out.index = static_cast<int32_t>(index);
        return true;
      }
      size_t dot = text.find('.');
      size_t paren = text.find('(');
      // Splits at the first dot only when there is text on both sides and the dot comes before any
      // '('. So Foo.bar(I)V is qualified, while bar(a.b) and .x stay plain names.
      if (dot != std::string::npos && dot > 0 && dot + 1 < text.size() && (paren == std::string::npos || dot < paren)) {
        out.qualified = true;
        out.qualifier = text.substr(0, dot);
        out.name = text.substr(dot + 1);
      } else {
        out.name = text;
      }
    } else {
      Error(line, token, "expected a name");
      return false;
    }
    if (out.name.find('\0') != std::string::npos || out.qualifier.find('\0') != std::string::npos) {
      Error(line, token, "a name cannot hold a NUL character");
      return false;
    }
    return true;
  }

  // The classI of a qualified or plain item name (1: this class).
  int32_t OwnerOf(const NameOperand& operand) {
    // classI 1 stands for this class itself, as in the ref that .class adds.
    if (!operand.qualified) return 1;
    return tables_.ClassRef(operand.qualifier);
  }

  // A Method, Member or StaticVar entry for an operand; 0 after an error.
  int32_t ItemRef(int line, const Token& token, uint32_t type) {
    NameOperand operand;
    if (!ParseNameOperand(line, token, operand)) return 0;
    if (operand.raw) return operand.index;
    int32_t owner = OwnerOf(operand);
    int32_t k = tables_.FindItemRef(type, owner, operand.name);
    if (k) return k;
    const char* kind = type == REF_METHOD ? "method" : type == REF_MEMBER ? "member" : "static";
    if (owner == 1) {
      Error(line, token, std::string(kind) + " \"" + operand.name + "\" is not declared in class " + record_.name +
                             " (write Class." + operand.name + " for another class's)");
      return 0;
    }
    RefEntry entry;
    entry.type = type;
    // Static refs carry VAR_STATIC in flags, as in DeclareVariable.
    entry.flags = type == REF_STATIC ? VAR_STATIC : 0;
    entry.classI = owner;
    entry.nameI = tables_.StringIndex(operand.name);
    return tables_.AddRef(entry);
  }

  int32_t ClassOperand(int line, const Token& token) {
    NameOperand operand;
    if (!ParseNameOperand(line, token, operand)) return 0;
    if (operand.raw) return operand.index;
    // A dotted word was split by ParseNameOperand, so it is joined again to look up the whole
    // class name. For example, a.b.C is looked up as a.b.C.
    std::string name = operand.qualified ? operand.qualifier + "." + operand.name : operand.name;
    return tables_.ClassRef(name);
  }

  // `key=value` attributes at the end of a declaration.
  bool Attributes(int line, const Tokens& tokens, size_t from, std::map<std::string, uint32_t>& attributes,
                  std::initializer_list<const char*> allowed) {
    // Reads triples of key, =, value from `from` on, and refuses a trailing key without = and a
    // value. Keys outside `allowed` are refused, and a repeated key keeps its last value.
    for (size_t k = from; k < tokens.size(); k += 3) {
      if (k + 2 >= tokens.size() || tokens[k].kind != TokenKind::kWord || tokens[k + 1].kind != TokenKind::kEquals) {
        Error(line, tokens[k], "expected key=value");
        return false;
      }
      bool known = false;
      for (const char* key : allowed) known |= tokens[k].text == key;
      if (!known) {
        Error(line, tokens[k], "unknown attribute \"" + tokens[k].text + "\"");
        return false;
      }
      uint32_t value = 0;
      if (!Word(line, tokens[k + 2], value, "a value")) return false;
      attributes[tokens[k].text] = value;
    }
    return true;
  }

  // Applied after the declaration filled the entry, so an attribute overrides the computed field.
  // For example, fixup=7 sets stored_fixupR to 7.
  void ApplyRefAttributes(RefEntry& entry, const std::map<std::string, uint32_t>& attributes) {
    for (const auto& [key, value] : attributes) {
      // Values are read as 32-bit words, and the signed fields take the same bits, so 0xFFFFFFFF
      // becomes -1.
      int32_t v = static_cast<int32_t>(value);
      if (key == "flags") entry.flags = value;
      if (key == "classi") entry.classI = v;
      if (key == "namei") entry.nameI = v;
      if (key == "data") entry.dataI = v;
      if (key == "fixup") entry.stored_fixupR = v;
      if (key == "reserved") entry.reserved = v;
    }
  }

  // TYPE [NAME] [= VALUE | = raw WORD]
  bool Variable(const Statement& s, ValueType& type, std::string& name, int32_t& payload) {
    const Tokens& t = s.tokens;
    if (t.size() < 2) {
      Error(s.line, t[0], "expected a type");
      return false;
    }
    if (!Type(s.line, t[1], type)) return false;
    size_t k = 2;
    name.clear();
    if (k < t.size() && t[k].kind != TokenKind::kEquals) {
      if (!Name(s.line, t[k], name)) return false;
      ++k;
    }
    payload = 0;
    if (k == t.size()) return true;
    if (t[k].kind != TokenKind::kEquals || k + 1 >= t.size()) {
      Error(s.line, t[k], "expected = and a value");
      return false;
    }
    ++k;
    // raw stores the word unchanged for any type and skips the float conversion.
    if (t[k].kind == TokenKind::kWord && t[k].text == "raw") {
      uint32_t word = 0;
      if (k + 1 >= t.size() || !Word(s.line, t[k + 1], word, "raw payload")) {
        // Word has already reported a bad payload, so only a missing one needs its own message
        // here.
        if (k + 1 >= t.size()) Error(s.line, t[k], "expected a payload after raw");
        return false;
      }
      payload = static_cast<int32_t>(word);
      k += 2;
    } else if (type == FLOAT) {
      float f = 0;
      if (t[k].kind != TokenKind::kWord || !ParseFloat(t[k].text, f)) {
        Error(s.line, t[k], "expected a number");
        return false;
      }
      payload = FloatAsPayload(f);
      ++k;
    } else {
      uint32_t word = 0;
      if (!Word(s.line, t[k], word, "a value")) return false;
      payload = static_cast<int32_t>(word);
      ++k;
    }
    if (k != t.size()) {
      Error(s.line, t[k], "unexpected text after the value");
      return false;
    }
    return true;
  }

  bool ExpectCount(const Statement& s, size_t count) {
    if (s.tokens.size() == count) return true;
    // Points at the first extra token, or at the last token when operands are missing.
    const Token& at = s.tokens.size() > count ? s.tokens[count] : s.tokens.back();
    Error(s.line, at, s.tokens.size() > count ? "unexpected text" : "missing operand");
    return false;
  }

  // ---- pass 1: declarations

  void Declare(const Statement& s) {
    const Tokens& t = s.tokens;
    const std::string& word = t[0].text;
    if (t[0].kind != TokenKind::kWord) {
      Error(s.line, t[0], "expected a directive, label or instruction");
      return;
    }
    if (word == ".class") {
      std::string name;
      if (t.size() < 2 || !Name(s.line, t[1], name)) {
        if (t.size() < 2) Error(s.line, t[0], "expected the class name");
        return;
      }
      std::map<std::string, uint32_t> attributes;
      if (!Attributes(s.line, t, 2, attributes, {"flags", "classi", "data", "fixup", "reserved"})) return;
      record_.name = name;
      RefEntry entry;
      entry.type = REF_CLASS;
      // The class names itself with classI 1; attributes may still override it.
      entry.classI = 1;
      entry.nameI = tables_.StringIndex(name);
      ApplyRefAttributes(entry, attributes);
      tables_.AddRef(entry);
    } else if (word == ".header") {
      // Exactly kClassHeaderWords words must follow the directive.
      if (!ExpectCount(s, 1 + kClassHeaderWords)) return;
      for (int k = 0; k < kClassHeaderWords; ++k) {
        if (!Word(s.line, t[static_cast<size_t>(k) + 1], record_.header[k], "a header word")) return;
      }
    } else if (word == ".parent" || word == ".framework") {
      std::string name;
      if (!ExpectCount(s, 2) || !Name(s.line, t[1], name)) return;
      // The parent goes in as the first entry of frameworks, so it cannot come after a .framework.
      if (word == ".parent" && !record_.frameworks.empty()) {
        Error(s.line, t[0], ".parent must come before every .framework");
        return;
      }
      record_.frameworks.push_back(tables_.ClassRef(name));
    } else if (word == ".autoload") {
      std::string name;
      if (!ExpectCount(s, 2) || !Name(s.line, t[1], name)) return;
      // Autoloads hold string indices, not class refs.
      record_.autoloads.push_back(tables_.StringIndex(name));
    } else if (word == ".string") {
      if (!ExpectCount(s, 2)) return;
      std::string text;
      if (t[1].kind != TokenKind::kString || t[1].qualified) {
        Error(s.line, t[1], "expected a string");
        return;
      }
      if (!Name(s.line, t[1], text)) return;
      // Enters the text during pass 1, ahead of the string constants that pass 2 enters from
      // instructions.
      tables_.AddString(text);
    } else if (word == ".member" || word == ".static") {
      DeclareVariable(s, word == ".static");
    } else if (word == ".ref") {
      DeclareRef(s);
    } else if (word == ".debug") {
      // .debug only turns on debug text; it adds no data.
      if (ExpectCount(s, 1)) out_.has_debug = true;
    } else if (word == ".file") {
      std::string name;
      if (!ExpectCount(s, 2) || !Name(s.line, t[1], name)) return;
      record_.debug.file_name = name;
      record_.debug.has_file_name = true;
    } else if (word == ".method") {
      DeclareMethod(s);
    } else if (word == ".locals" || word == ".args") {
      if (method_ < 0) {
        Error(s.line, t[0], word + " outside a method body");
        return;
      }
      MethodInfo& method = methods_[static_cast<size_t>(method_)];
      if (word == ".args") {
        int64_t n = 0;
        if (ExpectCount(s, 2) && Integer(s.line, t[1], 0, kMaxLocalCount, n, "an argument count")) method.args = static_cast<int32_t>(n);
      } else {
        DeclareLocals(s, method);
      }
    } else if (word == ".end") {
      if (method_ < 0) {
        Error(s.line, t[0], ".end without a method");
        return;
      }
      if (!ExpectCount(s, 1)) return;
      MethodInfo& method = methods_[static_cast<size_t>(method_)];
      if (method.args > static_cast<int32_t>(method.local_types.size()))
        Error(s.line, t[0], "method \"" + method.name + "\" has more arguments than locals");
      method_ = -1;
    } else if (word == ".line" || word == ".localname" || word == ".byte") {
      // These lines belong to pass 2. Only a .byte outside a body is reported now, so that the
      // error stops the class before layout.
      if (method_ < 0 && word == ".byte") Error(s.line, t[0], ".byte outside a method body");
      // Laid out by the second pass.
    } else if (word[0] == '.') {
      Error(s.line, t[0], "unknown directive " + word);
    } else if (method_ < 0) {
      Error(s.line, t[0], "instruction or label outside a method body");
    }
  }

  void DeclareVariable(const Statement& s, bool is_static) {
    ValueType type = 0;
    std::string name;
    int32_t payload = 0;
    if (!Variable(s, type, name, payload)) return;
    std::vector<Value>& table = is_static ? record_.statics : record_.members;
    // The value is stored even when unnamed. Only a named value gets a ref, whose dataI is the
    // index of the value just pushed.
    table.push_back(Value{type, payload});
    if (name.empty()) return;
    uint32_t ref_type = is_static ? REF_STATIC : REF_MEMBER;
    // Duplicates are checked only against refs of this class with the same kind.
    if (tables_.FindItemRef(ref_type, 1, name)) {
      Error(s.line, s.tokens[2], std::string(is_static ? "static" : "member") + " \"" + name + "\" is declared twice");
      return;
    }
    RefEntry entry;
    entry.type = ref_type;
    entry.flags = is_static ? VAR_STATIC : 0;
    entry.classI = 1;
    entry.nameI = tables_.StringIndex(name);
    entry.dataI = static_cast<int32_t>(table.size() - 1);
    tables_.AddRef(entry);
  }

  // .ref class NAME | method|member|static [Class.]NAME | string "text" | type N, then attributes.
  void DeclareRef(const Statement& s) {
    const Tokens& t = s.tokens;
    if (t.size() < 2 || t[1].kind != TokenKind::kWord) {
      Error(s.line, t.size() < 2 ? t[0] : t[1], "expected class, method, member, static, string or type");
      return;
    }
    const std::string& kind = t[1].text;
    RefEntry entry;
    // For every kind, the attributes start at the fourth token, after the kind and its operand.
    size_t next = 3;
    if (kind == "type") {
      int64_t n = 0;
      // Any type from 0 to 0xFFFFFFFF is accepted, written as an integer.
      if (t.size() < 3 || !Integer(s.line, t[2], 0, 0xFFFFFFFFll, n, "a reference type")) {
        if (t.size() < 3) Error(s.line, t[1], "expected a reference type");
        return;
      }
      entry.type = static_cast<uint32_t>(n);
    } else {
      if (t.size() < 3) {
        Error(s.line, t[1], "expected a name");
        return;
      }
      if (kind == "class" || kind == "string") {
        std::string name;
        if (!Name(s.line, t[2], name)) return;
        entry.type = kind == "class" ? REF_CLASS : REF_STRING;
        entry.nameI = tables_.StringIndex(name);
      } else if (kind == "method" || kind == "member" || kind == "static") {
        NameOperand operand;
        if (!ParseNameOperand(s.line, t[2], operand)) return;
        // A raw @N names a ref index, not a name, so it cannot build a new ref.
        if (operand.raw) {
          Error(s.line, t[2], "expected a name");
          return;
        }
        entry.type = kind == "method" ? REF_METHOD : kind == "member" ? REF_MEMBER : REF_STATIC;
        entry.flags = kind == "static" ? VAR_STATIC : 0;
        entry.classI = OwnerOf(operand);
        entry.nameI = tables_.StringIndex(operand.name);
      } else {
        Error(s.line, t[1], "expected class, method, member, static, string or type");
        return;
      }
    }
    std::map<std::string, uint32_t> attributes;
    if (!Attributes(s.line, t, next, attributes, {"flags", "classi", "namei", "data", "fixup", "reserved"})) return;
    ApplyRefAttributes(entry, attributes);
    tables_.AddRef(entry);
  }

  // .method NAME [private] [static] [framework] [script] [inherit | nocode] [flags=N]
  void DeclareMethod(const Statement& s) {
    const Tokens& t = s.tokens;
    // A missing .end is reported and the open method is closed, so the new method starts cleanly.
    if (method_ >= 0) {
      Error(s.line, t[0], "method \"" + methods_[static_cast<size_t>(method_)].name + "\" has no .end");
      method_ = -1;
    }
    MethodInfo method;
    if (t.size() < 2 || !Name(s.line, t[1], method.name)) {
      if (t.size() < 2) Error(s.line, t[0], "expected the method name with its descriptor");
      return;
    }
    uint32_t flags = 0;
    size_t k = 2;
    for (; k < t.size(); ++k) {
      // Flag words stop at the first key=value pair, which Attributes then reads.
      if (k + 1 < t.size() && t[k + 1].kind == TokenKind::kEquals) break;
      const std::string& w = t[k].text;
      if (t[k].kind != TokenKind::kWord) {
        Error(s.line, t[k], "expected a method flag");
        return;
      }
      if (w == "private") flags |= METHOD_PRIVATE;
      else if (w == "static") flags |= METHOD_STATIC;
      else if (w == "framework") flags |= METHOD_FRAMEWORK;
      else if (w == "script") flags |= METHOD_SCRIPT;
      else if (w == "inherit") method.kind = MethodKind::kInherit;
      else if (w == "nocode") method.kind = MethodKind::kNoCode;
      else {
        Error(s.line, t[k], "unknown method flag \"" + w + "\" (private, static, framework, script, inherit, nocode)");
        return;
      }
    }
    std::map<std::string, uint32_t> attributes;
    if (!Attributes(s.line, t, k, attributes, {"flags", "fixup", "reserved"})) return;
    // Checked after the flags and attributes parse; only methods of this class are compared.
    if (tables_.FindItemRef(REF_METHOD, 1, method.name)) {
      Error(s.line, t[1], "method \"" + method.name + "\" is declared twice");
      return;
    }
    if (method.kind != MethodKind::kNoCode) {
      // code_index comes from CodeCount() after the push. It is stored back into the entry as
      // method_id and becomes the ref's dataI; a nocode method keeps 0.
      record_.code_entries.push_back(CodeEntry{});
      method.code_index = record_.CodeCount();
      record_.code_entries.back().method_id = method.code_index;
    }
    RefEntry entry;
    entry.type = REF_METHOD;
    entry.flags = flags;
    entry.classI = 1;
    entry.nameI = tables_.StringIndex(method.name);
    entry.dataI = method.code_index;
    // Attributes run last, so flags=N replaces the flags built from words.
    ApplyRefAttributes(entry, attributes);
    tables_.AddRef(entry);
    methods_.push_back(method);
    // Pass 2 finds this method again through the statement's address.
    statement_method_[&s] = static_cast<int>(methods_.size() - 1);
    // Only a body method opens a block that needs .end; inherit and nocode methods are complete on
    // their own line.
    if (method.kind == MethodKind::kBody) method_ = static_cast<int>(methods_.size() - 1);
  }

  // .locals TYPE [NAME], TYPE [NAME], ...
  void DeclareLocals(const Statement& s, MethodInfo& method) {
    const Tokens& t = s.tokens;
    size_t k = 1;
    if (t.size() == 1) {
      Error(s.line, t[0], "expected a type");
      return;
    }
    while (k < t.size()) {
      ValueType type = 0;
      if (!Type(s.line, t[k], type)) return;
      ++k;
      std::string name;
      // A name is the token after the type, unless that token is a comma.
      if (k < t.size() && t[k].kind != TokenKind::kComma) {
        if (!Name(s.line, t[k], name)) return;
        ++k;
      }
      if (!name.empty()) {
        for (const std::string& other : method.local_names) {
          if (other == name) {
            Error(s.line, t[k - 1], "local \"" + name + "\" is declared twice");
            return;
          }
        }
      }
      method.local_types.push_back(type);
      method.local_names.push_back(name);
      // Checked after the push, so the error comes on local number kMaxLocalCount+1.
      if (method.local_types.size() > static_cast<size_t>(kMaxLocalCount)) {
        Error(s.line, t[k - 1], "a method has at most " + std::to_string(kMaxLocalCount) + " locals");
        return;
      }
      if (k < t.size()) {
        // A trailing comma is refused, so a line with n commas always declares n+1 locals, as Emit
        // relies on.
        if (t[k].kind != TokenKind::kComma || k + 1 >= t.size()) {
          Error(s.line, t[k], "expected , and another local");
          return;
        }
        ++k;
      }
    }
  }

  // Runs between the passes, so the blocks sit in local_data in method order. Each block is the
  // local count, the argument count, then one type word per local, little-endian. Example: 2
  // locals and 1 argument give 2, 1, type1, type2, which is 16 bytes.
  void LayOutLocals() {
    for (const MethodInfo& method : methods_) {
      // A method without a code entry has no block.
      if (method.code_index == 0) continue;
      CodeEntry& entry = record_.code_entries[static_cast<size_t>(method.code_index)];
      if (method.kind == MethodKind::kInherit) {
        entry.local_offset = kNoLocalBlock;
        continue;
      }
      entry.local_offset = static_cast<int32_t>(record_.local_data.size());
      auto put = [this](uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) record_.local_data.push_back(static_cast<uint8_t>(word >> shift));
      };
      put(static_cast<uint32_t>(method.local_types.size()));
      put(static_cast<uint32_t>(method.args));
      for (ValueType type : method.local_types) put(type);
    }
  }

  // ---- pass 2: code and debug lines

  void Emit(const Statement& s) {
    const Tokens& t = s.tokens;
    const std::string& word = t[0].text;
    if (word == ".method") {
      auto found = statement_method_.find(&s);
      if (found == statement_method_.end()) return;
      const MethodInfo& method = methods_[static_cast<size_t>(found->second)];
      if (method.kind != MethodKind::kBody) return;
      method_ = found->second;
      // A body method's code_offset is the code size when its .method line is reached.
      record_.code_entries[static_cast<size_t>(method.code_index)].code_offset = static_cast<int32_t>(record_.code.size());
      // Counts the locals already seen, so each .locals line maps onto its own slice of
      // local_names.
      locals_emitted_ = 0;
    } else if (word == ".end") {
      method_ = -1;
    } else if (word == ".locals") {
      // method_ is valid here, because pass 1 refused .locals outside a body and any error stops
      // the class before pass 2.
      const MethodInfo& method = methods_[static_cast<size_t>(method_)];
      // Named locals of this line become local-name debug lines.
      size_t count = 0;
      // n commas on the line mean n+1 locals, as DeclareLocals requires.
      for (size_t k = 1; k < t.size(); ++k) count += t[k].kind == TokenKind::kComma;
      for (size_t k = 0; k <= count; ++k) {
        size_t index = locals_emitted_ + k;
        if (!method.local_names[index].empty())
          record_.debug.local_names.push_back(LocalName{method.name, static_cast<int32_t>(index + 1), method.local_names[index]});
      }
      locals_emitted_ += count + 1;
    } else if (word == ".line") {
      EmitLine(s);
    } else if (word == ".localname") {
      // .localname METHOD INDEX NAME
      LocalName local;
      int64_t index = 0;
      // .localname adds an explicit entry for any method and index, without checking them against
      // the declared locals.
      if (!ExpectCount(s, 4) || !Name(s.line, t[1], local.method) ||
          !Integer(s.line, t[2], INT32_MIN, INT32_MAX, index, "a local index") || !Name(s.line, t[3], local.name))
        return;
      local.index = static_cast<int32_t>(index);
      record_.debug.local_names.push_back(local);
    } else if (word == ".byte") {
      EmitBytes(s);
    } else if (word[0] == '.') {
      // Other directives were fully handled in pass 1.
      return;
    } else if (method_ >= 0) {
      EmitInstructionLine(s);
    }
  }

  // .line N "text" [nocode | at=P]
  void EmitLine(const Statement& s) {
    // The position defaults to the current code size, so a .line placed before an instruction
    // points at that instruction.
    const Tokens& t = s.tokens;
    int64_t number = 0;
    if (t.size() < 3) {
      Error(s.line, t.back(), "expected a line number and the source text");
      return;
    }
    if (!Integer(s.line, t[1], INT32_MIN, INT32_MAX, number, "a line number")) return;
    if (t[2].kind != TokenKind::kString || t[2].qualified) {
      Error(s.line, t[2], "expected the source text as a string");
      return;
    }
    SourceLine line{static_cast<int32_t>(number), static_cast<int32_t>(record_.code.size()), t[2].text};
    if (t.size() == 4 && t[3].kind == TokenKind::kWord && t[3].text == "nocode") {
      // nocode stores -1 as the position.
      line.position = -1;
    } else if (t.size() > 3) {
      std::map<std::string, uint32_t> attributes;
      if (!Attributes(s.line, t, 3, attributes, {"at"})) return;
      // at=P stores P as given, with its bits read as signed.
      line.position = static_cast<int32_t>(attributes["at"]);
    } else if (method_ < 0) {
      // Outside a method there is no current code offset to use as the default.
      Error(s.line, t[0], ".line outside a method body needs nocode or at=POSITION");
      return;
    }
    record_.debug.lines.push_back(line);
  }

  void EmitBytes(const Statement& s) {
    const Tokens& t = s.tokens;
    // Tokens alternate value and comma. Bytes are appended straight to the code, and an error
    // stops the line while keeping the bytes already written.
    for (size_t k = 1; k < t.size(); k += 2) {
      int64_t value = 0;
      if (!Integer(s.line, t[k], 0, 255, value, "a byte")) return;
      if (k + 1 < t.size() && t[k + 1].kind != TokenKind::kComma) {
        Error(s.line, t[k + 1], "expected ,");
        return;
      }
      record_.code.push_back(static_cast<uint8_t>(value));
    }
  }

  void EmitInstructionLine(const Statement& s) {
    Tokens t = s.tokens;
    const std::string& first = t[0].text;
    // A label is a word ending in ':' with at least one character before it. It takes the code
    // offset of the next instruction, on this line or a later one.
    if (t[0].kind == TokenKind::kWord && first.size() > 1 && first.back() == ':') {
      std::string label = first.substr(0, first.size() - 1);
      // Labels live for the whole class, so two methods of one class cannot share a label name.
      if (labels_.count(label)) {
        Error(s.line, t[0], "label \"" + label + "\" is defined twice");
      } else {
        labels_[label] = static_cast<uint32_t>(record_.code.size());
      }
      t.erase(t.begin());
      // A line holding only a label emits nothing.
      if (t.empty()) return;
    }
    EmitInstruction(s.line, t);
  }

  // Operands split at commas; each group is one or two tokens.
  bool SplitOperands(int line, const Tokens& t, std::vector<Tokens>& groups) {
    // groups[k] holds the tokens of operand k, and the opcode token is skipped. A leading, doubled
    // or trailing comma is refused as a missing operand.
    groups.clear();
    if (t.size() == 1) return true;
    groups.emplace_back();
    for (size_t k = 1; k < t.size(); ++k) {
      if (t[k].kind == TokenKind::kComma) {
        if (groups.back().empty() || k + 1 == t.size()) {
          Error(line, t[k], "missing operand");
          return false;
        }
        groups.emplace_back();
      } else {
        groups.back().push_back(t[k]);
      }
    }
    return true;
  }

  void PutWord(uint32_t word) {
    // Little-endian, written into the code vector.
    for (int shift = 0; shift < 32; shift += 8) record_.code.push_back(static_cast<uint8_t>(word >> shift));
  }

  // A ref or slot index with an optional second operand for bits 16..31.
  bool IndexWithCount(int line, const Token& at, int32_t index, const std::vector<Tokens>& groups, uint32_t& operand) {
    // Packs the index into bits 0..15 and the optional second operand into bits 16..31. Example:
    // index 3 with count 2 gives 0x00020003.
    if (index < 0 || index > 0xFFFF) {
      Error(line, at, "index " + std::to_string(index) + " does not fit the operand's 16 bits");
      return false;
    }
    uint32_t high = 0;
    if (groups.size() == 2) {
      int64_t count = 0;
      if (groups[1].size() != 1 || !Integer(line, groups[1][0], 0, 0xFFFF, count, "a word count")) return false;
      high = static_cast<uint32_t>(count);
    }
    operand = static_cast<uint32_t>(index) | high << 16;
    return true;
  }

  int32_t LocalSlot(int line, const Token& token) {
    int64_t n = 0;
    // A number is used as the slot as written; otherwise a declared name maps to its 1-based slot.
    if (token.kind == TokenKind::kWord && ParseInteger(token.text, n)) {
      if (n < 0 || n > 0xFFFF) {
        Error(line, token, "local slot " + token.text + " does not fit the operand's 16 bits");
        return -1;
      }
      return static_cast<int32_t>(n);
    }
    std::string name;
    if (!Name(line, token, name)) return -1;
    const MethodInfo& method = methods_[static_cast<size_t>(method_)];
    for (size_t k = 0; k < method.local_names.size(); ++k) {
      if (method.local_names[k] == name) return static_cast<int32_t>(k + 1);
    }
    // me maps to slot 0 only when no local is named me, since declared names are searched first.
    if (name == "me") return 0;
    Error(line, token, "no local named \"" + name + "\" in method \"" + method.name + "\"");
    return -1;
  }

  void EmitInstruction(int line, const Tokens& t) {
    // Writes the opcode byte, then its operand as the opcode's OperandKind requires. Any error
    // cuts the code back to its size before this instruction.
    int opcode = t[0].kind == TokenKind::kWord ? FindOpcode(t[0].text) : -1;
    if (opcode < 0) {
      Error(line, t[0], "unknown instruction \"" + t[0].text + "\"");
      return;
    }
    const OpcodeInfo& info = GetOpcodeInfo(static_cast<uint8_t>(opcode));
    if (info.vm_only) {
      Error(line, t[0], "\"" + t[0].text + "\" is written only by the machine itself and cannot appear in a class file");
      return;
    }
    std::vector<Tokens> groups;
    if (!SplitOperands(line, t, groups)) return;
    // MODE_METHOD takes a mode and a method. Member, static and local operands may add a count as
    // a second operand.
    size_t wanted = info.operand == OperandKind::kNONE ? 0 : info.operand == OperandKind::kMODE_METHOD ? 2 : 1;
    bool optional_count = info.operand == OperandKind::kMEMBER || info.operand == OperandKind::kSTATIC ||
                          info.operand == OperandKind::kLOCAL;
    if (groups.size() != wanted && !(optional_count && groups.size() == 2)) {
      Error(line, groups.size() > wanted ? groups[wanted][0] : t.back(),
            wanted == 0 ? "\"" + t[0].text + "\" takes no operand"
                        : groups.size() > wanted ? "too many operands" : "missing operand");
      return;
    }
    for (const Tokens& group : groups) {
      // A group may have two tokens only as raw WORD; only the kF32 case reads the word after raw.
      bool raw_pair = group.size() == 2 && group[0].kind == TokenKind::kWord && group[0].text == "raw";
      if (group.size() != 1 && !raw_pair) {
        Error(line, group[1], "expected , between operands");
        return;
      }
    }
    auto single = [&](size_t k) -> const Token& { return groups[k][0]; };
    // Jump distances are measured from the opcode byte, not from the rel32 field.
    uint32_t opcode_offset = static_cast<uint32_t>(record_.code.size());
    size_t start = record_.code.size();
    record_.code.push_back(static_cast<uint8_t>(opcode));
    bool ok = true;
    switch (info.operand) {
      case OperandKind::kNONE:
        break;
      case OperandKind::kU8: {
        int64_t value = 0;
        ok = Integer(line, single(0), 0, 255, value, "a byte");
        // Written even when parsing failed; the resize after the switch drops the whole
        // instruction.
        record_.code.push_back(static_cast<uint8_t>(value));
        break;
      }
      case OperandKind::kI32:
      case OperandKind::kSYSCALL: {
        uint32_t word = 0;
        ok = Word(line, single(0), word, info.operand == OperandKind::kSYSCALL ? "a native call id" : "an integer");
        PutWord(word);
        break;
      }
      case OperandKind::kF32: {
        uint32_t bits = 0;
        // raw WORD gives the float bits directly.
        if (groups[0].size() == 2) {
          ok = Word(line, groups[0][1], bits, "raw float bits");
        } else {
          float f = 0;
          ok = single(0).kind == TokenKind::kWord && ParseFloat(single(0).text, f);
          if (!ok) Error(line, single(0), "expected a number");
          bits = static_cast<uint32_t>(FloatAsPayload(f));
        }
        PutWord(bits);
        break;
      }
      case OperandKind::kREL32: {
        int64_t distance = 0;
        const Token& target = single(0);
        // A number is taken as a distance from the opcode; any other word is a label patched
        // later.
        if (target.kind == TokenKind::kWord && ParseInteger(target.text, distance)) {
          ok = distance >= INT32_MIN && distance <= INT32_MAX;
          if (!ok) Error(line, target, "jump distance out of range");
          PutWord(static_cast<uint32_t>(distance));
        } else if (target.kind == TokenKind::kWord) {
          // The fixup records where the four zero bytes go, before PutWord writes them.
          fixups_.push_back(Fixup{record_.code.size(), opcode_offset, target.text, line, target.column});
          PutWord(0);
        } else {
          Error(line, target, "expected a label");
          ok = false;
        }
        break;
      }
      case OperandKind::kSTRING: {
        const Token& token = single(0);
        if (token.kind == TokenKind::kString && !token.qualified) {
          if (token.text.find('\0') != std::string::npos) {
            Error(line, token, "a string constant cannot hold a NUL character");
            ok = false;
          }
          // A string literal is entered in the string table here, so its index depends on text
          // order.
          PutWord(static_cast<uint32_t>(tables_.StringIndex(token.text)));
        } else {
          NameOperand operand;
          // Otherwise only @N is accepted, and it is written as the index N.
          ok = token.kind == TokenKind::kWord && ParseNameOperand(line, token, operand) && operand.raw;
          if (!ok) Error(line, token, "expected a string or @index");
          PutWord(static_cast<uint32_t>(operand.index));
        }
        break;
      }
      case OperandKind::kCLASS: {
        int32_t k = ClassOperand(line, single(0));
        ok = k != 0;
        PutWord(static_cast<uint32_t>(k));
        break;
      }
      case OperandKind::kMETHOD: {
        int32_t k = ItemRef(line, single(0), REF_METHOD);
        ok = k != 0;
        PutWord(static_cast<uint32_t>(k));
        break;
      }
      case OperandKind::kMODE_METHOD: {
        int64_t mode = 0;
        ok = Integer(line, single(0), 0, 255, mode, "a start mode");
        record_.code.push_back(static_cast<uint8_t>(mode));
        // The method is looked up only after the mode parsed, so one bad line reports one error.
        int32_t k = ok ? ItemRef(line, single(1), REF_METHOD) : 0;
        ok = ok && k != 0;
        PutWord(static_cast<uint32_t>(k));
        break;
      }
      case OperandKind::kMEMBER:
      case OperandKind::kSTATIC:
      case OperandKind::kLOCAL: {
        int32_t index = info.operand == OperandKind::kLOCAL ? LocalSlot(line, single(0))
                        : ItemRef(line, single(0), info.operand == OperandKind::kMEMBER ? REF_MEMBER : REF_STATIC);
        uint32_t operand = 0;
        // Slot 0 is valid for locals, but a ref index of 0 means failure for members and statics.
        ok = (info.operand == OperandKind::kLOCAL ? index >= 0 : index != 0) &&
             IndexWithCount(line, single(0), index, groups, operand);
        PutWord(operand);
        break;
      }
      case OperandKind::kTYPE: {
        ValueType type = 0;
        ok = Type(line, single(0), type);
        PutWord(type);
        break;
      }
      case OperandKind::kHANDLER:
      case OperandKind::kSTRING_HANDLE:
        // These kinds are not accepted from source, and the resize below drops the instruction.
        ok = false;
        break;
    }
    if (!ok) record_.code.resize(start);
  }

  // Runs after all the code is emitted, so forward jumps resolve. The distance is the target minus
  // the opcode offset in unsigned arithmetic, so a backward jump wraps. Example: label at 10 and
  // opcode at 30 give 0xFFFFFFEC, which is -20.
  void ResolveFixups() {
    for (const Fixup& fixup : fixups_) {
      auto found = labels_.find(fixup.label);
      if (found == labels_.end()) {
        errors_.push_back(Diagnostic{file_, fixup.line, fixup.column, "undefined label \"" + fixup.label + "\""});
        continue;
      }
      uint32_t distance = found->second - fixup.from;
      for (int k = 0; k < 4; ++k) record_.code[fixup.at + static_cast<size_t>(k)] = static_cast<uint8_t>(distance >> (8 * k));
    }
  }

  // A reference to the caller's file name, which must outlive the assembler.
  const std::string& file_;
  std::vector<Diagnostic>& errors_;
  AssembledClass& out_;
  ClassRecord& record_;
  ClassTables tables_;
  std::vector<MethodInfo> methods_;
  // Maps each .method statement, by address, to its index in methods_; this links pass 1 to pass
  // 2.
  std::map<const Statement*, int> statement_method_;
  // Index into methods_ of the method whose body is open, or -1 outside a body.
  int method_ = -1;
  size_t locals_emitted_ = 0;
  // Label name to code offset, shared by every method of the class.
  std::map<std::string, uint32_t> labels_;
  std::vector<Fixup> fixups_;
};

}  // namespace

std::string Diagnostic::Text() const {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

bool Assemble(std::string_view source, const std::string& file_name, Program& program,
              std::vector<Diagnostic>& errors) {
  // Tokenizes the whole source first, and a lex error ends assembly with that single diagnostic.
  // Statements are then grouped at each .class, and each group is assembled on its own.
  size_t errors_before = errors.size();
  std::vector<SourceLineTokens> lines;
  LexError lex_error;
  if (!Tokenize(source, lines, lex_error)) {
    errors.push_back(Diagnostic{file_name, lex_error.line, lex_error.column, lex_error.message});
    return false;
  }
  // Group the statements by class.
  std::vector<std::vector<Statement>> classes;
  for (SourceLineTokens& line : lines) {
    const Token& first = line.tokens[0];
    if (first.kind == TokenKind::kWord && first.text == ".class") {
      classes.emplace_back();
    } else if (classes.empty()) {
      errors.push_back(Diagnostic{file_name, line.line, first.column, "expected .class before anything else"});
      return false;
    }
    // Tokens are moved into the statement; lines is not used after this.
    classes.back().push_back(Statement{line.line, std::move(line.tokens)});
  }
  if (classes.empty()) {
    errors.push_back(Diagnostic{file_name, 1, 1, "no .class in the file"});
    return false;
  }
  // program is cleared only after lexing and grouping pass, so an early failure leaves it
  // untouched.
  program.classes.clear();
  // Reserved up front, so appending a class never moves those already built.
  program.classes.reserve(classes.size());
  for (const std::vector<Statement>& statements : classes) {
    program.classes.emplace_back();
    ClassAssembler assembler(file_name, errors, program.classes.back());
    assembler.Run(statements);
  }
  // Succeeds only when no class added a diagnostic; classes with errors still stay in program.
  return errors.size() == errors_before;
}

std::vector<uint8_t> WriteClassFile(const Program& program, bool separate_trace) {
  std::vector<uint8_t> bytes;
  // A record carries debug text only when its class has debug and no separate trace was asked for.
  for (const AssembledClass& c : program.classes) WriteClassRecord(c.record, c.has_debug && !separate_trace, bytes);
  WriteClassFileEnd(bytes);
  return bytes;
}

std::vector<std::pair<std::string, std::string>> TraceFiles(const Program& program) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const AssembledClass& c : program.classes) {
    // Every class with debug gets a trace file, whatever was chosen for the class file.
    if (c.has_debug) files.emplace_back(c.record.name, TraceFileText(c.record.debug));
  }
  return files;
}

}  // namespace vorlax::vasm
