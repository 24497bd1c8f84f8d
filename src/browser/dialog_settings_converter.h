// File-dialog options and message-box options between script objects and their records.
//
//   FileDialogSettings settings;                       // the dialog's defaults
//   if (!ScriptToDialogOptions(isolate, options, &settings))
//     return args->ThrowTypeError(...);                // not an object
//
// Keys (docs/api/dialogs.md): file dialogs "window", "title", "message", "buttonLabel",
// "nameFieldLabel", "defaultPath", "filters" ([{name, extensions}]), "properties",
// "showsTagField", "securityScopedBookmarks"; message boxes "window", "messageBoxType",
// "buttons", "id", "defaultId", "cancelId", "title", "message", "detail", "checkboxLabel",
// "noLink", "checkboxChecked", "icon", "textWidth".
//
// The option readers fail only for a value that is not an object; a key of the wrong type is
// skipped and leaves its field as the caller set it, except that the file dialog reads its
// integer and booleans through the plain conversions (an absent boolean is false) and the message
// box's type is 0 unless it is an integer. A filter list is taken whole or not at all.
//
// "window" names a script window object. The window module says which objects those are, and
// which object belongs to a native window, through SetDialogWindowLookup(); until it has, no
// object is a window (the parent stays as it was) and no native window has an object (null).
//
// Threading: main thread of the main process, in a handle scope with a context entered.
#ifndef SRC_BROWSER_DIALOG_SETTINGS_CONVERTER_H_
#define SRC_BROWSER_DIALOG_SETTINGS_CONVERTER_H_

#include <v8.h>

#include <vector>

#include "src/browser/dialog_settings.h"

namespace brindlex {

struct DialogWindowLookup {
  // The native window of a script window object; null for any other value.
  HostWindow* (*window_from_script)(v8::Isolate* isolate, v8::Local<v8::Value> value) = nullptr;
  // The script window object of a native window; the null value when it has none.
  v8::Local<v8::Value> (*window_to_script)(v8::Isolate* isolate, HostWindow* window) = nullptr;
};

// Installs the window module's lookup (a default-made one removes it). Main thread.
void SetDialogWindowLookup(const DialogWindowLookup& lookup);

// Reads a message box's "icon" (an image object, or the path of an image file); true when the
// value held an image. The image module installs it, since image objects live above this layer;
// without it the key is ignored. Main thread.
using DialogIconReader = bool (*)(v8::Isolate* isolate,
                                  v8::Local<v8::Value> value,
                                  gfx::MultiScaleImage* icon);
void SetDialogIconReader(DialogIconReader reader);

bool ScriptToDialogOptions(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           FileDialogSettings* settings);
// The options as a script object; "properties" is not written back.
v8::Local<v8::Object> DialogOptionsToScript(v8::Isolate* isolate,
                                            const FileDialogSettings& settings);

bool ScriptToFileFilter(v8::Isolate* isolate, v8::Local<v8::Value> value, FileDialogFilter* out);
v8::Local<v8::Object> FileFilterToScript(v8::Isolate* isolate, const FileDialogFilter& filter);
bool ScriptToFileFilterList(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            std::vector<FileDialogFilter>* out);
v8::Local<v8::Value> FileFilterListToScript(v8::Isolate* isolate,
                                            const std::vector<FileDialogFilter>& filters);

bool ScriptToMessageBoxSettings(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                MessageBoxSettings* settings);

}  // namespace brindlex

#endif  // SRC_BROWSER_DIALOG_SETTINGS_CONVERTER_H_
