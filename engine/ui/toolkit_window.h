// ToolkitWindow: the toolkit's own window behind a widget (the native view and native window
// that the rest of the toolkit and the embedder hold). It keeps named properties, the event
// handlers that see events before their target, the system window of its host, and the root
// window's drag-and-drop client.
//
// Ownership: owned by its native widget. Threading: UI thread.
#ifndef ENGINE_UI_TOOLKIT_WINDOW_H_
#define ENGINE_UI_TOOLKIT_WINDOW_H_

#include <cstdint>
#include <map>
#include <vector>

#include "engine/ui/events.h"
#include "winsys/window/window.h"

namespace gfx {

// The system window behind a top-level toolkit window.
using AcceleratedWidget = winsys::HWND;

}  // namespace gfx

namespace views {

class DragDropClient;
class Widget;

class ToolkitWindow {
 public:
  // Property keys.
  enum class Property { kShadowElevation };

  ToolkitWindow(Widget* widget, ToolkitWindow* parent);
  ToolkitWindow(const ToolkitWindow&) = delete;
  ToolkitWindow& operator=(const ToolkitWindow&) = delete;
  ~ToolkitWindow();

  Widget* widget() const { return widget_; }
  ToolkitWindow* parent() const { return parent_; }
  // The window at the top of this one's parent chain.
  ToolkitWindow* GetRootWindow();

  // The system window of the host of this window's tree; null for a window whose host has none.
  gfx::AcceleratedWidget GetHostHandle() const;
  void set_host_handle(winsys::HWND hwnd) { host_handle_ = hwnd; }

  int64_t GetProperty(Property key) const;
  void SetProperty(Property key, int64_t value) { properties_[key] = value; }

  // Event handlers that see every event before its target, in the order they were added.
  void AddPreTargetHandler(ui::EventHandler* handler);
  void RemovePreTargetHandler(ui::EventHandler* handler);
  bool HasPreTargetHandler(const ui::EventHandler* handler) const;
  // Runs the pre-target handlers over `event` (stopping when one marks it handled).
  void DispatchEvent(ui::Event* event);

  // The id under which the window is registered for capture; 0 before registration.
  int32_t capture_id() const { return capture_id_; }
  void RegisterForCapture();

  // Set on root windows by their native widget.
  DragDropClient* drag_drop_client() const { return drag_drop_client_; }
  void set_drag_drop_client(DragDropClient* client) { drag_drop_client_ = client; }

 private:
  Widget* widget_;
  ToolkitWindow* parent_;
  winsys::HWND host_handle_ = nullptr;
  std::map<Property, int64_t> properties_;
  std::vector<ui::EventHandler*> pre_target_handlers_;
  int32_t capture_id_ = 0;
  DragDropClient* drag_drop_client_ = nullptr;
};

}  // namespace views

#endif  // ENGINE_UI_TOOLKIT_WINDOW_H_
