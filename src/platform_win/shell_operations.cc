/*
 * Hands files and URLs to the Windows shell, doing the opening and showing on COM single-threaded
 * task runners. PostWithReply carries the open requests: a worker function returns a text, empty
 * on success, and the reply passes it to the caller's callback. Showing an item has no reply, so
 * its failures are logged at most. MoveItemToTrash works on the calling thread, which therefore
 * has to be one where COM is ready and blocking is acceptable.
 */
#include "src/platform_win/shell_operations.h"

#include <sys/stat.h>

#include <memory>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/url/url.h"
#include "winsys/com/apartment.h"
#include "winsys/com/com_task_runner.h"
#include "winsys/kernel/handle.h"
#include "winsys/shell/file_operation.h"
#include "winsys/shell/known_folders.h"
#include "winsys/shell/shell_execute.h"

namespace brindlex {

namespace {

// A sink that lets an item go only to the recycle bin: an item that could only be deleted for
// good aborts the operation.
class RecycleProgressSink : public winsys::FileOperationProgressSink {
 public:
  // winsys::FileOperationProgressSink:
  winsys::HRESULT PreDeleteItem(winsys::DWORD flags, const winsys::ShellItem&) override {
    // The flag is present when the shell means to recycle the item. Without it, E_ABORT stops the
    // deletion, and MoveItemToTrash reports the failed or aborted operation.
    return (flags & winsys::TSF_DELETE_RECYCLE_IF_POSSIBLE) ? winsys::S_OK : winsys::E_ABORT;
  }
};

void PostWithReply(base::OnceCallback<std::string()> work, ShellResultCallback callback) {
  std::shared_ptr<base::SingleThreadTaskRunner> runner = winsys::CreateComSingleThreadTaskRunner();
  // Both callbacks hold a reference, so the string lives until the reply has run. The reply starts
  // only after the work has ended, so the two never touch it at the same time.
  auto result = std::make_shared<std::string>();
  runner->PostTaskAndReply(
      FROM_HERE,
      base::BindOnce([](base::OnceCallback<std::string()> work,
                        std::shared_ptr<std::string> result) { *result = std::move(work).Run(); },
                     std::move(work), result),
      base::BindOnce([](ShellResultCallback callback,
                        std::shared_ptr<std::string> result) { std::move(callback).Run(*result); },
                     std::move(callback), result));
}

// Either sign is enough: any execute bit, or a listed extension. The name is lowered before the
// comparison, so `SETUP.EXE` is tested as `setup.exe`.
bool IsExecutable(const base::FilePath& path, const struct stat& info) {
  if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
    return true;
  const std::string name = base::ToLowerASCII(path.BaseName().value());
  for (std::string_view extension : kExecutableExtensions) {
    if (base::EndsWith(name, extension))
      return true;
  }
  return false;
}

bool OpenItem(const std::u16string& item, const char16_t* verb) {
  winsys::SHELLEXECUTEINFOW info;
  info.size = winsys::kShellExecuteInfoSize;
  // NOASYNC makes the shell finish the launch before the call returns, and NO_UI suppresses its
  // error box, so the return value is how a failure shows.
  info.mask = winsys::SEE_MASK_NOASYNC | winsys::SEE_MASK_FLAG_NO_UI;
  info.verb = verb;
  info.file = item.c_str();
  info.show = winsys::SW_SHOWNORMAL;
  return winsys::ShellExecuteExW(&info);
}

std::string OpenPathOnWorker(base::FilePath path) {
  struct stat info;
  if (stat(path.value().c_str(), &info) != 0)
    return std::string(kOpenPathError);
  // Directories must be handled before the next test: they are not regular files and usually carry
  // execute bits, so they would be refused there.
  if (S_ISDIR(info.st_mode))
    return OpenItem(base::UTF8ToUTF16(path.value()), u"explore") ? "" : std::string(kOpenPathError);
  if (!S_ISREG(info.st_mode) || IsExecutable(path, info))
    return std::string(kOpenPathRefusedError);
  return OpenItem(base::UTF8ToUTF16(path.value()), u"open") ? "" : std::string(kOpenPathError);
}

bool IsAllowedExternalUrl(const url::Url& url) {
  if (!url.is_valid())
    return false;
  for (std::string_view scheme : kExternalUrlSchemes) {
    if (url.scheme() == scheme)
      return true;
  }
  return false;
}

// The URL as external handlers take it: characters that a handler's own command-line parsing
// could split or quote on are %XX-escaped.
std::string EscapeExternalHandlerValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  // The bytes are read as unsigned: a negative value for a byte above 0x7F would break both the
  // range test and the index into kHex.
  for (unsigned char c : text) {
    // A space becomes %20 and '|' (0x7C) becomes %7C; each byte of a UTF-8 sequence is escaped on
    // its own, so 0xC3 0xA9 gives %C3%A9. '%' is not in the set, so escapes already in the URL are
    // not doubled.
    const bool unsafe = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' ||
                        c == '{' || c == '}' || c == '|' || c == '\\' || c == '^';
    if (unsafe) {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

std::string OpenExternalOnWorker(std::string url_text, OpenExternalOptions options) {
  const url::Url url(url_text);
  if (!IsAllowedExternalUrl(url))
    return std::string(kOpenExternalRefusedError);
  // One argument for the handler, whatever the URL holds.
  const std::u16string item = base::UTF8ToUTF16(EscapeExternalHandlerValue(url.href()));
  // `item` and `directory` are named locals because `info` keeps raw pointers into them, which
  // must stay valid until ShellExecuteExW returns.
  const std::u16string directory = base::UTF8ToUTF16(options.working_directory.value());
  winsys::SHELLEXECUTEINFOW info;
  info.size = winsys::kShellExecuteInfoSize;
  info.mask = winsys::SEE_MASK_NOASYNC | winsys::SEE_MASK_FLAG_NO_UI;
  if (options.log_usage)
    info.mask |= winsys::SEE_MASK_FLAG_LOG_USAGE;
  info.verb = u"open";
  info.file = item.c_str();
  // A null directory makes the shell use the current one.
  info.directory = directory.empty() ? nullptr : directory.c_str();
  info.show = winsys::SW_SHOWNORMAL;
  if (winsys::ShellExecuteExW(&info))
    return {};
  return std::string(kOpenExternalErrorPrefix) + winsys::SystemErrorText(winsys::GetLastError());
}

void ShowItemInFolderOnWorker(base::FilePath path) {
  const base::FilePath folder = path.DirName();
  // A bare name such as `report.pdf` equals its own base name and has no folder to open, so the
  // request ends quietly, as it does for an item that stat cannot find.
  if (path.BaseName().value() == path.value() || folder.empty())
    return;
  struct stat info;
  if (stat(path.value().c_str(), &info) != 0)
    return;
  const winsys::HRESULT result = winsys::SHOpenFolderAndSelectItems(
      base::UTF8ToUTF16(folder.value()), base::UTF8ToUTF16(path.value()));
  // The low 16 bits of an HRESULT hold its code: 0x80070002 gives 2, the system error for a file
  // that was not found.
  if (winsys::FAILED(result)) {
    LOG(WARNING) << "Cannot show " << path.value() << " in its folder: "
                 << winsys::SystemErrorText(static_cast<winsys::DWORD>(result) & 0xFFFF);
  }
}

}  // namespace

void OpenPathAsync(const base::FilePath& path, ShellResultCallback callback) {
  PostWithReply(base::BindOnce(&OpenPathOnWorker, path), std::move(callback));
}

void OpenExternalAsync(std::string_view url,
                       const OpenExternalOptions& options,
                       ShellResultCallback callback) {
  // The URL is copied into a string because the viewed text may be gone by the time the worker
  // runs.
  PostWithReply(base::BindOnce(&OpenExternalOnWorker, std::string(url), options),
                std::move(callback));
}

void ShowItemInFolderAsync(const base::FilePath& path) {
  winsys::CreateComSingleThreadTaskRunner()->PostTask(
      FROM_HERE, base::BindOnce(&ShowItemInFolderOnWorker, path));
}

// Each failing step writes its own text to `*error`, which must not be null. Success leaves it
// untouched, so a caller that tests for an empty text has to pass in an empty string.
bool MoveItemToTrash(const base::FilePath& path, std::string* error) {
  auto fail = [error](std::string_view text) {
    *error = std::string(text);
    return false;
  };
  std::unique_ptr<winsys::FileOperation> operation;
  if (winsys::FAILED(winsys::CreateFileOperation(winsys::CLSCTX_ALL, &operation)))
    return fail(kTrashNoOperationError);
  if (winsys::FAILED(operation->SetOperationFlags(
          winsys::FOF_NO_UI | winsys::FOFX_SHOWELEVATIONPROMPT | winsys::FOFX_RECYCLEONDELETE |
          winsys::FOFX_ADDUNDORECORD))) {
    return fail(kTrashFlagsError);
  }
  std::shared_ptr<winsys::ShellItem> item;
  if (winsys::FAILED(
          winsys::SHCreateItemFromParsingName(base::UTF8ToUTF16(path.value()), nullptr, &item))) {
    return fail(kTrashItemError);
  }
  auto sink = std::make_shared<RecycleProgressSink>();
  // DeleteItem only queues the deletion. Nothing moves until PerformOperations, which consults the
  // sink before the item is deleted.
  if (winsys::FAILED(operation->DeleteItem(item, sink)))
    return fail(kTrashDeleteError);
  if (winsys::FAILED(operation->PerformOperations()))
    return fail(kTrashPerformError);
  bool aborted = false;
  // PerformOperations can report success although an item was aborted, so the abort state needs a
  // query of its own.
  if (winsys::FAILED(operation->GetAnyOperationsAborted(&aborted)))
    return fail(kTrashAbortQueryError);
  if (aborted)
    return fail(kTrashAbortedError);
  return true;
}

void PlayDefaultBeep() {
  winsys::MessageBeep(0);
}

// False means no answer, either because the key is another one or because the folder is unknown;
// `*path` is then left unchanged.
bool RecentDocumentsPathProvider(int key, base::FilePath* path) {
  if (key != kRecentDocumentsPathKey)
    return false;
  const base::FilePath recent = winsys::RecentFolderPath();
  if (recent.empty())
    return false;
  *path = recent;
  return true;
}

}  // namespace brindlex
