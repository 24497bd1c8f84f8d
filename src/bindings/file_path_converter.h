// File paths and wide texts between script strings and native values.
//
//   base::FilePath default_path;                       // empty: no path
//   if (!FilePathFromValue(isolate, value, &default_path))
//     return args->ThrowTypeError(...);
//   args->Return(FilePathToValue(isolate, chosen_path));
//
// Two native forms, as the platform has them:
// - a file path (base::FilePath): what is handed to the file system;
// - a wide text (std::string here: paths and command lines are UTF-8 on this system): text that
//   the platform passes around in its path type without using it as a path (command-line
//   arguments, working folders of another process); it keeps every character, NULs included.
//
// FilePathFromValue accepts:
// - null: true, and the destination keeps what it held (callers start from an empty path, so null
//   reads as "no path");
// - any value whose string form is empty ("" or an object whose toString() gives ""): true, and
//   the destination becomes the empty path;
// - a script string without NUL characters: true, and that path.
// Everything else fails and leaves the destination as it was: undefined, numbers, booleans, other
// objects, a value whose string conversion throws (the exception is caught: converters do not
// throw), and a string that holds a NUL. The file system would stop reading at the NUL and open
// another file than the one the script named ("a.txt\0.exe" would be "a.txt"), so such a string
// is refused rather than cut.
//
// Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_FILE_PATH_CONVERTER_H_
#define SRC_BINDINGS_FILE_PATH_CONVERTER_H_

#include <v8.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"

namespace brindlex {

bool FilePathFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* out);

// True when `value` is a script string; `out` then holds its whole text as UTF-8, NULs included.
bool FilePathFromStringValue(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out);

// A script string of the path or the wide text (NULs of a wide text included); an empty handle
// when the text is longer than the engine allows.
v8::Local<v8::Value> FilePathToValue(v8::Isolate* isolate, const base::FilePath& path);
v8::Local<v8::Value> FilePathToValue(v8::Isolate* isolate, std::string_view wide_text);

// True when `value` is an array of script strings; `out` then holds their whole texts. On failure
// `out` keeps its previous contents.
bool FilePathListFromValue(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           std::vector<std::string>* out);

// A script array of strings in the list's order, or an empty handle (see ScriptArrayFromList).
v8::Local<v8::Value> FilePathListToValue(v8::Isolate* isolate,
                                         const std::vector<base::FilePath>& paths);
v8::Local<v8::Value> FilePathListToValue(v8::Isolate* isolate,
                                         const std::vector<std::string>& wide_texts);

}  // namespace brindlex

#endif  // SRC_BINDINGS_FILE_PATH_CONVERTER_H_
