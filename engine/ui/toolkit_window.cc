/*
 * Resolves root and host by walking parent pointers, and filters events through handlers that may
 * alter the list as they run. Parents and handlers are held as plain pointers, so handlers must be
 * removed before they die.
 */
#include "engine/ui/toolkit_window.h"

#include <algorithm>

namespace views {

namespace {

// Ids start at 1, leaving 0 to mean unregistered.
int32_t NextCaptureId() {
  static int32_t next = 0;
  return ++next;
}

}  // namespace

ToolkitWindow::ToolkitWindow(Widget* widget, ToolkitWindow* parent)
    : widget_(widget), parent_(parent) {}

ToolkitWindow::~ToolkitWindow() = default;

ToolkitWindow* ToolkitWindow::GetRootWindow() {
  ToolkitWindow* window = this;
  while (window->parent_)
    window = window->parent_;
  return window;
}

// The nearest handle wins, beginning with the window's own.
winsys::HWND ToolkitWindow::GetHostHandle() const {
  const ToolkitWindow* window = this;
  while (window && !window->host_handle_)
    window = window->parent_;
  return window ? window->host_handle_ : nullptr;
}

int64_t ToolkitWindow::GetProperty(Property key) const {
  auto it = properties_.find(key);
  return it == properties_.end() ? 0 : it->second;
}

void ToolkitWindow::AddPreTargetHandler(ui::EventHandler* handler) {
  if (!HasPreTargetHandler(handler))
    pre_target_handlers_.push_back(handler);
}

void ToolkitWindow::RemovePreTargetHandler(ui::EventHandler* handler) {
  std::erase(pre_target_handlers_, handler);
}

bool ToolkitWindow::HasPreTargetHandler(const ui::EventHandler* handler) const {
  return std::find(pre_target_handlers_.begin(), pre_target_handlers_.end(), handler) !=
         pre_target_handlers_.end();
}

void ToolkitWindow::DispatchEvent(ui::Event* event) {
  // Iterating a copy lets handlers add or remove others; an added one first sees the next event.
  std::vector<ui::EventHandler*> handlers = pre_target_handlers_;
  for (ui::EventHandler* handler : handlers) {
    // Skips a handler that an earlier one removed.
    if (!HasPreTargetHandler(handler))
      continue;
    handler->OnEvent(event);
    if (event->handled())
      return;
  }
}

void ToolkitWindow::RegisterForCapture() {
  if (capture_id_ == 0)
    capture_id_ = NextCaptureId();
}

}  // namespace views
