// Another application's clipboard data, for black-box tests: the main script puts several raw
// formats on the clipboard in one step, as another program would (8-bit text, the HTML layout
// with offsets of its own, a custom format map beside the data it names).
//
// Only when the main process starts with kClipboardTestingSwitch: InstallClipboardTestingIfAsked()
// then links kClipboardTestingModuleName, whose function
//   writeFormats([[name, buffer], ...], selection?)   replaces the copy-and-paste buffer's
//                                                     contents (the selection's when true) with
//                                                     these formats, in this order
// throws a TypeError for a name or data the clipboard would refuse. Without the switch the module
// does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_API_TESTING_CLIPBOARD_TESTING_H_
#define SRC_API_TESTING_CLIPBOARD_TESTING_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kClipboardTestingSwitch = "clipboard-testing";
inline constexpr char kClipboardTestingModuleName[] = "brindlex_clipboard_testing";
inline constexpr std::string_view kBadFormatsError =
    "Formats are [name, buffer] pairs the clipboard would keep";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallClipboardTestingIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_API_TESTING_CLIPBOARD_TESTING_H_
