#include "engine/base/string_printf.h"

#include <cstdio>

namespace base {

std::string StringPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string result = StringPrintV(format, arguments);
  va_end(arguments);
  return result;
}

std::string StringPrintV(const char* format, va_list arguments) {
  std::string result;
  StringAppendV(&result, format, arguments);
  return result;
}

void StringAppendF(std::string* destination, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  StringAppendV(destination, format, arguments);
  va_end(arguments);
}

void StringAppendV(std::string* destination, const char* format, va_list arguments) {
  // A first pass into a stack buffer covers nearly every call; only longer output needs a
  // second pass with the exact size.
  char stack_buffer[256];
  va_list first_pass;
  va_copy(first_pass, arguments);
  const int length = std::vsnprintf(stack_buffer, sizeof(stack_buffer), format, first_pass);
  va_end(first_pass);
  if (length < 0)
    return;  // An encoding error: nothing sensible to append.
  if (static_cast<size_t>(length) < sizeof(stack_buffer)) {
    destination->append(stack_buffer, static_cast<size_t>(length));
    return;
  }
  const size_t old_size = destination->size();
  destination->resize(old_size + static_cast<size_t>(length) + 1);
  va_list second_pass;
  va_copy(second_pass, arguments);
  std::vsnprintf(destination->data() + old_size, static_cast<size_t>(length) + 1, format,
                 second_pass);
  va_end(second_pass);
  destination->resize(old_size + static_cast<size_t>(length));
}

}  // namespace base
