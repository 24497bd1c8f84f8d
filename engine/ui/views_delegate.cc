/*
 * The constructor stores the delegate in one global pointer and the destructor clears it, so
 * another can be installed only after that.
 */
#include "engine/ui/views_delegate.h"

#include "engine/base/logging.h"

namespace views {

namespace {

ViewsDelegate* g_views_delegate = nullptr;

}  // namespace

ViewsDelegate* ViewsDelegate::GetInstance() {
  return g_views_delegate;
}

ViewsDelegate::ViewsDelegate() {
  CHECK(!g_views_delegate) << "one views delegate at a time ";
  g_views_delegate = this;
}

ViewsDelegate::~ViewsDelegate() {
  if (g_views_delegate == this)
    g_views_delegate = nullptr;
}

}  // namespace views
