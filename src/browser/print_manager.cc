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

PrintManager::PrintManager() = default;
PrintManager::~PrintManager() = default;

void PrintManager::Bind(ipc::PendingAssociatedReceiver<content::PrintManagerHost> receiver) {
  receivers_.Add(this, std::move(receiver));
}

PrintManager* PrintManagerInit(content::PageContents* page) {
  if (!page)
    return nullptr;
  if (PrintManager* manager = PrintManager::FromPage(page))
    return manager;
  auto made = std::make_unique<PrintManager>();
  PrintManager* manager = made.get();
  page->SetUserData(&kPrintManagerKey, std::move(made));
  return manager;
}

void PrintManagerBind(content::FrameHost* frame,
                      ipc::PendingAssociatedReceiver<content::PrintManagerHost> receiver) {
  if (PrintManager* manager = PrintManagerInit(frame ? frame->GetPageContents() : nullptr))
    manager->Bind(std::move(receiver));
}

}  // namespace brindlex
