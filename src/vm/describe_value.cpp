/*
 * Builds the one-line text for a Value that dumps and debugger pages print. DescribeValue picks a
 * form by the value's type: in debug mode, character-based values show as array handles (strings
 * also show their quoted text, shortened by ShownText) and object values show their class name.
 * Floats print as numbers. Any other payload is tested as a class handle, then a live array, then
 * a live object, and otherwise prints as a bare number. Reference turns handles into links when
 * html is set, and CutText finishes the line.
 */
#include "vm/describe_value.h"

#include "text/format.h"
#include "vm/vm_state.h"

namespace vorlax {

namespace {

// Strings show at most this many characters of their text.
constexpr size_t kShownCharacters = 49;

std::string Reference(const char* page, int32_t handle, bool html) {
  // Handle 0 stays plain text even in HTML, so no link points at a null handle.
  if (html && handle != 0)
    return FormatText("<a href='vorla://%s(1,%d)'>%d</a>", page, handle, handle);
  return FormatText("%d", handle);
}

// At most 49 positions of the text; in HTML the angle brackets are escaped
// (without the semicolon, as the pages have always shown them), each escape
// taking three positions.
std::string ShownText(const std::string& text, bool html) {
  std::string shown;
  for (char c : text) {
    const char* piece = nullptr;
    if (html && c == '<') piece = "&lt";
    if (html && c == '>') piece = "&gt";
    size_t width = piece ? 3 : 1;
    // Stops at the first piece that would pass 49 positions: with 47 shown, "&lt" would make 50,
    // so the text ends at 47 even if later plain characters would fit.
    if (shown.size() + width > kShownCharacters) break;
    if (piece)
      shown += piece;
    else
      shown += c;
  }
  return shown;
}

}  // namespace

std::string DescribeValue(const VmState& vm, const Value& value, bool html) {
  ValueType type = value.type;
  int32_t payload = value.payload;
  ValueType base = BaseCode(type);
  const ObjectDirectory* objects = vm.objects;
  std::string line;

  // These debug-mode branches come first; outside debug mode, character and object values fall
  // through to the handle tests below.
  if (vm.debug_mode && base == CHAR) {
    line = FormatText("(%s) %s", TypeName(type), Reference("arrays", payload, html).c_str());
    if (type == STRING_TYPE) {
      if (const ArrayRecord* array = vm.arrays.FindArray(payload))
        line += " \"" + ShownText(vm.arrays.StringText(*array), html) + "\"";
    }
  } else if (vm.debug_mode && base == OBJECT) {
    std::string name = objects ? objects->ObjectClassName(payload) : std::string();
    // An unknown handle or a missing directory gives the name "Object".
    if (name.empty()) name = "Object";
    bool array = (type & ARRAY_FLAG) != 0;
    bool nested = (type & NESTED_FLAG) != 0;
    if (array && nested)
      line = FormatText("(%s[][]) %s", name.c_str(), Reference("arrays", payload, html).c_str());
    else if (array || nested)
      line = FormatText("(%s[]) %s", name.c_str(), Reference("arrays", payload, html).c_str());
    else
      line = FormatText("(%s) %s", name.c_str(), Reference("objects", payload, html).c_str());
  } else if (type == FLOAT) {
    line = FormatText("(%s) %f", TypeName(type), static_cast<double>(PayloadAsFloat(payload)));
  } else if (payload > kClassHandleBase && objects && objects->IsValidClass(payload)) {
    line = FormatText("(%s) %s", TypeName(type), Reference("classes", payload, html).c_str());
  } else if (vm.arrays.IsLiveArray(payload)) {
    line = FormatText("(%s) %s", TypeName(type), Reference("arrays", payload, html).c_str());
  } else if (objects && objects->IsLiveObject(payload)) {
    line = FormatText("(%s) %s", TypeName(type), Reference("objects", payload, html).c_str());
  } else {
    line = FormatText("(%s) %d", TypeName(type), payload);
  }
  return CutText(line);
}

}  // namespace vorlax
