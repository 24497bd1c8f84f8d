// The user's preferred languages, two ways: the Windows runtime's globalization preferences
// (the class kGlobalizationPreferencesClassName, reached through its activation factory) and the
// system's preferred user-interface languages (GetUserPreferredUILanguages).
//
// The user's languages on this platform are the locale settings of the session: the LANGUAGE
// list (colon-separated), else LC_ALL, LC_MESSAGES, LANG, in that order; each is turned into a
// language tag ("de_DE.UTF-8" → "de-DE", "C" and "POSIX" are skipped). Without any: "en-US".
//
// Answers:
// - RoGetActivationFactory: the factory for kGlobalizationPreferencesClassName (S_OK);
//   REGDB_E_CLASSNOTREG for any other name, a null name, and while the test hook made the class
//   unavailable (as on a system without the Windows runtime).
// - The factory's Languages(): the list above; its Size() and GetAt() read it (GetAt past the
//   end: E_INVALIDARG). The caller owns the strings GetAt() gives.
// - GetUserPreferredUILanguages(MUI_LANGUAGE_NAME | MUI_MERGE_SYSTEM_FALLBACK |
//   MUI_MERGE_USER_FALLBACK, ...): the same list with "en-US" (the system's fallback) appended when
//   it is missing, as a multi-string (each language NUL-terminated, one more NUL at the end).
//   With a null buffer it answers the needed size in code units; a buffer too small fails
//   (ERROR_INSUFFICIENT_BUFFER as last error).
//
// Test hooks: winsys/testing/winrt_testing.h.
//
// Threading: any thread.
#ifndef WINSYS_WINRT_GLOBALIZATION_H_
#define WINSYS_WINRT_GLOBALIZATION_H_

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "winsys/com/hresult.h"
#include "winsys/winrt/hstring.h"

namespace winsys {

inline constexpr std::u16string_view kGlobalizationPreferencesClassName =
    u"Windows.System.UserProfile.GlobalizationPreferences";

inline constexpr uint32_t MUI_LANGUAGE_NAME = 0x8;
inline constexpr uint32_t MUI_MERGE_SYSTEM_FALLBACK = 0x10;
inline constexpr uint32_t MUI_MERGE_USER_FALLBACK = 0x20;

// IVectorView<HSTRING> of the languages.
class LanguageListView {
 public:
  virtual ~LanguageListView() = default;
  virtual HRESULT Size(uint32_t* size) = 0;
  virtual HRESULT GetAt(uint32_t index, HSTRING* language) = 0;
};

// IGlobalizationPreferencesStatics.
class GlobalizationPreferencesStatics {
 public:
  virtual ~GlobalizationPreferencesStatics() = default;
  virtual HRESULT Languages(std::unique_ptr<LanguageListView>* languages) = 0;
};

HRESULT RoGetActivationFactory(HSTRING class_id,
                               std::unique_ptr<GlobalizationPreferencesStatics>* factory);

// `language_count` may be null. `buffer_size` is in and out (code units).
bool GetUserPreferredUILanguages(uint32_t flags,
                                 uint32_t* language_count,
                                 char16_t* buffer,
                                 uint32_t* buffer_size);

}  // namespace winsys

#endif  // WINSYS_WINRT_GLOBALIZATION_H_
