// printf-style formatting into std::string with the engine's text limit.
#pragma once
#include <cstdarg>
#include <string>

#if defined(__GNUC__) || defined(__clang__)
#define VORLAX_PRINTF(fmt_index, first_arg) __attribute__((format(__printf__, fmt_index, first_arg)))
#else
#define VORLAX_PRINTF(fmt_index, first_arg)
#endif

namespace vorlax {

// Texts held by the engine are at most this many characters; longer ones are cut.
inline constexpr size_t kMaxTextChars = 1023;

// Formats like vsnprintf and cuts the result to max_chars characters.
std::string FormatTextV(const char* format, va_list args, size_t max_chars = kMaxTextChars);
std::string FormatText(const char* format, ...) VORLAX_PRINTF(1, 2);

// Cuts text to max_chars characters (the engine's fixed-capacity texts).
std::string CutText(std::string text, size_t max_chars = kMaxTextChars);

}  // namespace vorlax
