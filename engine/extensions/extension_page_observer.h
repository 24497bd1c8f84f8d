// ExtensionPageObserver: the extension layer's follower of one page, which routes the calls that
// the page's frames make into the layer (its function dispatcher). Every page that the runtime
// wraps gets one, through ExtensionPageContentsAttach, so that extension code can reach it.
//
//   ExtensionPageContentsAttach(page);   // once per page; later calls change nothing
//
// TODO: the function dispatcher's calls and the per-frame helpers, once the layer has extensions
// to serve.
//
// Ownership: the page owns its observer (user data). Threading: UI thread.
#ifndef ENGINE_EXTENSIONS_EXTENSION_PAGE_OBSERVER_H_
#define ENGINE_EXTENSIONS_EXTENSION_PAGE_OBSERVER_H_

#include "engine/base/supports_user_data.h"
#include "engine/content/page_contents_observer.h"

namespace extensions {

class ExtensionPageObserver : public content::PageContentsObserver,
                              public base::SupportsUserData::Data {
 public:
  // Null for a null page and for a page that has none.
  static ExtensionPageObserver* FromPage(content::PageContents* page);

  explicit ExtensionPageObserver(content::PageContents* page);
  ExtensionPageObserver(const ExtensionPageObserver&) = delete;
  ExtensionPageObserver& operator=(const ExtensionPageObserver&) = delete;
  ~ExtensionPageObserver() override;

  // Sets up the page's function dispatcher, once; later calls do nothing.
  void Initialize();
  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

// Gives `page` its observer when it has none, and initialises it.
ExtensionPageObserver* ExtensionPageContentsAttach(content::PageContents* page);

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_EXTENSION_PAGE_OBSERVER_H_
