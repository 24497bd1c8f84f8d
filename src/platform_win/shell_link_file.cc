/*
 * Writes and reads shortcut files through a shell link object, with a bit mask deciding which
 * properties take part. Writing first settles which object to start from, a fresh one or the
 * loaded file, then sets the present properties and saves to the path. Reading loads the file and
 * passes what the mask asks for to the caller's struct, whose setters raise the matching bits in
 * `present`.
 */
#include "src/platform_win/shell_link_file.h"

#include <memory>

#include "engine/base/files.h"
#include "engine/base/utf_string_conversions.h"

namespace brindlex {
namespace {

std::u16string Wide(const base::FilePath& path) {
  return base::UTF8ToUTF16(path.value());
}

base::FilePath PathOf(const std::u16string& text) {
  return base::FilePath(base::UTF16ToUTF8(text));
}

// Sets on `link` the properties of `properties` that are present.
bool ApplyProperties(const ShellLinkProperties& properties, winsys::ShellLink* link) {
  using P = ShellLinkProperties;
  // The first setter that fails ends the run and leaves `link` partly changed in memory only: the
  // caller then skips Save, so the file stays as it was. As an example, a `present` of 0x21
  // touches just the target and the application id.
  const uint32_t present = properties.present;
  if ((present & P::kTarget) && winsys::FAILED(link->SetPath(Wide(properties.target))))
    return false;
  if ((present & P::kWorkingDirectory) &&
      winsys::FAILED(link->SetWorkingDirectory(Wide(properties.working_directory)))) {
    return false;
  }
  if ((present & P::kArguments) && winsys::FAILED(link->SetArguments(properties.arguments)))
    return false;
  if ((present & P::kDescription) && winsys::FAILED(link->SetDescription(properties.description)))
    return false;
  if ((present & P::kIcon) &&
      winsys::FAILED(link->SetIconLocation(Wide(properties.icon), properties.icon_index))) {
    return false;
  }
  if ((present & P::kAppUserModelId) &&
      winsys::FAILED(link->SetValue(winsys::PKEY_AppUserModel_ID,
                                    {winsys::VT_LPWSTR, false, properties.app_user_model_id}))) {
    return false;
  }
  // The identifier is stored as a VT_CLSID variant, the type that ResolveShellLink requires when
  // it reads the value back.
  if (present & P::kToastActivatorClsid) {
    winsys::PROPVARIANT clsid;
    clsid.vt = winsys::VT_CLSID;
    clsid.puuid = properties.toast_activator_clsid;
    if (winsys::FAILED(link->SetValue(winsys::PKEY_AppUserModel_ToastActivatorCLSID, clsid)))
      return false;
  }
  return true;
}

}  // namespace

bool CreateOrUpdateShellLink(const base::FilePath& link_path,
                             const ShellLinkProperties& properties,
                             ShortcutOperation operation) {
  const bool exists = base::PathExists(link_path);
  std::shared_ptr<winsys::ShellLink> old_link;
  // Replacing and updating both need a link that loads from the path. Creating skips this block,
  // so `old_link` stays null for it.
  if (operation != ShortcutOperation::kCreateAlways) {
    if (!exists || winsys::FAILED(winsys::CreateShellLink(&old_link)) ||
        winsys::FAILED(old_link->Load(Wide(link_path)))) {
      return false;
    }
  }
  std::shared_ptr<winsys::ShellLink> link;
  // An update edits the loaded object itself, so properties missing from `present` keep the values
  // read from the file.
  if (operation == ShortcutOperation::kUpdateExisting) {
    link = old_link;
  } else {
    if (!(properties.present & ShellLinkProperties::kTarget) ||
        winsys::FAILED(winsys::CreateShellLink(&link))) {
      return false;
    }
    // A replaced link keeps its arguments unless new ones are given.
    std::u16string old_arguments;
    // Only the arguments carry over. Other properties of the old link, such as its description,
    // are lost in a replacement unless they are given again.
    if (operation == ShortcutOperation::kReplaceExisting &&
        !(properties.present & ShellLinkProperties::kArguments) &&
        winsys::SUCCEEDED(old_link->GetArguments(&old_arguments))) {
      link->SetArguments(old_arguments);
    }
  }
  return ApplyProperties(properties, link.get()) && winsys::SUCCEEDED(link->Save(Wide(link_path)));
}

bool ResolveShellLink(const base::FilePath& link_path,
                      uint32_t mask,
                      ShellLinkProperties* properties) {
  std::shared_ptr<winsys::ShellLink> link;
  if (winsys::FAILED(winsys::CreateShellLink(&link)) ||
      winsys::FAILED(link->Load(Wide(link_path)))) {
    return false;
  }
  using P = ShellLinkProperties;
  // The text getters below share this buffer. One that fails leaves its property and its `present`
  // bit untouched and does not fail the whole call.
  std::u16string text;
  if ((mask & P::kTarget) && winsys::SUCCEEDED(link->GetPath(&text)))
    properties->set_target(PathOf(text));
  if ((mask & P::kWorkingDirectory) && winsys::SUCCEEDED(link->GetWorkingDirectory(&text)))
    properties->set_working_directory(PathOf(text));
  if ((mask & P::kArguments) && winsys::SUCCEEDED(link->GetArguments(&text)))
    properties->set_arguments(text);
  if ((mask & P::kDescription) && winsys::SUCCEEDED(link->GetDescription(&text)))
    properties->set_description(text);
  int index = 0;
  if ((mask & P::kIcon) && winsys::SUCCEEDED(link->GetIconLocation(&text, &index)))
    properties->set_icon(PathOf(text), index);
  // The variant's type is checked before its field is read, so a value stored with another type
  // counts as missing.
  winsys::PROPVARIANT value;
  if ((mask & P::kAppUserModelId) &&
      winsys::SUCCEEDED(link->GetValue(winsys::PKEY_AppUserModel_ID, &value)) &&
      value.vt == winsys::VT_LPWSTR) {
    properties->set_app_user_model_id(value.pwszVal);
  }
  if ((mask & P::kToastActivatorClsid) &&
      winsys::SUCCEEDED(link->GetValue(winsys::PKEY_AppUserModel_ToastActivatorCLSID, &value)) &&
      value.vt == winsys::VT_CLSID) {
    properties->set_toast_activator_clsid(value.puuid);
  }
  return true;
}

}  // namespace brindlex
