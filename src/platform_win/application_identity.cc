/*
 * Keeps the process's application user model id and reads the user's languages. The id lives in
 * one process-wide string that the first read fills from the system or from a default, and that
 * SetApplicationUserModelId overwrites; the string and the system's copy are updated together. The
 * language list comes from the Windows runtime, with the user-interface languages as the fallback,
 * and is converted to UTF-8 last.
 */
#include "src/platform_win/application_identity.h"

#include <string>

#include "engine/base/utf_string_conversions.h"
#include "winsys/process/module_info.h"
#include "winsys/shell/app_user_model_id.h"
#include "winsys/winrt/globalization.h"

namespace brindlex {

namespace {

// An empty string means that the id is not fixed yet. The string is never destroyed, so pointers
// into it are not cut off by static destruction at exit.
std::u16string& ProcessAppUserModelId() {
  static std::u16string* const id = new std::u16string;
  return *id;
}

std::u16string DefaultAppUserModelId() {
  std::u16string id(kDefaultAppUserModelIdPattern);
  // The pattern is a constant that contains "$1", so the search succeeds. For the product name
  // "Editor", the two characters at position 13 give way and the result is "com.brindlex.Editor".
  const size_t placeholder = id.find(u"$1");
  id.replace(placeholder, 2, base::UTF8ToUTF16(GetExecutableProductName()));
  return id;
}

// False when the runtime's preferences cannot be read (factory, list or size).
bool AppendRuntimeLanguages(std::vector<std::u16string>* languages) {
  ScopedHString class_name = HStringFromString16(winsys::kGlobalizationPreferencesClassName);
  if (class_name.is_null())
    return false;
  std::unique_ptr<winsys::GlobalizationPreferencesStatics> preferences;
  if (winsys::FAILED(winsys::RoGetActivationFactory(class_name.get(), &preferences)))
    return false;
  std::unique_ptr<winsys::LanguageListView> list;
  if (winsys::FAILED(preferences->Languages(&list)))
    return false;
  uint32_t size = 0;
  // Up to here nothing has been appended, so a failure leaves the list empty for the fallback and
  // the two sources never mix.
  if (winsys::FAILED(list->Size(&size)))
    return false;
  for (uint32_t i = 0; i < size; ++i) {
    winsys::HSTRING language = nullptr;
    if (winsys::FAILED(list->GetAt(i, &language)))
      continue;
    uint32_t length = 0;
    const char16_t* text = winsys::WindowsGetStringRawBuffer(language, &length);
    // Copies the text while the runtime string is alive; the deletion on the next line ends the
    // buffer.
    languages->emplace_back(text, length);
    winsys::WindowsDeleteString(language);
  }
  return true;
}

void AppendUserInterfaceLanguages(std::vector<std::u16string>* languages) {
  constexpr uint32_t kFlags = winsys::MUI_LANGUAGE_NAME | winsys::MUI_MERGE_SYSTEM_FALLBACK |
                              winsys::MUI_MERGE_USER_FALLBACK;
  uint32_t count = 0;
  uint32_t size = 0;
  // With no buffer, this call only reports the needed size; the second call fills the buffer.
  winsys::GetUserPreferredUILanguages(kFlags, &count, nullptr, &size);
  std::u16string buffer(size, u'\0');
  winsys::GetUserPreferredUILanguages(kFlags, &count, buffer.data(), &size);
  size_t start = 0;
  // The buffer holds names that each end in a null, with one more null closing the list. For
  // "fr-FR\0de\0\0" the ends are found at 5 and 8; the search from 9 stops at once, and that empty
  // name ends the loop.
  while (start < buffer.size()) {
    const size_t end = buffer.find(u'\0', start);
    if (end == start || end == std::u16string::npos)
      break;
    languages->push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string GetExecutableProductName() {
  return winsys::ExecutableProductName();
}

const char16_t* GetApplicationUserModelId() {
  std::u16string& id = ProcessAppUserModelId();
  if (!id.empty())
    return id.c_str();
  if (!winsys::GetCurrentProcessExplicitAppUserModelID(&id)) {
    id = DefaultAppUserModelId();
    winsys::SetCurrentProcessExplicitAppUserModelID(id);
  }
  return id.c_str();
}

bool SetApplicationUserModelId(std::u16string_view id) {
  std::u16string& stored = ProcessAppUserModelId();
  // When the caller passes the pointer that GetApplicationUserModelId returned, the text is
  // already stored and stays in place.
  if (id.data() != stored.data())
    stored = std::u16string(id);
  return winsys::SetCurrentProcessExplicitAppUserModelID(stored);
}

bool GetApplicationUserModelIdHString(ScopedHString* id) {
  HStringReset(*id, GetApplicationUserModelId());
  return !id->is_null();
}

std::vector<std::string> GetPreferredLanguages() {
  std::vector<std::u16string> languages;
  if (!AppendRuntimeLanguages(&languages))
    AppendUserInterfaceLanguages(&languages);
  std::vector<std::string> utf8;
  utf8.reserve(languages.size());
  for (const std::u16string& language : languages)
    utf8.push_back(base::UTF16ToUTF8(language));
  return utf8;
}

}  // namespace brindlex
