// PrintManager: the print manager of one page: the PrintManagerHost end of every frame of the
// page that asked for it. The page's frames print through it, so one print runs per page at a
// time whichever frame asked; each connection stays with the frame it was bound for, so a request
// is known by the frame that made it. TODO: printing itself (the print preview and the job), with
// the printing support; until then a window.print() is taken note of and goes no further.
//
// Ownership: the page owns its manager (user data). Threading: UI thread.
#ifndef SRC_BROWSER_PRINT_MANAGER_H_
#define SRC_BROWSER_PRINT_MANAGER_H_

#include <cstddef>
#include <map>
#include <optional>

#include "engine/base/supports_user_data.h"
#include "engine/content/frame_host.h"
#include "engine/content/print_manager_host.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver_set.h"

namespace content {
class PageContents;
}  // namespace content

namespace brindlex {

class PrintManager : public base::SupportsUserData::Data, public content::PrintManagerHost {
 public:
  // Null for a null page and for a page that has none.
  static PrintManager* FromPage(content::PageContents* page);

  PrintManager();
  PrintManager(const PrintManager&) = delete;
  PrintManager& operator=(const PrintManager&) = delete;
  ~PrintManager() override;

  // `frame`: the frame of the page whose document speaks on the connection.
  void Bind(content::FrameHost* frame,
            ipc::PendingAssociatedReceiver<content::PrintManagerHost> receiver);
  size_t receiver_count() const { return receivers_.size(); }

  // The frame whose document asked for the last print (window.print()); null before any, and
  // once that frame is gone.
  content::FrameHost* GetLastRequestingFrame() const;

  // content::PrintManagerHost:
  void ScriptedPrint() override;

 private:
  ipc::AssociatedReceiverSet<content::PrintManagerHost> receivers_;
  // The frame of each connection.
  std::map<ipc::ReceiverId, content::GlobalFrameId> receiver_frames_;
  std::optional<content::GlobalFrameId> last_requesting_frame_;
};

// PrintManagerInit: gives `page` its print manager when it has none; answers it (null for a null
// page).
PrintManager* PrintManagerInit(content::PageContents* page);

// Binds `receiver` to the print manager of `frame`'s page, made on the first request; a frame
// without a page lets the receiver go.
void PrintManagerBind(content::FrameHost* frame,
                      ipc::PendingAssociatedReceiver<content::PrintManagerHost> receiver);

}  // namespace brindlex

#endif  // SRC_BROWSER_PRINT_MANAGER_H_
