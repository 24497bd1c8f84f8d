// printf-style formatting into std::string.
//
// The format string is checked by the compiler against the arguments (-Wformat), so it must be a
// literal or a constant; never pass outside text as the format.
//
// Pure functions, safe on any thread.
#ifndef ENGINE_BASE_STRING_PRINTF_H_
#define ENGINE_BASE_STRING_PRINTF_H_

#include <cstdarg>
#include <string>

namespace base {

[[nodiscard]] std::string StringPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[nodiscard]] std::string StringPrintV(const char* format, va_list arguments)
    __attribute__((format(printf, 1, 0)));
void StringAppendF(std::string* destination, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringAppendV(std::string* destination, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));

}  // namespace base

#endif  // ENGINE_BASE_STRING_PRINTF_H_
