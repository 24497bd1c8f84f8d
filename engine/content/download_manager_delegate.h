// DownloadManagerDelegate: what a browser context's download manager asks of the embedder: the
// ids of new downloads and where each download goes.
//
// Ownership: the embedder owns its delegate and clears it (DownloadManager::SetDelegate(nullptr))
// before it goes. Threading: UI thread.
#ifndef ENGINE_CONTENT_DOWNLOAD_MANAGER_DELEGATE_H_
#define ENGINE_CONTENT_DOWNLOAD_MANAGER_DELEGATE_H_

#include <cstdint>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/content/download_item.h"

namespace content {

// Where a download goes and how: the embedder's answer for one item.
struct DownloadTargetInfo {
  // The disposition and danger type this engine knows: the target is overwritten, and the file is
  // not dangerous.
  static constexpr int32_t kDispositionOverwrite = 1;
  static constexpr int32_t kDangerNotDangerous = 0;

  // Empty with an interrupt reason: the download does not go ahead.
  base::FilePath target_path;
  int32_t disposition = kDispositionOverwrite;
  int32_t danger_type = kDangerNotDangerous;
  int32_t insecure_download_status = 0;
  // Where the bytes are written while the download runs.
  base::FilePath intermediate_path;
  std::string display_name;
  std::string mime_type;
  DownloadInterruptReason interrupt_reason = DownloadInterruptReason::kNone;
};

class DownloadManagerDelegate {
 public:
  using IdCallback = base::OnceCallback<void(uint32_t id)>;
  using TargetCallback = base::OnceCallback<void(DownloadTargetInfo target)>;

  // Answers the id of a new download through `callback`. This engine waits for no later answer:
  // when the callback did not run by the time the call returns, or without a delegate, the
  // manager counts the id itself.
  virtual void GetNextId(IdCallback callback) = 0;

  // Decides where `item` goes; true when `callback` will run (at once or later, or never when the
  // item is gone by then), false to let the engine decide (the item's own target, else the
  // download is cancelled).
  virtual bool DetermineDownloadTarget(DownloadItem* item, TargetCallback* callback) = 0;

  // The manager is shutting down; the delegate hears nothing after this.
  virtual void Shutdown() {}

 protected:
  virtual ~DownloadManagerDelegate() = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_DOWNLOAD_MANAGER_DELEGATE_H_
