// The COM task allocator: texts that the system hands out (display names, the explicit
// application id) are allocated with it and the caller frees them with CoTaskMemFree.
//
// Threading: any thread.
#ifndef WINSYS_COM_TASK_MEMORY_H_
#define WINSYS_COM_TASK_MEMORY_H_

#include <cstddef>
#include <string_view>

namespace winsys {

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

// A NUL-terminated copy of `text` from the task allocator; the caller frees it.
char16_t* CoTaskMemStringCopy(std::u16string_view text);

}  // namespace winsys

#endif  // WINSYS_COM_TASK_MEMORY_H_
