// Shortcut link files: written from a set of properties, and read back, through the shell's
// link objects and their persistence (winsys/shell/shell_link.h).
//
//   ShellLinkProperties properties;
//   properties.set_target(base::FilePath("/opt/app/brindlex"));
//   properties.set_app_user_model_id(u"Brindlex.Example");
//   CreateOrUpdateShellLink(link_path, properties, ShortcutOperation::kCreateAlways);
//
// Operations: kCreateAlways writes a new link (over one that is there); kReplaceExisting
// writes a new link only where one is already, keeping that link's arguments when the new
// properties have none; kUpdateExisting changes only the given properties of a link that is
// there. A link with no target is refused for kCreateAlways and kReplaceExisting.
//
// Threading: any thread that may block: the link file is written and read on the calling thread.
#ifndef SRC_PLATFORM_WIN_SHELL_LINK_FILE_H_
#define SRC_PLATFORM_WIN_SHELL_LINK_FILE_H_

#include <cstdint>
#include <string>

#include "engine/base/file_path.h"
#include "winsys/shell/shell_link.h"

namespace brindlex {

enum class ShortcutOperation : int32_t {
  kCreateAlways = 0,
  kReplaceExisting = 1,
  kUpdateExisting = 2
};

struct ShellLinkProperties {
  enum Property : uint32_t {
    kTarget = 0x01,
    kWorkingDirectory = 0x02,
    kArguments = 0x04,
    kDescription = 0x08,
    kIcon = 0x10,
    kAppUserModelId = 0x20,
    kToastActivatorClsid = 0x80,
    kAll = 0xff,
  };

  void set_target(base::FilePath path) { target = std::move(path), present |= kTarget; }
  void set_working_directory(base::FilePath path) {
    working_directory = std::move(path), present |= kWorkingDirectory;
  }
  void set_arguments(std::u16string text) { arguments = std::move(text), present |= kArguments; }
  void set_description(std::u16string text) {
    description = std::move(text), present |= kDescription;
  }
  void set_icon(base::FilePath path, int32_t index) {
    icon = std::move(path), icon_index = index, present |= kIcon;
  }
  void set_app_user_model_id(std::u16string id) {
    app_user_model_id = std::move(id), present |= kAppUserModelId;
  }
  void set_toast_activator_clsid(const winsys::GUID& clsid) {
    toast_activator_clsid = clsid, present |= kToastActivatorClsid;
  }

  base::FilePath target;
  base::FilePath working_directory;
  std::u16string arguments;
  std::u16string description;
  base::FilePath icon;
  int32_t icon_index = 0;
  std::u16string app_user_model_id;
  winsys::GUID toast_activator_clsid = {};
  uint32_t present = 0;
};

// True when the link file was written.
bool CreateOrUpdateShellLink(const base::FilePath& link_path,
                             const ShellLinkProperties& properties,
                             ShortcutOperation operation);
// True when `link_path` is a link file; the properties in `mask` are then filled (a property the
// link lacks keeps its initial value).
bool ResolveShellLink(const base::FilePath& link_path,
                      uint32_t mask,
                      ShellLinkProperties* properties);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_SHELL_LINK_FILE_H_
