/*
 * Sends popup and child widgets down the same path as the page's own widget, so a host that has a
 * view gets it back.
 */
#include "engine/content/page_contents_view.h"

#include "engine/content/widget_host.h"
#include "engine/content/widget_host_view.h"

namespace content {

WidgetHostView* DefaultPageContentsView::CreateViewForWidget(WidgetHost* host) {
  if (WidgetHostView* existing = host->GetView())
    return existing;
  return new DefaultWidgetHostView(host);
}

WidgetHostView* DefaultPageContentsView::CreateViewForChildWidget(WidgetHost* host) {
  return CreateViewForWidget(host);
}

}  // namespace content
