// DevToolsTargetObserver: the base of an observer that follows the page a DevTools host
// inspects (page_devtools.h): it observes that page's contents from WidgetObserverInit() until
// WidgetObserverDestroy() (or its destruction), and keeps the host for its derived class.
//
// A derived class overrides the page-contents notifications it needs.
//
// Ownership: the host and the page are not owned; the caller ends the observation before the
// host goes. Threading: UI thread.
#ifndef SRC_SERVICES_DEVTOOLS_TARGET_OBSERVER_H_
#define SRC_SERVICES_DEVTOOLS_TARGET_OBSERVER_H_

#include "engine/content/page_contents_observer.h"

namespace brindlex {

class PageDevTools;

class DevToolsTargetObserver : public content::PageContentsObserver {
 public:
  DevToolsTargetObserver(const DevToolsTargetObserver&) = delete;
  DevToolsTargetObserver& operator=(const DevToolsTargetObserver&) = delete;

  // Keeps `devtools` and observes the page it inspects (none once it released its page).
  void WidgetObserverInit(PageDevTools* devtools);
  // Forgets the host and stops observing.
  void WidgetObserverDestroy();

  PageDevTools* devtools() const { return devtools_; }

 protected:
  DevToolsTargetObserver() = default;
  ~DevToolsTargetObserver() override;

 private:
  PageDevTools* devtools_ = nullptr;
};

}  // namespace brindlex

#endif  // SRC_SERVICES_DEVTOOLS_TARGET_OBSERVER_H_
