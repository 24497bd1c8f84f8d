/*
 * Turns shell requests into helper processes. Each entry point validates its input, describes the
 * request as a ShellAction and hands it to Perform with the command line. Perform gives the action
 * to the recorder if one is set and otherwise starts the helper. The recorder slot is the only
 * shared state, guarded by its own lock.
 */
#include "winsys/shell/shell_execute.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/testing/shell_testing.h"

extern char** environ;

namespace winsys {

namespace {

constexpr char kOpener[] = "xdg-open";
constexpr char kBusTool[] = "gdbus";

struct RecorderSlot {
  base::Lock lock;
  std::function<bool(const testing::ShellAction&)> recorder;
};

// Never destroyed, so late calls from other threads at exit still find the lock.
RecorderSlot& Recorder() {
  static RecorderSlot* const slot = new RecorderSlot;
  return *slot;
}

// Starts `argv` (no command interpreter) in `directory` when given; reaps it on a thread of its
// own. False when it cannot be started.
bool StartHelper(const std::vector<std::string>& arguments, const std::string& directory) {
  // The pointers borrow the strings in `arguments`, which outlive the spawn call. The cast only
  // satisfies the signature, as posix_spawnp does not modify the strings.
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  // The argument list has to end with a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  // Looks the program up in PATH and passes on this process's environment. The result is an error
  // number, with 0 for success.
  const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0)
    return false;
  // Without waitpid the finished child would stay a zombie. Waiting on a detached thread keeps the
  // caller from blocking, and the exit status is dropped, so true means started and not succeeded.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

// The recorder's answer when one is set; else starts the helper.
bool Perform(const testing::ShellAction& action, const std::vector<std::string>& arguments) {
  std::function<bool(const testing::ShellAction&)> recorder;
  {
    RecorderSlot& slot = Recorder();
    base::AutoLock hold(slot.lock);
    // Copied under the lock and called outside it, so a recorder may itself call
    // SetShellActionRecorder without deadlocking.
    recorder = slot.recorder;
  }
  if (recorder)
    return recorder(action);
  // Must come before StartHelper: a beep has no arguments, so there would be no program name to
  // start.
  if (action.kind == testing::ShellAction::Kind::kBeep)
    return true;
  return StartHelper(arguments, base::UTF16ToUTF8(action.directory));
}

// Percent-encodes each byte outside the plain set, with "/" kept as the separator. A space (0x20)
// becomes "%20", and a two-byte UTF-8 character becomes two escapes.
std::string FileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The unsigned type matters: a negative char would give a negative index into kHex.
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

}  // namespace

bool ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info || info->size != kShellExecuteInfoSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A null pointer and an empty string both count as no item.
  if (!info->file || !*info->file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  testing::ShellAction action;
  action.kind = testing::ShellAction::Kind::kOpen;
  action.program = kOpener;
  action.argument = base::UTF16ToUTF8(info->file);
  // Null strings are replaced by empty ones, since a u16string cannot be assigned from null.
  action.verb = info->verb ? info->verb : u"";
  action.directory = info->directory ? info->directory : u"";
  action.mask = info->mask;
  // The item is one element of the argument list, so spaces or shell characters in it need no
  // quoting.
  if (!Perform(action, {kOpener, action.argument})) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

HRESULT SHOpenFolderAndSelectItems(std::u16string_view folder, std::u16string_view item) {
  // The folder is only checked for presence; the request itself carries just the item's URL.
  if (folder.empty())
    return E_INVALIDARG;
  testing::ShellAction action;
  action.kind = testing::ShellAction::Kind::kShowInFolder;
  action.program = kBusTool;
  action.argument = FileUrl(base::UTF16ToUTF8(item));
  // gdbus parses the bracketed text as an array of strings. FileUrl encodes a quote as %27, so a
  // file name cannot end the quoted string early. The last argument fills the method's second
  // parameter, the startup id.
  const std::vector<std::string> arguments = {kBusTool,
                                              "call",
                                              "--session",
                                              "--dest",
                                              "org.freedesktop.FileManager1",
                                              "--object-path",
                                              "/org/freedesktop/FileManager1",
                                              "--method",
                                              "org.freedesktop.FileManager1.ShowItems",
                                              "['" + action.argument + "']",
                                              ""};
  return Perform(action, arguments) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

bool MessageBeep(UINT type) {
  testing::ShellAction action;
  action.kind = testing::ShellAction::Kind::kBeep;
  // The arguments stay empty because Perform answers a beep without starting anything.
  return Perform(action, {});
}

namespace testing {

// An empty function removes the recorder, after which Perform starts helpers again.
void SetShellActionRecorder(std::function<bool(const ShellAction&)> recorder) {
  RecorderSlot& slot = Recorder();
  base::AutoLock hold(slot.lock);
  slot.recorder = std::move(recorder);
}

}  // namespace testing

}  // namespace winsys
