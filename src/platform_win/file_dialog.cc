/*
 * Shows the system's open and save dialogs and gives back file-system paths. The two blocking
 * functions do the work: they create the dialog, set its options, apply the shared settings, show
 * it and read the result. The asynchronous forms run these same functions on a dialog thread and
 * pass the outcome to a promise or a callback on the calling thread. A false result means
 * cancelled or failed, without telling which.
 */
#include "src/platform_win/file_dialog.h"

#include <sys/stat.h>

#include <string>

#include "engine/base/utf_string_conversions.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/promise_resolvers.h"
#include "src/bindings/script_dictionary.h"
#include "src/platform_win/dialog_thread.h"
#include "src/platform_win/owner_window.h"
#include "winsys/com/task_memory.h"

namespace brindlex {

namespace {

// Pairs one bit of the script's properties number with the dialog option that it turns on.
struct PropertyOption {
  int32_t property;
  uint32_t option;
};

// Properties of 6 (0x2 and 0x4) pick folders and allow several of them; bits that are not listed
// have no effect.
constexpr PropertyOption kOpenDialogOptions[] = {
    {0x2, winsys::FOS_PICKFOLDERS},       {0x4, winsys::FOS_ALLOWMULTISELECT},
    {0x10, winsys::FOS_FORCESHOWHIDDEN},  {0x20, winsys::FOS_CREATEPROMPT},
    {0x100, winsys::FOS_DONTADDTORECENT},
};

// The same bit can mean something else here: 0x10 keeps the file out of the recent list, while for
// an open dialog it shows hidden files. The tables cannot be merged.
constexpr PropertyOption kSaveDialogOptions[] = {
    {0x2, winsys::FOS_FORCESHOWHIDDEN},
    {0x10, winsys::FOS_DONTADDTORECENT},
};

// Options are only ever added, so the script cannot switch off a base option. An open dialog with
// properties 4 gets its two base options and FOS_ALLOWMULTISELECT.
template <size_t N>
uint32_t DialogOptions(uint32_t base_options,
                       const PropertyOption (&table)[N],
                       int32_t properties) {
  uint32_t options = base_options;
  for (const PropertyOption& entry : table) {
    if (properties & entry.property)
      options |= entry.option;
  }
  return options;
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Whether the path names a folder: the file system says so; a path that does not exist does when
// it ends in a separator.
bool NamesDirectory(const base::FilePath& path) {
  const std::string& text = path.value();
  struct stat info;
  if (stat(text.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode);
  return !text.empty() && IsSeparator(text.back());
}

// The last component, after a leading drive prefix ("C:").
std::string FinalComponent(const std::string& path) {
  std::string_view text = path;
  // The drive goes first because a path such as C:report.txt has no separator: it gives
  // report.txt, not the whole text.
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) {
    text.remove_prefix(2);
  }
  const size_t separator = text.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? text : text.substr(separator + 1));
}

// The extensions png and jpg give *.png;*.jpg, and the extension * gives *.* by the same rule. An
// empty list gives an empty pattern.
std::u16string FilterPattern(const std::vector<std::string>& extensions) {
  std::string pattern;
  for (const std::string& extension : extensions) {
    if (!pattern.empty())
      pattern += ';';
    pattern += "*." + extension;
  }
  return base::UTF8ToUTF16(pattern);
}

// The extension that a save without one gets: the filter's first real extension, without its
// pattern.
std::u16string DefaultExtension(const FileDialogFilter& filter) {
  // The list *, txt gives txt; a list with nothing but * gives no default extension.
  for (const std::string& extension : filter.extensions) {
    if (extension != "*")
      return base::UTF8ToUTF16(extension);
  }
  return {};
}

void SetStartingFolder(winsys::FileDialog* dialog, const base::FilePath& default_path) {
  // A relative path sets no folder; only its last component is used, as the file name.
  if (!default_path.IsAbsolute())
    return;
  // For the file C:\docs\a.txt the dialog starts in C:\docs; for an existing folder C:\docs it
  // starts in that folder itself.
  const base::FilePath folder =
      NamesDirectory(default_path) ? default_path : default_path.DirName();
  std::shared_ptr<winsys::ShellItem> item;
  // A folder that the shell cannot resolve is passed over, and the dialog still opens.
  if (winsys::SUCCEEDED(
          winsys::SHCreateItemFromParsingName(base::UTF8ToUTF16(folder.value()), nullptr, &item))) {
    dialog->SetFolder(item.get());
  }
}

// The item's file-system path; false when it cannot be read.
bool ItemPath(const winsys::ShellItem& item, base::FilePath* path) {
  char16_t* name = nullptr;
  if (winsys::FAILED(item.GetDisplayName(winsys::SIGDN_FILESYSPATH, &name)))
    return false;
  *path = base::FilePath(base::UTF16ToUTF8(name));
  // The shell allocates the name with COM's task allocator and leaves freeing it to the caller,
  // which is possible once the path has its own copy.
  winsys::CoTaskMemFree(name);
  return true;
}

// Serves both result types without being a template: paths is an untyped pointer, and paths_value
// knows its real type. That function makes V8 handles, so it is called only inside the scopes
// opened here.
void ResolveDialogPromise(ScriptPromise& promise,
                          bool ok,
                          std::string_view paths_key,
                          v8::Local<v8::Value> (*paths_value)(v8::Isolate*, const void*),
                          const void* paths) {
  if (promise.IsEmpty())
    return;
  v8::Isolate* isolate = promise.isolate();
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(promise.GetContext());
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  result.Set(kDialogCanceledKey, !ok);
  result.Set(paths_key, paths_value(isolate, paths));
  ResolvePromiseWithDictionary(promise, result);
}

void ResolveOpenDialogPromise(ScriptPromise promise,
                              DialogResultPaths<std::vector<base::FilePath>> result) {
  ResolveDialogPromise(
      promise, result.ok, kDialogFilePathsKey,
      [](v8::Isolate* isolate, const void* paths) {
        return FilePathListToValue(isolate,
                                   *static_cast<const std::vector<base::FilePath>*>(paths));
      },
      &result.paths);
}

void ResolveSaveDialogPromise(ScriptPromise promise, DialogResultPaths<base::FilePath> result) {
  ResolveDialogPromise(
      promise, result.ok, kDialogFilePathKey,
      [](v8::Isolate* isolate, const void* path) {
        return FilePathToValue(isolate, *static_cast<const base::FilePath*>(path));
      },
      &result.paths);
}

}  // namespace

void ApplyFileDialogSettings(winsys::FileDialog* dialog, const FileDialogSettings& settings) {
  // A folder goes to SetStartingFolder() below and leaves the name box empty; otherwise the last
  // component is suggested as the name.
  const bool names_directory = NamesDirectory(settings.default_path);
  dialog->SetFileName(names_directory
                          ? std::u16string()
                          : base::UTF8ToUTF16(FinalComponent(settings.default_path.value())));
  if (!settings.title.empty())
    dialog->SetTitle(base::UTF8ToUTF16(settings.title));
  if (!settings.button_label.empty())
    dialog->SetOkButtonLabel(base::UTF8ToUTF16(settings.button_label));

  // The texts outlive SetFileTypes.
  std::vector<std::u16string> texts;
  texts.reserve(2 * settings.filters.size());
  std::vector<winsys::FilterSpec> types;
  if (settings.filters.empty()) {
    types.push_back({kAllFilesFilterName.data(), kAllFilesPattern.data()});
  } else {
    for (const FileDialogFilter& filter : settings.filters) {
      texts.push_back(base::UTF8ToUTF16(filter.name));
      texts.push_back(FilterPattern(filter.extensions));
    }
    // Pointers are taken in a second pass, once texts has stopped growing: a reallocation would
    // move the strings, and short ones keep their characters inside the object. Filter i has its
    // name at 2 * i and its pattern at 2 * i + 1.
    for (size_t i = 0; i < settings.filters.size(); ++i)
      types.push_back({texts[2 * i].c_str(), texts[2 * i + 1].c_str()});
  }
  dialog->SetFileTypes(static_cast<uint32_t>(types.size()), types.data());

  // Preselects the first filter whose pattern is not kAllFilesPattern and takes the default
  // extension from it. The system counts file types from 1, so the filter at i = 1 is index 2.
  // Without filters the loop must not run, because types then has an entry and settings.filters
  // has none.
  for (size_t i = 0; i < types.size() && !settings.filters.empty(); ++i) {
    if (std::u16string_view(types[i].pattern) == kAllFilesPattern)
      continue;
    dialog->SetFileTypeIndex(static_cast<uint32_t>(i + 1));
    dialog->SetDefaultExtension(DefaultExtension(settings.filters[i]));
    break;
  }

  SetStartingFolder(dialog, settings.default_path);
}

bool ShowOpenDialogSync(const FileDialogSettings& settings, std::vector<base::FilePath>* paths) {
  std::unique_ptr<winsys::FileOpenDialog> dialog;
  if (winsys::FAILED(winsys::CreateFileOpenDialog(winsys::CLSCTX_ALL, &dialog)))
    return false;
  // FOS_FORCEFILESYSTEM limits the choice to items with a file-system path, which ItemPath() has
  // to read afterwards.
  dialog->SetOptions(DialogOptions(winsys::FOS_FORCEFILESYSTEM | winsys::FOS_FILEMUSTEXIST,
                                   kOpenDialogOptions, settings.properties));
  ApplyFileDialogSettings(dialog.get(), settings);
  // Blocks in the dialog's modal loop until the user is done; cancelling comes back as a failure
  // code.
  if (winsys::FAILED(dialog->Show(OwnerWindowHandle(settings.parent_window))))
    return false;
  std::shared_ptr<winsys::ShellItemArray> items;
  uint32_t count = 0;
  if (winsys::FAILED(dialog->GetResults(&items)) || winsys::FAILED(items->GetCount(&count)))
    return false;
  paths->reserve(paths->size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    std::shared_ptr<winsys::ShellItem> item;
    base::FilePath path;
    // Paths of earlier items are already in the list when this fails, so its content counts only
    // when the function returns true.
    if (winsys::FAILED(items->GetItemAt(i, &item)) || !ItemPath(*item, &path))
      return false;
    paths->push_back(std::move(path));
  }
  return true;
}

bool ShowSaveDialogSync(const FileDialogSettings& settings, base::FilePath* path) {
  std::unique_ptr<winsys::FileSaveDialog> dialog;
  if (winsys::FAILED(winsys::CreateFileSaveDialog(winsys::CLSCTX_ALL, &dialog)))
    return false;
  // The dialog itself asks before an existing file is replaced, and accepts only a folder that
  // exists.
  dialog->SetOptions(DialogOptions(
      winsys::FOS_OVERWRITEPROMPT | winsys::FOS_FORCEFILESYSTEM | winsys::FOS_PATHMUSTEXIST,
      kSaveDialogOptions, settings.properties));
  ApplyFileDialogSettings(dialog.get(), settings);
  if (winsys::FAILED(dialog->Show(OwnerWindowHandle(settings.parent_window))))
    return false;
  std::shared_ptr<winsys::ShellItem> item;
  // The item is set only when GetResult() succeeds, so it is dereferenced after that test.
  return winsys::SUCCEEDED(dialog->GetResult(&item)) && ItemPath(*item, path);
}

// The settings are copied into the task, as the caller's reference may be gone when the dialog
// thread reads them. The promise is bound to the reply and so is resolved on the calling thread.
void ShowOpenDialogAsync(const FileDialogSettings& settings, ScriptPromise promise) {
  RunOnDialogThread<DialogResultPaths<std::vector<base::FilePath>>>(
      base::BindOnce(
          [](FileDialogSettings settings) {
            DialogResultPaths<std::vector<base::FilePath>> result;
            result.ok = ShowOpenDialogSync(settings, &result.paths);
            return result;
          },
          settings),
      base::BindOnce(&ResolveOpenDialogPromise, std::move(promise)));
}

void ShowSaveDialogAsync(const FileDialogSettings& settings, ScriptPromise promise) {
  RunOnDialogThread<DialogResultPaths<base::FilePath>>(
      base::BindOnce(
          [](FileDialogSettings settings) {
            DialogResultPaths<base::FilePath> result;
            result.ok = ShowSaveDialogSync(settings, &result.paths);
            // Keeps the path empty whenever the result is reported as cancelled.
            if (!result.ok)
              result.paths = base::FilePath();
            return result;
          },
          settings),
      base::BindOnce(&ResolveSaveDialogPromise, std::move(promise)));
}

// The form for native callers: the same dialog thread and result as for the promise, with a
// callback in its place.
void ShowSaveDialogWithReply(
    const FileDialogSettings& settings,
    base::OnceCallback<void(bool canceled, const base::FilePath& path)> reply) {
  RunOnDialogThread<DialogResultPaths<base::FilePath>>(
      base::BindOnce(
          [](FileDialogSettings settings) {
            DialogResultPaths<base::FilePath> result;
            result.ok = ShowSaveDialogSync(settings, &result.paths);
            if (!result.ok)
              result.paths = base::FilePath();
            return result;
          },
          settings),
      base::BindOnce(
          [](base::OnceCallback<void(bool, const base::FilePath&)> reply,
             DialogResultPaths<base::FilePath> result) {
            // The path refers into this result, which ends with the call, so a reply that needs it
            // later must copy it.
            std::move(reply).Run(!result.ok, result.paths);
          },
          std::move(reply)));
}

}  // namespace brindlex
