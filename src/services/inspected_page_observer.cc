/*
 * Holds a host and observes its page as one unit: init replaces both, and a null host leaves
 * neither set.
 */
#include "src/services/inspected_page_observer.h"

#include "src/services/page_devtools.h"

namespace brindlex {

InspectedPageObserver::~InspectedPageObserver() {
  WidgetObserverDestroy();
}

void InspectedPageObserver::WidgetObserverInit(PageDevTools* devtools) {
  devtools_ = devtools;
  Observe(devtools ? devtools->GetInspectedContents() : nullptr);
}

void InspectedPageObserver::WidgetObserverDestroy() {
  devtools_ = nullptr;
  Observe(nullptr);
}

}  // namespace brindlex
