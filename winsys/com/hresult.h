// HRESULT: the result code of COM and Windows runtime calls. Negative values are failures.
#ifndef WINSYS_COM_HRESULT_H_
#define WINSYS_COM_HRESULT_H_

#include <cstdint>

namespace winsys {

using HRESULT = int32_t;

inline constexpr HRESULT kSOk = 0;
inline constexpr HRESULT kSFalse = 1;
inline constexpr HRESULT kENotImpl = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT kENoInterface = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT kEPointer = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT kEAbort = static_cast<HRESULT>(0x80004004);
inline constexpr HRESULT kEFail = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT kEInvalidArg = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT kEOutOfMemory = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT kRpcEChangedMode = static_cast<HRESULT>(0x80010106);
inline constexpr HRESULT kCoENotInitialized = static_cast<HRESULT>(0x800401F0);
inline constexpr HRESULT kRegdbEClassNotReg = static_cast<HRESULT>(0x80040154);

constexpr bool Succeeded(HRESULT result) {
  return result >= 0;
}
constexpr bool Failed(HRESULT result) {
  return result < 0;
}

// HRESULT_FROM_WIN32: a system error code as a failure result.
constexpr HRESULT HResultFromWin32(uint32_t error) {
  return error == 0 ? kSOk : static_cast<HRESULT>((error & 0x0000FFFF) | 0x80070000);
}

}  // namespace winsys

#endif  // WINSYS_COM_HRESULT_H_
