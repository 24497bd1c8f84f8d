// FileTypeInfo: the file types a select-file dialog offers: groups of extensions (without dots),
// an optional description per group (an empty one lets the platform describe it), and whether an
// "all files" entry follows them.
//
// Threading: a value; any thread.
#ifndef ENGINE_UI_FILE_TYPE_INFO_H_
#define ENGINE_UI_FILE_TYPE_INFO_H_

#include <string>
#include <vector>

namespace ui {

struct FileTypeInfo {
  std::vector<std::vector<std::string>> extensions;
  std::vector<std::u16string> extension_description_overrides;
  bool include_all_files = false;

  bool operator==(const FileTypeInfo&) const = default;
};

}  // namespace ui

#endif  // ENGINE_UI_FILE_TYPE_INFO_H_
