/*
 * Keeps one observer per page in the page's user data and looks there before making another, so
 * that attaching again returns the same object.
 */
#include "engine/extensions/extension_page_observer.h"

#include <memory>

#include "engine/content/page_contents.h"

namespace extensions {

namespace {

// The user-data key: its address.
const char kExtensionPageObserverKey = 0;

}  // namespace

// static
ExtensionPageObserver* ExtensionPageObserver::FromPage(content::PageContents* page) {
  if (!page)
    return nullptr;
  return static_cast<ExtensionPageObserver*>(page->GetUserData(&kExtensionPageObserverKey));
}

ExtensionPageObserver::ExtensionPageObserver(content::PageContents* page)
    : content::PageContentsObserver(page) {}

ExtensionPageObserver::~ExtensionPageObserver() = default;

void ExtensionPageObserver::Initialize() {
  initialized_ = true;
}

// `page` must not be null, since a new observer is stored through it.
ExtensionPageObserver* ExtensionPageContentsAttach(content::PageContents* page) {
  ExtensionPageObserver* observer = ExtensionPageObserver::FromPage(page);
  if (!observer) {
    auto made = std::make_unique<ExtensionPageObserver>(page);
    // The raw pointer is taken before the move, which leaves `made` null; from then on the page's
    // user data owns the observer.
    observer = made.get();
    page->SetUserData(&kExtensionPageObserverKey, std::move(made));
  }
  observer->Initialize();
  return observer;
}

}  // namespace extensions
