/*
 * Puts the task allocator on malloc and free, and builds terminated string copies with it: two
 * characters take three units, and a failed allocation gives null.
 */
#include "winsys/com/task_memory.h"

#include <cstdlib>
#include <cstring>

namespace winsys {

void* CoTaskMemAlloc(size_t size) {
  return std::malloc(size);
}

void CoTaskMemFree(void* memory) {
  std::free(memory);
}

char16_t* CoTaskMemStringCopy(std::u16string_view text) {
  auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  if (!copy)
    return nullptr;
  std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  copy[text.size()] = u'\0';
  return copy;
}

}  // namespace winsys
