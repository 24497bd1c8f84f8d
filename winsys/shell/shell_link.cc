/*
 * Holds a shortcut's fields in memory and moves them to and from a JSON file. The setters and
 * SetValue change only the object; Save writes the fields out and Load replaces them. SetValue and
 * GetValue are a second way in, by property key, and share the arguments with SetArguments and
 * GetArguments. The title and the separator mark are not part of the file. The end of the code
 * holds the ordered collection of items and links, and the creation functions.
 */
#include "winsys/shell/shell_link.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/values.h"
#include "winsys/shell/shell_lists_state.h"

namespace winsys {

HRESULT ShellLink::SetPath(std::u16string_view path) {
  // Tells a path that was set, even to an empty text, from one never set. GetPath fails only for
  // the latter, and Save then omits the key.
  has_path_ = true;
  path_ = std::u16string(path);
  return S_OK;
}

HRESULT ShellLink::GetPath(std::u16string* path) const {
  if (!has_path_)
    return E_FAIL;
  *path = path_;
  return S_OK;
}

HRESULT ShellLink::SetArguments(std::u16string_view arguments) {
  arguments_ = std::u16string(arguments);
  return S_OK;
}

HRESULT ShellLink::GetArguments(std::u16string* arguments) const {
  *arguments = arguments_;
  return S_OK;
}

HRESULT ShellLink::SetWorkingDirectory(std::u16string_view directory) {
  working_directory_ = std::u16string(directory);
  return S_OK;
}

HRESULT ShellLink::GetWorkingDirectory(std::u16string* directory) const {
  *directory = working_directory_;
  return S_OK;
}

HRESULT ShellLink::SetDescription(std::u16string_view description) {
  // A text of exactly the maximum length is accepted; a longer one is refused and the previous
  // description stays.
  if (description.size() > kMaxInfoTipLength)
    return E_INVALIDARG;
  description_ = std::u16string(description);
  return S_OK;
}

HRESULT ShellLink::GetDescription(std::u16string* description) const {
  *description = description_;
  return S_OK;
}

HRESULT ShellLink::SetIconLocation(std::u16string_view path, int index) {
  icon_path_ = std::u16string(path);
  icon_index_ = index;
  return S_OK;
}

HRESULT ShellLink::GetIconLocation(std::u16string* path, int* index) const {
  *path = icon_path_;
  *index = icon_index_;
  return S_OK;
}

// The title and separator accept any variant type, while the arguments, application id and
// activator check theirs first, so a refused value leaves the old one in place.
HRESULT ShellLink::SetValue(PROPERTYKEY key, const PROPVARIANT& value) {
  switch (key) {
    case PKEY_Title:
      title_ = value;
      return S_OK;
    case PKEY_Link_Arguments:
      if (value.vt != VT_LPWSTR)
        return E_INVALIDARG;
      // Only the string is kept, in the field that SetArguments writes, so the last of the two
      // calls wins.
      arguments_ = value.pwszVal;
      return S_OK;
    case PKEY_AppUserModel_IsDestListSeparator:
      separator_ = value;
      return S_OK;
    case PKEY_AppUserModel_ID:
      if (value.vt != VT_LPWSTR)
        return E_INVALIDARG;
      app_user_model_id_ = value;
      return S_OK;
    case PKEY_AppUserModel_ToastActivatorCLSID:
      if (value.vt != VT_CLSID)
        return E_INVALIDARG;
      toast_activator_ = value;
      return S_OK;
  }
  return E_INVALIDARG;
}

// The arguments are wrapped in a new string variant and read as an empty string when never set.
// The other keys give back the stored variant as it is.
HRESULT ShellLink::GetValue(PROPERTYKEY key, PROPVARIANT* value) const {
  switch (key) {
    case PKEY_Title:
      *value = title_;
      return S_OK;
    case PKEY_Link_Arguments:
      *value = PROPVARIANT{VT_LPWSTR, false, arguments_};
      return S_OK;
    case PKEY_AppUserModel_IsDestListSeparator:
      *value = separator_;
      return S_OK;
    case PKEY_AppUserModel_ID:
      *value = app_user_model_id_;
      return S_OK;
    case PKEY_AppUserModel_ToastActivatorCLSID:
      *value = toast_activator_;
      return S_OK;
  }
  return E_INVALIDARG;
}

// SetValue has already stored each value, so nothing is pending here.
HRESULT ShellLink::Commit() {
  return S_OK;
}

namespace {

// The model's link file: a small JSON object. The system's binary layout is not modelled; what
// matters here is that a link is a file that outlives the process and reads back as written.
constexpr std::string_view kLinkFileMarker = "brindlexShellLink";
// The limit, 65536 bytes, that Load passes to its read.
constexpr size_t kMaxLinkFileSize = 64 * 1024;

// Two lower-case digits per byte, high half first: 0x3F gives "3f", and 16 bytes give 32 digits.
std::string GuidToHex(const GUID& guid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t byte : guid) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

// Reverses GuidToHex and accepts only its form: 32 digits, lower case. For "3f" the value goes
// from 3 to 3 * 16 + 15 = 63. On failure `guid` may be partly filled, so callers must use it only
// after true.
bool GuidFromHex(std::string_view hex, GUID* guid) {
  if (hex.size() != 32)
    return false;
  for (size_t i = 0; i < 16; ++i) {
    unsigned value = 0;
    for (char c : hex.substr(i * 2, 2)) {
      value *= 16;
      if (c >= '0' && c <= '9')
        value += c - '0';
      else if (c >= 'a' && c <= 'f')
        value += c - 'a' + 10;
      else
        return false;
    }
    (*guid)[i] = static_cast<uint8_t>(value);
  }
  return true;
}

}  // namespace

HRESULT ShellLink::Save(std::u16string_view path) const {
  base::Value::Dict file;
  // Load refuses a file without this key and value.
  file.Set(kLinkFileMarker, 1);
  if (has_path_)
    file.Set("path", base::UTF16ToUTF8(path_));
  file.Set("arguments", base::UTF16ToUTF8(arguments_));
  file.Set("workingDirectory", base::UTF16ToUTF8(working_directory_));
  file.Set("description", base::UTF16ToUTF8(description_));
  file.Set("iconPath", base::UTF16ToUTF8(icon_path_));
  file.Set("iconIndex", icon_index_);
  // The id and the activator are written only when set with the expected type, so a missing key
  // reads back as unset.
  if (app_user_model_id_.vt == VT_LPWSTR)
    file.Set("appUserModelId", base::UTF16ToUTF8(app_user_model_id_.pwszVal));
  if (toast_activator_.vt == VT_CLSID)
    file.Set("toastActivator", GuidToHex(toast_activator_.puuid));
  std::string json;
  // The file is written only if serialising worked.
  if (!base::JSONWriter::Write(base::Value(std::move(file)), &json) ||
      !base::WriteFileAtomically(base::FilePath(base::UTF16ToUTF8(path)), json)) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT ShellLink::Load(std::u16string_view path) {
  std::string json;
  if (!base::ReadFileToStringWithMaxSize(base::FilePath(base::UTF16ToUTF8(path)), &json,
                                         kMaxLinkFileSize)) {
    return E_FAIL;
  }
  std::optional<base::Value::Dict> file = base::JSONReader::ReadDict(json);
  // FindInt gives no value for a missing key, which compares unequal to 1, so other JSON files are
  // refused as well.
  if (!file || file->FindInt(kLinkFileMarker) != 1)
    return E_FAIL;
  // A missing key, or one that is not a string, reads as an empty text.
  const auto text = [&](std::string_view key) {
    const std::string* value = file->FindString(key);
    return value ? base::UTF8ToUTF16(*value) : std::u16string();
  };
  // Filled first and moved over at the end. The failure returns all come before this point, so a
  // failed Load leaves the link as it was.
  ShellLink loaded;
  if (file->FindString("path")) {
    loaded.has_path_ = true;
    loaded.path_ = text("path");
  }
  loaded.arguments_ = text("arguments");
  loaded.working_directory_ = text("workingDirectory");
  loaded.description_ = text("description");
  loaded.icon_path_ = text("iconPath");
  loaded.icon_index_ = file->FindInt("iconIndex").value_or(0);
  if (file->FindString("appUserModelId"))
    loaded.app_user_model_id_ = PROPVARIANT{VT_LPWSTR, false, text("appUserModelId")};
  GUID activator = {};
  // A malformed activator is skipped and the rest of the link still loads.
  if (const std::string* hex = file->FindString("toastActivator");
      hex && GuidFromHex(*hex, &activator)) {
    loaded.toast_activator_.vt = VT_CLSID;
    loaded.toast_activator_.puuid = activator;
  }
  // Copied field by field because `loaded` has no title or separator from the file; assigning the
  // whole object would wipe those two. Fields missing from the file do replace the old ones, so a
  // link loaded without a path has none afterwards.
  path_ = std::move(loaded.path_);
  has_path_ = loaded.has_path_;
  arguments_ = std::move(loaded.arguments_);
  working_directory_ = std::move(loaded.working_directory_);
  description_ = std::move(loaded.description_);
  icon_path_ = std::move(loaded.icon_path_);
  icon_index_ = loaded.icon_index_;
  app_user_model_id_ = std::move(loaded.app_user_model_id_);
  toast_activator_ = loaded.toast_activator_;
  return S_OK;
}

HRESULT CreateShellLink(std::shared_ptr<ShellLink>* link) {
  // Creation fails as for an unregistered class when the shell lists are unavailable, and `link`
  // is then not written.
  if (!ShellListsAvailable())
    return REGDB_E_CLASSNOTREG;
  *link = std::make_shared<ShellLink>();
  return S_OK;
}

HRESULT ObjectCollection::AddObject(ShellObject object) {
  // An object needs an item or a link; a refused one does not enter the collection, so each entry
  // has at least one of them.
  if (!object.item && !object.link)
    return E_POINTER;
  objects_.push_back(std::move(object));
  return S_OK;
}

HRESULT ObjectCollection::GetCount(uint32_t* count) const {
  *count = static_cast<uint32_t>(objects_.size());
  return S_OK;
}

HRESULT ObjectCollection::GetAt(uint32_t index, ShellObject* object) const {
  // Valid indexes run from 0 to the count minus 1, so an empty collection refuses index 0. The
  // object is copied out and the collection keeps its own.
  if (index >= objects_.size())
    return E_INVALIDARG;
  *object = objects_[index];
  return S_OK;
}

// Has the same availability condition as CreateShellLink, but the caller becomes the sole owner.
HRESULT CreateObjectCollection(std::unique_ptr<ObjectCollection>* collection) {
  if (!ShellListsAvailable())
    return REGDB_E_CLASSNOTREG;
  *collection = std::make_unique<ObjectCollection>();
  return S_OK;
}

}  // namespace winsys
