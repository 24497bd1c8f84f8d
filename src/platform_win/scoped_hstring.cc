/*
 * Replacing, resetting and destroying a string all go through Adopt, which deletes the held handle
 * before storing the next one. Creation passes a fresh handle to Adopt, while a move takes the
 * handle and leaves its source null.
 */
#include "src/platform_win/scoped_hstring.h"

#include <utility>

namespace brindlex {

namespace {

winsys::HSTRING MakeString(const char16_t* text, uint32_t length) {
  winsys::HSTRING string = nullptr;
  // A failed creation comes back as null, so callers cannot tell it from the empty text.
  if (winsys::FAILED(winsys::WindowsCreateString(text, length, &string)))
    return nullptr;
  return string;
}

}  // namespace

ScopedHString::ScopedHString(ScopedHString&& other) noexcept
    : string_(std::exchange(other.string_, nullptr)) {}

ScopedHString& ScopedHString::operator=(ScopedHString&& other) noexcept {
  if (this != &other)
    Adopt(std::exchange(other.string_, nullptr));
  return *this;
}

ScopedHString::~ScopedHString() {
  Adopt(nullptr);
}

std::u16string_view ScopedHString::text() const {
  uint32_t length = 0;
  const char16_t* buffer = winsys::WindowsGetStringRawBuffer(string_, &length);
  return std::u16string_view(buffer, length);
}

// Takes ownership of `string`, which must not be the handle already held: that one is deleted
// before the new value is stored.
void ScopedHString::Adopt(winsys::HSTRING string) {
  if (string_)
    winsys::WindowsDeleteString(string_);
  string_ = string;
}

ScopedHString HStringCreate(const char16_t* text) {
  ScopedHString string;
  if (text)
    string.Adopt(MakeString(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text))));
  return string;
}

ScopedHString HStringFromString16(std::u16string_view text) {
  ScopedHString string;
  string.Adopt(MakeString(text.data(), static_cast<uint32_t>(text.size())));
  return string;
}

void HStringReset(ScopedHString& string, const char16_t* text) {
  string.Adopt(nullptr);
  string = HStringCreate(text);
}

void HStringDestroy(ScopedHString& string) {
  string.Adopt(nullptr);
}

}  // namespace brindlex
