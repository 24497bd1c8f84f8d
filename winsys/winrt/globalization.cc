/*
 * Turns the session's locale environment variables into a list of language tags and serves that
 * list in two forms. UserLanguages() builds it, and both the activation factory's list view and
 * GetUserPreferredUILanguages() call it, so both forms agree on order and default. The environment
 * is read afresh for each view and each call; a view then keeps its own copy. Only the factory
 * path heeds the test hook's flag.
 */
#include "winsys/winrt/globalization.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/base/string_split.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/kernel/handle.h"
#include "winsys/testing/winrt_testing.h"

namespace winsys {

namespace {

std::atomic<bool> g_runtime_class_unavailable{false};

// "de_DE.UTF-8@euro" → "de-DE"; empty for the locales that name no language.
std::string LanguageTagFromLocale(std::string_view locale) {
  // With neither mark in the name, find_first_of gives npos and substr keeps the whole name.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX")
    return {};
  std::string tag(locale);
  for (char& c : tag) {
    if (c == '_')
      c = '-';
  }
  return tag;
}

std::vector<std::u16string> UserLanguages() {
  std::vector<std::u16string> languages;
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    for (const std::string& entry :
         base::SplitString(list, ":", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
      const std::string tag = LanguageTagFromLocale(entry);
      if (!tag.empty())
        languages.push_back(base::UTF8ToUTF16(tag));
    }
  }
  // Also reached when LANGUAGE holds only entries such as "C", which yield no tag.
  if (languages.empty()) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      if (!value || !*value)
        continue;
      const std::string tag = LanguageTagFromLocale(value);
      if (!tag.empty())
        languages.push_back(base::UTF8ToUTF16(tag));
      // The first non-empty variable decides, even when it gives no tag: LC_ALL=C with
      // LANG=de_DE.UTF-8 ends in "en-US", not "de-DE".
      break;
    }
  }
  if (languages.empty())
    languages.push_back(u"en-US");
  return languages;
}

class UserLanguageListView : public LanguageListView {
 public:
  UserLanguageListView() : languages_(UserLanguages()) {}

  // LanguageListView:
  HRESULT Size(uint32_t* size) override {
    *size = static_cast<uint32_t>(languages_.size());
    return S_OK;
  }
  HRESULT GetAt(uint32_t index, HSTRING* language) override {
    if (index >= languages_.size())
      return E_INVALIDARG;
    return WindowsCreateString(languages_[index].data(),
                               static_cast<uint32_t>(languages_[index].size()), language);
  }

 private:
  // Fixed at construction, so Size() and the indexes for GetAt() stay in step even if the
  // environment changes.
  const std::vector<std::u16string> languages_;
};

class UserGlobalizationPreferences : public GlobalizationPreferencesStatics {
 public:
  // GlobalizationPreferencesStatics:
  HRESULT Languages(std::unique_ptr<LanguageListView>* languages) override {
    *languages = std::make_unique<UserLanguageListView>();
    return S_OK;
  }
};

}  // namespace

HRESULT RoGetActivationFactory(HSTRING class_id,
                               std::unique_ptr<GlobalizationPreferencesStatics>* factory) {
  uint32_t length = 0;
  const char16_t* name = WindowsGetStringRawBuffer(class_id, &length);
  if (g_runtime_class_unavailable.load() ||
      std::u16string_view(name, length) != kGlobalizationPreferencesClassName) {
    return REGDB_E_CLASSNOTREG;
  }
  *factory = std::make_unique<UserGlobalizationPreferences>();
  return S_OK;
}

bool GetUserPreferredUILanguages(uint32_t flags,
                                 uint32_t* language_count,
                                 char16_t* buffer,
                                 uint32_t* buffer_size) {
  std::vector<std::u16string> languages = UserLanguages();
  // Only an exact "en-US" counts as present; a list holding just "en-GB" still gets it appended.
  if (flags & MUI_MERGE_SYSTEM_FALLBACK) {
    bool has_fallback = false;
    for (const std::u16string& language : languages)
      has_fallback |= language == u"en-US";
    if (!has_fallback)
      languages.push_back(u"en-US");
  }
  std::u16string multi_string;
  for (const std::u16string& language : languages) {
    multi_string += language;
    multi_string += u'\0';
  }
  // The second NUL in a row marks the end: "de-DE" and "en-US" take 6 + 6 + 1 = 13 code units.
  multi_string += u'\0';
  // Written before the buffer checks, so a size query or a too small buffer still reports the
  // count.
  if (language_count)
    *language_count = static_cast<uint32_t>(languages.size());
  const uint32_t needed = static_cast<uint32_t>(multi_string.size());
  if (!buffer) {
    *buffer_size = needed;
    return true;
  }
  if (*buffer_size < needed) {
    *buffer_size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  // copy() adds no terminator of its own; both closing NULs are already counted in `needed`.
  multi_string.copy(buffer, needed);
  *buffer_size = needed;
  return true;
}

namespace testing {

void SetGlobalizationPreferencesUnavailable(bool unavailable) {
  g_runtime_class_unavailable.store(unavailable);
}

}  // namespace testing

}  // namespace winsys
