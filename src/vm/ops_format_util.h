// The formatters of format_string and format_string2. Scripts hand their
// arguments over as 32-bit words (or string texts), so the formatting is done
// here over that list rather than by the C library: a conversion that finds
// no argument left gets none, and nothing is ever read beyond the list.
#pragma once
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "vm/value.h"

namespace vorlax {

struct FormatArgument {
  enum Kind : uint8_t {
    kMissing,  // beyond the arguments given
    kWord,     // a payload
    kFloat,    // a FLOAT payload
    kText,     // a string's text ("(null)" for the null string)
  };
  Kind kind = kMissing;
  int32_t word = 0;
  std::string_view text;
};

namespace format_detail {

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // -1: not given
  char conversion = 0;
};

inline void Pad(std::string& out, size_t count, char c) { out.append(count, c); }

// Sign or prefix, zero padding and digits, justified within the width.
inline void Justify(std::string& out, const Spec& spec, std::string_view prefix, std::string_view body,
                    bool zero_pad) {
  size_t length = prefix.size() + body.size();
  size_t width = static_cast<size_t>(spec.width);
  size_t fill = width > length ? width - length : 0;
  if (spec.left) {
    out += prefix;
    out += body;
    Pad(out, fill, ' ');
  } else if (zero_pad) {
    out += prefix;
    Pad(out, fill, '0');
    out += body;
  } else {
    Pad(out, fill, ' ');
    out += prefix;
    out += body;
  }
}

inline std::string Digits(uint32_t value, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buffer[16];
  size_t n = 0;
  do {
    buffer[n++] = set[value % base];
    value /= base;
  } while (value != 0);
  std::string digits(n, '0');
  for (size_t k = 0; k < n; ++k) digits[k] = buffer[n - 1 - k];
  return digits;
}

inline void FormatInteger(std::string& out, const Spec& spec, int32_t word) {
  char c = spec.conversion;
  bool is_signed = c == 'd' || c == 'i';
  bool negative = is_signed && word < 0;
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(word) : static_cast<uint32_t>(word);
  unsigned base = (c == 'o') ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
  std::string digits = (magnitude == 0 && spec.precision == 0) ? std::string() : Digits(magnitude, base, c == 'X');
  if (spec.precision > 0 && digits.size() < static_cast<size_t>(spec.precision))
    digits.insert(0, static_cast<size_t>(spec.precision) - digits.size(), '0');
  std::string prefix;
  if (is_signed) {
    if (negative)
      prefix = "-";
    else if (spec.plus)
      prefix = "+";
    else if (spec.space)
      prefix = " ";
  }
  if (spec.alternate && c == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, 1, '0');
  if (spec.alternate && base == 16 && magnitude != 0) prefix = c == 'X' ? "0X" : "0x";
  Justify(out, spec, prefix, digits, spec.zero && !spec.left && spec.precision < 0);
}

// Removes trailing zeros of the fraction (and a point left alone) in a
// number that may end in an exponent.
inline void TrimFraction(std::string& body) {
  size_t point = body.find('.');
  if (point == std::string::npos) return;
  size_t exponent = body.find_first_of("eE");
  size_t end = exponent == std::string::npos ? body.size() : exponent;
  size_t keep = end;
  while (keep > point + 1 && body[keep - 1] == '0') --keep;
  if (keep == point + 1) keep = point;
  body.erase(keep, end - keep);
}

inline std::string ToChars(double value, std::chars_format format, int precision) {
  std::string buffer(static_cast<size_t>(precision) + 400, '\0');
  std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  buffer.resize(result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer.data()) : 0);
  return buffer;
}

inline void FormatFloat(std::string& out, const Spec& spec, double value) {
  char c = spec.conversion;
  bool upper = c == 'E' || c == 'G' || c == 'F';
  std::string prefix;
  if (std::signbit(value))
    prefix = "-";
  else if (spec.plus)
    prefix = "+";
  else if (spec.space)
    prefix = " ";
  double magnitude = std::fabs(value);
  std::string body;
  if (std::isnan(magnitude) || std::isinf(magnitude)) {
    body = std::isnan(magnitude) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    Justify(out, spec, prefix, body, false);
    return;
  }
  int precision = spec.precision < 0 ? 6 : spec.precision;
  char lower = static_cast<char>(c | 0x20);
  if (lower == 'f') {
    body = ToChars(magnitude, std::chars_format::fixed, precision);
    if (spec.alternate && precision == 0) body += '.';
  } else if (lower == 'e') {
    body = ToChars(magnitude, std::chars_format::scientific, precision);
    if (spec.alternate && precision == 0) body.insert(1, 1, '.');
  } else {
    // %g: scientific when the exponent is below -4 or not below the
    // precision, fixed otherwise; trailing zeros go unless '#' is given.
    int significant = precision == 0 ? 1 : precision;
    std::string probe = ToChars(magnitude, std::chars_format::scientific, significant - 1);
    size_t e = probe.find('e');
    int exponent = e == std::string::npos ? 0 : std::atoi(probe.c_str() + e + 1);
    if (exponent < -4 || exponent >= significant) {
      body = probe;
      if (spec.alternate && significant == 1) body.insert(1, 1, '.');
    } else {
      body = ToChars(magnitude, std::chars_format::fixed, significant - 1 - exponent);
      if (spec.alternate && body.find('.') == std::string::npos) body += '.';
    }
    if (!spec.alternate) TrimFraction(body);
  }
  if (upper) std::transform(body.begin(), body.end(), body.begin(), [](char ch) { return ch == 'e' ? 'E' : ch; });
  Justify(out, spec, prefix, body, spec.zero && !spec.left);
}

inline void FormatTextArg(std::string& out, const Spec& spec, std::string_view text) {
  if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
    text = text.substr(0, static_cast<size_t>(spec.precision));
  Justify(out, spec, {}, text, false);
}

inline std::string DecimalText(int32_t word) { return std::to_string(word); }

inline std::string FloatText(int32_t word) {
  return ToChars(static_cast<double>(PayloadAsFloat(word)), std::chars_format::fixed, 6);
}

}  // namespace format_detail

// printf-style formatting of `format` over the argument words: flags
// "-+ #0", width and precision (digits or '*'), length modifiers (ignored)
// and the conversions d i u o x X c s f F e E g G %. A float conversion reads
// its word's bits as a single-precision float; "%s" prints a string
// argument's text and any other word in decimal; a conversion beyond the
// arguments prints 0 (or "(null)" for "%s"). An unknown conversion is copied
// as written. The result holds at most max_chars characters.
inline std::string FormatWords(std::string_view format, std::span<const FormatArgument> args, size_t max_chars) {
  using namespace format_detail;
  std::string out;
  size_t next = 0;
  auto take = [&]() -> FormatArgument { return next < args.size() ? args[next++] : FormatArgument{}; };
  // Width and precision beyond the result's limit cannot show.
  const int limit = static_cast<int>(std::min<size_t>(max_chars, 1u << 20));
  size_t k = 0;
  while (k < format.size() && out.size() < max_chars) {
    char c = format[k];
    if (c != '%') {
      size_t percent = format.find('%', k);
      size_t end = percent == std::string_view::npos ? format.size() : percent;
      out.append(format.substr(k, end - k));
      k = end;
      continue;
    }
    size_t start = k++;
    Spec spec;
    for (; k < format.size(); ++k) {
      char flag = format[k];
      if (flag == '-') spec.left = true;
      else if (flag == '+') spec.plus = true;
      else if (flag == ' ') spec.space = true;
      else if (flag == '#') spec.alternate = true;
      else if (flag == '0') spec.zero = true;
      else break;
    }
    if (k < format.size() && format[k] == '*') {
      ++k;
      int32_t width = take().word;
      if (width < 0) {
        spec.left = true;
        width = width == INT32_MIN ? INT32_MAX : -width;
      }
      spec.width = std::min(width, limit);
    } else {
      for (; k < format.size() && format[k] >= '0' && format[k] <= '9'; ++k)
        spec.width = std::min(spec.width * 10 + (format[k] - '0'), limit);
    }
    if (k < format.size() && format[k] == '.') {
      ++k;
      spec.precision = 0;
      if (k < format.size() && format[k] == '*') {
        ++k;
        int32_t precision = take().word;
        spec.precision = precision < 0 ? -1 : std::min(precision, limit);
      } else {
        for (; k < format.size() && format[k] >= '0' && format[k] <= '9'; ++k)
          spec.precision = std::min(spec.precision * 10 + (format[k] - '0'), limit);
      }
    }
    while (k < format.size() && std::strchr("hlLqjztI", format[k]) != nullptr) {
      if (format[k] == 'I' && format.substr(k, 3) == "I64") k += 2;
      if (format[k] == 'I' && format.substr(k, 3) == "I32") k += 2;
      ++k;
    }
    if (k >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    spec.conversion = format[k++];
    switch (spec.conversion) {
      case '%': out += '%'; break;
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': FormatInteger(out, spec, take().word); break;
      case 'c': {
        char ch = static_cast<char>(take().word & 0xFF);
        format_detail::FormatTextArg(out, Spec{spec.left, false, false, false, false, spec.width, -1, 'c'},
                                  std::string_view(&ch, 1));
        break;
      }
      case 's': {
        FormatArgument arg = take();
        if (arg.kind == FormatArgument::kText)
          format_detail::FormatTextArg(out, spec, arg.text);
        else if (arg.kind == FormatArgument::kMissing)
          format_detail::FormatTextArg(out, spec, "(null)");
        else
          format_detail::FormatTextArg(out, spec, DecimalText(arg.word));
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': FormatFloat(out, spec, static_cast<double>(PayloadAsFloat(take().word))); break;
      default: out.append(format.substr(start, k - start)); break;
    }
  }
  if (out.size() > max_chars) out.resize(max_chars);
  return out;
}

// Dollar-digit substitution: "$1".."$9" become the text of that argument
// (a string's text, a float in "%f" form, any other word in decimal; an
// argument beyond those given gives nothing). A dollar sign followed by
// anything else is copied. The result holds at most max_chars characters.
inline std::string SubstituteArguments(std::string_view pattern, std::span<const FormatArgument> args,
                                       size_t max_chars) {
  using namespace format_detail;
  std::string out;
  for (size_t k = 0; k < pattern.size() && out.size() < max_chars; ++k) {
    char c = pattern[k];
    if (c != '$' || k + 1 >= pattern.size() || pattern[k + 1] < '1' || pattern[k + 1] > '9') {
      out += c;
      continue;
    }
    size_t index = static_cast<size_t>(pattern[++k] - '1');
    if (index >= args.size()) continue;
    const FormatArgument& arg = args[index];
    switch (arg.kind) {
      case FormatArgument::kText: out.append(arg.text); break;
      case FormatArgument::kFloat: out += FloatText(arg.word); break;
      case FormatArgument::kWord: out += DecimalText(arg.word); break;
      case FormatArgument::kMissing: break;
    }
  }
  if (out.size() > max_chars) out.resize(max_chars);
  return out;
}

}  // namespace vorlax
