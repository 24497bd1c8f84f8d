/*
 * Looks up the host's page once, at init; a host that later releases its page does not notify this
 * observer through that call.
 */
#include "src/services/inspected_contents_observer.h"

#include "src/services/page_devtools.h"

namespace brindlex {

InspectedContentsObserver::~InspectedContentsObserver() {
  WidgetObserverDestroy();
}

void InspectedContentsObserver::WidgetObserverInit(PageDevTools* devtools) {
  devtools_ = devtools;
  Observe(devtools ? devtools->GetInspectedContents() : nullptr);
}

void InspectedContentsObserver::WidgetObserverDestroy() {
  devtools_ = nullptr;
  Observe(nullptr);
}

}  // namespace brindlex
