// Windows runtime strings (HSTRING): immutable, reference-counted UTF-16 texts that every call
// into the Windows runtime takes and returns.
//
// Answers:
// - WindowsCreateString: S_OK and a new string holding `length` code units of `source` (the
//   empty text gives the null handle, as the platform's does); E_INVALIDARG when `source` is null
//   with a non-zero length or `string` is null.
// - WindowsDeleteString: releases one string (null: nothing); always S_OK.
// - WindowsGetStringRawBuffer: the string's NUL-terminated text and its length; "" for null.
//
// Test hooks: winsys/testing/winrt_testing.h (how many strings are alive, to find leaks).
//
// Threading: any thread.
#ifndef WINSYS_WINRT_HSTRING_H_
#define WINSYS_WINRT_HSTRING_H_

#include <cstdint>

#include "winsys/com/hresult.h"

namespace winsys {

struct HStringHeader;
using HSTRING = HStringHeader*;

HRESULT WindowsCreateString(const char16_t* source, uint32_t length, HSTRING* string);
HRESULT WindowsDeleteString(HSTRING string);
const char16_t* WindowsGetStringRawBuffer(HSTRING string, uint32_t* length);

}  // namespace winsys

#endif  // WINSYS_WINRT_HSTRING_H_
