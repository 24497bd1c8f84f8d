// System metrics, system colours and the version of the system, as the window manager reports
// them.
//
// The model answers the values of a default desktop at 96 DPI on Windows 11 23H2 (build 22631);
// tests change them through winsys/testing/window_test_api.h.
//
// Threading: any thread.
#ifndef WINSYS_WINDOW_SYSTEM_METRICS_H_
#define WINSYS_WINDOW_SYSTEM_METRICS_H_

#include <cstdint>

#include "winsys/window/window.h"

namespace winsys {

// GetSystemMetrics indexes the model knows; any other index answers 0.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
// The widths of a large and of a small icon.
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CXPADDEDBORDER = 92;
inline constexpr int SM_TABLETMODE = 0x2003;

int GetSystemMetrics(int index);

// GetSysColor indexes; any other index answers 0 (black).
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNTEXT = 18;

COLORREF GetSysColor(int index);

// The system's build number (22621 is Windows 11 22H2).
uint32_t GetSystemBuildNumber();

// The caret's blink time in milliseconds (530 by default); INFINITE_CARET_BLINK: it never blinks.
inline constexpr uint32_t INFINITE_CARET_BLINK = 0xFFFFFFFFu;
uint32_t GetCaretBlinkTime();

// SystemParametersInfo's questions about text drawing: font smoothing on or off (a BOOL, on by
// default), its type (ClearType by default) and ClearType's stripe order (RGB by default).
inline constexpr uint32_t SPI_GETFONTSMOOTHING = 0x004A;
inline constexpr uint32_t SPI_GETFONTSMOOTHINGTYPE = 0x200A;
inline constexpr uint32_t SPI_GETFONTSMOOTHINGORIENTATION = 0x2012;
// Whether the client areas of windows animate (a BOOL, on by default).
inline constexpr uint32_t SPI_GETCLIENTAREAANIMATION = 0x1042;
inline constexpr uint32_t FE_FONTSMOOTHINGSTANDARD = 1;
inline constexpr uint32_t FE_FONTSMOOTHINGCLEARTYPE = 2;
inline constexpr uint32_t FE_FONTSMOOTHINGORIENTATIONBGR = 0;
inline constexpr uint32_t FE_FONTSMOOTHINGORIENTATIONRGB = 1;
// Writes the answer (a 32-bit value) to `value`; false, writing nothing, for an action the model
// does not know or a null `value`.
bool SystemParametersInfo(uint32_t action, uint32_t param, void* value, uint32_t flags);

// The colour as 32-bit ARGB, opaque.
inline constexpr uint32_t ColorRefToArgb(COLORREF color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
inline constexpr COLORREF ArgbToColorRef(uint32_t argb) {
  return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

}  // namespace winsys

#endif  // WINSYS_WINDOW_SYSTEM_METRICS_H_
