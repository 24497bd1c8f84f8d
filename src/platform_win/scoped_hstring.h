// ScopedHString: owns one Windows runtime string and deletes it when reset or destroyed.
//
// The handle is null when empty: the empty text, and a creation that failed. Callers that need a
// text (class names, fixed names, the application id) test for null and fail their own call.
//
// Threading: a value type, move-only; use from one thread at a time.
#ifndef SRC_PLATFORM_WIN_SCOPED_HSTRING_H_
#define SRC_PLATFORM_WIN_SCOPED_HSTRING_H_

#include <string>
#include <string_view>

#include "winsys/winrt/hstring.h"

namespace brindlex {

class ScopedHString {
 public:
  ScopedHString() = default;
  ScopedHString(const ScopedHString&) = delete;
  ScopedHString& operator=(const ScopedHString&) = delete;
  ScopedHString(ScopedHString&& other) noexcept;
  ScopedHString& operator=(ScopedHString&& other) noexcept;
  ~ScopedHString();

  winsys::HSTRING get() const { return string_; }
  bool is_null() const { return string_ == nullptr; }
  // The text (empty for null).
  std::u16string_view text() const;

 private:
  friend ScopedHString HStringCreate(const char16_t* text);
  friend ScopedHString HStringFromString16(std::u16string_view text);
  friend void HStringReset(ScopedHString& string, const char16_t* text);
  friend void HStringDestroy(ScopedHString& string);

  void Adopt(winsys::HSTRING string);

  winsys::HSTRING string_ = nullptr;
};

// A string of `text` up to its NUL; null when it cannot be made.
ScopedHString HStringCreate(const char16_t* text);
// The same from a string and its length (taken as 32 bits).
ScopedHString HStringFromString16(std::u16string_view text);
// Deletes the old string, then holds a new one made as HStringCreate does.
void HStringReset(ScopedHString& string, const char16_t* text);
// Deletes the string, if any; the handle is null afterwards.
void HStringDestroy(ScopedHString& string);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_SCOPED_HSTRING_H_
