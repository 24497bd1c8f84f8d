// Shell links (shortcuts that start a program), their property stores, and the object
// collections through which lists of shell objects are handed to the shell.
//
// Answers:
// - CreateShellLink: S_OK and an empty link (REGDB_E_CLASSNOTREG while a test has made the shell
//   unavailable, winsys/testing/jump_list_testing.h).
// - ShellLink setters: S_OK; SetDescription E_INVALIDARG for more than kMaxInfoTipLength
//   characters. GetPath: E_FAIL for a link whose path was never set (the shell cannot resolve
//   it), else S_OK. The other getters: S_OK and the text (empty when unset).
// - The link's property store: SetValue and GetValue of PKEY_Title, PKEY_Link_Arguments (the
//   same text as SetArguments/GetArguments), PKEY_AppUserModel_IsDestListSeparator,
//   PKEY_AppUserModel_ID (VT_LPWSTR) and PKEY_AppUserModel_ToastActivatorCLSID (VT_CLSID);
//   GetValue of an unset key gives VT_EMPTY; a value of another type: E_INVALIDARG. Commit: S_OK
//   (the link keeps values from the moment they are set).
// - Save and Load keep a link in a file of the model's own layout, a small JSON object (the
//   system's binary layout is not modelled): what matters is that the file outlives the process
//   and reads back as it was written.
//
// Ownership: links and items are shared; a collection holds references on its objects.
// Threading: any thread; one object is used by one thread at a time.
#ifndef WINSYS_SHELL_SHELL_LINK_H_
#define WINSYS_SHELL_SHELL_LINK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/com/hresult.h"
#include "winsys/shell/shell_item.h"
#include "winsys/win_types.h"

namespace winsys {

inline constexpr size_t kMaxInfoTipLength = 1024;

using VARTYPE = uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_LPWSTR = 31;
inline constexpr VARTYPE VT_CLSID = 72;

struct PROPVARIANT {
  VARTYPE vt = VT_EMPTY;
  bool boolVal = false;
  std::u16string pwszVal;
  GUID puuid = {};
};

// The properties a link's store keeps.
enum class PROPERTYKEY {
  PKEY_Title,
  PKEY_Link_Arguments,
  PKEY_AppUserModel_IsDestListSeparator,
  PKEY_AppUserModel_ID,
  PKEY_AppUserModel_ToastActivatorCLSID,
};
inline constexpr PROPERTYKEY PKEY_Title = PROPERTYKEY::PKEY_Title;
inline constexpr PROPERTYKEY PKEY_Link_Arguments = PROPERTYKEY::PKEY_Link_Arguments;
inline constexpr PROPERTYKEY PKEY_AppUserModel_IsDestListSeparator =
    PROPERTYKEY::PKEY_AppUserModel_IsDestListSeparator;
inline constexpr PROPERTYKEY PKEY_AppUserModel_ID = PROPERTYKEY::PKEY_AppUserModel_ID;
inline constexpr PROPERTYKEY PKEY_AppUserModel_ToastActivatorCLSID =
    PROPERTYKEY::PKEY_AppUserModel_ToastActivatorCLSID;

class ShellLink {
 public:
  ShellLink() = default;
  ShellLink(const ShellLink&) = delete;
  ShellLink& operator=(const ShellLink&) = delete;

  HRESULT SetPath(std::u16string_view path);
  HRESULT GetPath(std::u16string* path) const;
  HRESULT SetArguments(std::u16string_view arguments);
  HRESULT GetArguments(std::u16string* arguments) const;
  HRESULT SetWorkingDirectory(std::u16string_view directory);
  HRESULT GetWorkingDirectory(std::u16string* directory) const;
  HRESULT SetDescription(std::u16string_view description);
  HRESULT GetDescription(std::u16string* description) const;
  HRESULT SetIconLocation(std::u16string_view path, int index);
  HRESULT GetIconLocation(std::u16string* path, int* index) const;

  // The link's IPropertyStore.
  HRESULT SetValue(PROPERTYKEY key, const PROPVARIANT& value);
  HRESULT GetValue(PROPERTYKEY key, PROPVARIANT* value) const;
  HRESULT Commit();

  // The link's IPersistFile: the link as a file at `path` (written whole, in place of any file
  // there) and back. Save: E_FAIL when the file cannot be written. Load: E_FAIL for a file that
  // is missing, too large or not a link; the link is then unchanged.
  HRESULT Save(std::u16string_view path) const;
  HRESULT Load(std::u16string_view path);

 private:
  bool has_path_ = false;
  std::u16string path_;
  std::u16string arguments_;
  std::u16string working_directory_;
  std::u16string description_;
  std::u16string icon_path_;
  int icon_index_ = 0;
  PROPVARIANT title_;
  PROPVARIANT separator_;
  PROPVARIANT app_user_model_id_;
  PROPVARIANT toast_activator_;
};

HRESULT CreateShellLink(std::shared_ptr<ShellLink>* link);

// One entry of an object collection: an item (a file) or a link.
struct ShellObject {
  std::shared_ptr<ShellItem> item;
  std::shared_ptr<ShellLink> link;
};

// IObjectCollection / IObjectArray.
class ObjectCollection {
 public:
  HRESULT AddObject(ShellObject object);
  HRESULT GetCount(uint32_t* count) const;
  HRESULT GetAt(uint32_t index, ShellObject* object) const;
  const std::vector<ShellObject>& objects() const { return objects_; }

 private:
  std::vector<ShellObject> objects_;
};

// S_OK and an empty collection; REGDB_E_CLASSNOTREG while the shell is unavailable.
HRESULT CreateObjectCollection(std::unique_ptr<ObjectCollection>* collection);

}  // namespace winsys

#endif  // WINSYS_SHELL_SHELL_LINK_H_
