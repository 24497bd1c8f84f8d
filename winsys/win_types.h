// The platform's basic integer types, shared by every area of the stand-in so that each is
// declared once.
//
// Threading: types only.
#ifndef WINSYS_WIN_TYPES_H_
#define WINSYS_WIN_TYPES_H_

#include <array>
#include <cstdint>

namespace winsys {

using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using ULONG_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
// A class or interface identifier, its 16 bytes in the order its text gives them.
using GUID = std::array<uint8_t, 16>;

}  // namespace winsys

#endif  // WINSYS_WIN_TYPES_H_
