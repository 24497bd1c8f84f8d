/*
 * Keeps each non-empty string as one heap object behind its handle and counts those objects, so
 * that tests can find leaks. Empty text never allocates: it is the null handle, which reading and
 * deleting both accept.
 */
#include "winsys/winrt/hstring.h"

#include <atomic>
#include <string>

#include "winsys/testing/winrt_testing.h"

namespace winsys {

struct HStringHeader {
  std::u16string text;
};

namespace {

std::atomic<size_t> g_live_strings{0};

}  // namespace

HRESULT WindowsCreateString(const char16_t* source, uint32_t length, HSTRING* string) {
  if (!string || (!source && length != 0))
    return E_INVALIDARG;
  if (length == 0) {
    *string = nullptr;
    return S_OK;
  }
  *string = new HStringHeader{std::u16string(source, length)};
  ++g_live_strings;
  return S_OK;
}

HRESULT WindowsDeleteString(HSTRING string) {
  if (string) {
    delete string;
    --g_live_strings;
  }
  return S_OK;
}

const char16_t* WindowsGetStringRawBuffer(HSTRING string, uint32_t* length) {
  if (!string) {
    if (length)
      *length = 0;
    return u"";
  }
  if (length)
    *length = static_cast<uint32_t>(string->text.size());
  // Points into the string object, so it is valid only until the handle is deleted.
  return string->text.c_str();
}

namespace testing {

size_t LiveHStringCount() {
  return g_live_strings.load();
}

}  // namespace testing

}  // namespace winsys
