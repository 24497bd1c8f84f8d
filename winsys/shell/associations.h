// The shell's file and protocol associations: which program opens a file type or a URL scheme,
// read from the classes root of the registry (winsys/registry).
//
// Answers of AssocQueryStringW:
// - The association is a URL scheme with ASSOCF_IS_PROTOCOL, else a file extension (".txt")
//   whose default value names its program id. The command is the default value of the scheme's
//   or the program id's "shell\<verb>\command" key (`verb` empty: "open").
// - ASSOCSTR_COMMAND: that command; ASSOCSTR_EXECUTABLE: its program (the first argument as the
//   platform's command-line parsing reads it); ASSOCSTR_FRIENDLYAPPNAME: the "FriendlyAppName"
//   value of the program's "Applications\<file name>" key, else the program's file name without
//   its extension (the description of a version resource, which this platform's executables
//   carry as their name). No such key or an empty command: HRESULT_FROM_WIN32(
//   ERROR_NO_ASSOCIATION). Another kind: E_INVALIDARG.
// - `out` null: S_FALSE and the size (characters with the NUL) in `*size`; a buffer smaller than
//   that: E_POINTER and the size; else S_OK and the text with its NUL.
//
// Threading: any thread.
#ifndef WINSYS_SHELL_ASSOCIATIONS_H_
#define WINSYS_SHELL_ASSOCIATIONS_H_

#include <string>
#include <string_view>

#include "winsys/com/hresult.h"
#include "winsys/win_types.h"

namespace winsys {

using ASSOCF = DWORD;
inline constexpr ASSOCF ASSOCF_NONE = 0;
inline constexpr ASSOCF ASSOCF_IS_PROTOCOL = 0x1000;

enum ASSOCSTR {
  ASSOCSTR_COMMAND = 1,
  ASSOCSTR_EXECUTABLE = 2,
  ASSOCSTR_FRIENDLYAPPNAME = 4,
};

inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

HRESULT AssocQueryStringW(ASSOCF flags,
                          ASSOCSTR kind,
                          std::u16string_view association,
                          std::u16string_view verb,
                          char16_t* out,
                          DWORD* size);

}  // namespace winsys

#endif  // WINSYS_SHELL_ASSOCIATIONS_H_
