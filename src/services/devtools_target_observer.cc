/*
 * Pairs one stored host pointer with one page observation: init sets both, destroy clears both,
 * and destruction goes through the same clearing.
 */
#include "src/services/devtools_target_observer.h"

#include "src/services/page_devtools.h"

namespace brindlex {

DevToolsTargetObserver::~DevToolsTargetObserver() {
  WidgetObserverDestroy();
}

void DevToolsTargetObserver::WidgetObserverInit(PageDevTools* devtools) {
  devtools_ = devtools;
  Observe(devtools ? devtools->GetInspectedContents() : nullptr);
}

void DevToolsTargetObserver::WidgetObserverDestroy() {
  devtools_ = nullptr;
  Observe(nullptr);
}

}  // namespace brindlex
