/*
 * Attaches one print manager to a page on the first bind request and routes the page's frames to
 * it. Every connection's receiver id is mapped to its frame's global id, and an incoming print
 * call looks up the current receiver there to learn which frame asked. Frames are kept as ids, not
 * pointers, so one that has gone resolves to null.
 */
#include "src/browser/print_manager.h"

#include <memory>
#include <utility>

#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"

namespace brindlex {
namespace {

// The user-data key: its address.
const char kPrintManagerKey = 0;

}  // namespace

// static
PrintManager* PrintManager::FromPage(content::PageContents* page) {
  if (!page)
    return nullptr;
  return static_cast<PrintManager*>(page->GetUserData(&kPrintManagerKey));
}

PrintManager::PrintManager() {
  // Drops the frame entry together with its connection, so the map does not grow as frames come
  // and go.
  receivers_.set_disconnect_handler(base::BindRepeating(
      [](PrintManager* self) { self->receiver_frames_.erase(self->receivers_.current_receiver()); },
      this));
}
PrintManager::~PrintManager() = default;

void PrintManager::Bind(content::FrameHost* frame,
                        ipc::PendingAssociatedReceiver<content::PrintManagerHost> receiver) {
  receiver_frames_[receivers_.Add(this, std::move(receiver))] = frame->GetGlobalId();
}

content::FrameHost* PrintManager::GetLastRequestingFrame() const {
  return last_requesting_frame_ ? content::FrameFromGlobalId(*last_requesting_frame_) : nullptr;
}

void PrintManager::ScriptedPrint() {
  const auto it = receiver_frames_.find(receivers_.current_receiver());
  if (it == receiver_frames_.end())
    return;
  last_requesting_frame_ = it->second;
}

PrintManager* PrintManagerInit(content::PageContents* page) {
  if (!page)
    return nullptr;
  if (PrintManager* manager = PrintManager::FromPage(page))
    return manager;
  auto made = std::make_unique<PrintManager>();
  PrintManager* manager = made.get();
  // The page takes ownership here and empties `made`, which is why the raw pointer was read
  // beforehand.
  page->SetUserData(&kPrintManagerKey, std::move(made));
  return manager;
}

void PrintManagerBind(content::FrameHost* frame,
                      ipc::PendingAssociatedReceiver<content::PrintManagerHost> receiver) {
  if (PrintManager* manager = PrintManagerInit(frame ? frame->GetPageContents() : nullptr))
    manager->Bind(frame, std::move(receiver));
}

}  // namespace brindlex
