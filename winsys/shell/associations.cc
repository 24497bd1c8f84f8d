/*
 * Finds the program for a file type or URL scheme by following keys under the classes root. An
 * extension is first turned into its program id, while a scheme is used as it stands; the command
 * under the verb's key then yields whichever answer was asked for. ReadClassesText folds every
 * failed read into an empty text, so its callers test only for emptiness.
 */
#include "winsys/shell/associations.h"

#include <algorithm>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/kernel/process.h"
#include "winsys/registry/registry.h"

namespace winsys {

namespace {

// The default value (or `name`) of the classes-root key at `path`; empty when there is none.
std::u16string ReadClassesText(std::u16string_view path, std::u16string_view name = u"") {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return std::u16string();
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::u16string text;
  // The first call gets only the type and size, so that the buffer can be fitted. If the value
  // grows before the second call, that call fails and the text stays empty.
  if (RegQueryValueExW(key, name, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::vector<uint8_t> data(size);
    if (RegQueryValueExW(key, name, nullptr, data.data(), &size) == ERROR_SUCCESS)
      text = RegStringFromData(data.data(), size);
  }
  RegCloseKey(key);
  return text;
}

// For Viewer.exe this reads "Applications\Viewer.exe" and falls back to "Viewer".
std::u16string FriendlyName(const std::u16string& program) {
  const base::FilePath path(base::UTF16ToUTF8(program));
  const std::u16string file_name = base::UTF8ToUTF16(path.BaseName().value());
  std::u16string name = ReadClassesText(u"Applications\\" + file_name, u"FriendlyAppName");
  if (name.empty())
    name = base::UTF8ToUTF16(path.BaseName().RemoveFinalExtension().value());
  return name;
}

}  // namespace

HRESULT AssocQueryStringW(ASSOCF flags,
                          ASSOCSTR kind,
                          std::u16string_view association,
                          std::u16string_view verb,
                          char16_t* out,
                          DWORD* size) {
  if (!size)
    return E_POINTER;
  if (kind != ASSOCSTR_COMMAND && kind != ASSOCSTR_EXECUTABLE && kind != ASSOCSTR_FRIENDLYAPPNAME)
    return E_INVALIDARG;
  // A backslash would make the association a path through several keys instead of one class name.
  if (association.empty() || association.find(u'\\') != std::u16string_view::npos)
    return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
  std::u16string class_key(association);
  // ".txt" with the default value "txtfile" leads to "txtfile\shell\open\command".
  if (!(flags & ASSOCF_IS_PROTOCOL))
    class_key = ReadClassesText(association);
  const std::u16string command =
      class_key.empty()
          ? std::u16string()
          : ReadClassesText(class_key + u"\\shell\\" +
                            std::u16string(verb.empty() ? u"open" : verb) + u"\\command");
  const std::vector<std::u16string> argv = CommandLineToArgvW(command);
  // Checked for every kind, so even ASSOCSTR_COMMAND fails when the command names no program.
  if (command.empty() || argv.empty() || argv.front().empty())
    return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
  std::u16string answer = kind == ASSOCSTR_COMMAND      ? command
                          : kind == ASSOCSTR_EXECUTABLE ? argv.front()
                                                        : FriendlyName(argv.front());
  const DWORD needed = static_cast<DWORD>(answer.size() + 1);
  // Must be read before `*size` is overwritten. A 7-character answer needs 8: with room for 7 the
  // caller gets E_POINTER and 8 in `*size`.
  const DWORD room = *size;
  *size = needed;
  if (!out)
    return S_FALSE;
  if (room < needed)
    return E_POINTER;
  std::copy(answer.begin(), answer.end(), out);
  out[answer.size()] = u'\0';
  return S_OK;
}

}  // namespace winsys
