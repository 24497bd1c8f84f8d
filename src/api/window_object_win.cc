// The window object's parts that reach the platform's own window: its icons.
#include "src/api/window_object.h"

#include "src/api/image_object.h"
#include "src/ui/toolkit_host_window_win.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {

namespace {

// Every host window of this platform is a toolkit window.
ToolkitHostWindow* ToolkitWindowOf(HostWindow* window) {
  return static_cast<ToolkitHostWindow*>(window);
}

}  // namespace

void WindowObject::SetIconFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  ImageObject* image = nullptr;
  // A value that is no image changes nothing and reports nothing.
  constexpr int kReportNothing = -1;
  if (!ImageFromValue(isolate, value, &image, kReportNothing) || !image)
    return;
  ToolkitWindowOf(host_window())
      ->SetWindowIcons(image->IconForSize(winsys::GetSystemMetrics(winsys::SM_CXSMICON)),
                       image->IconForSize(winsys::GetSystemMetrics(winsys::SM_CXICON)));
}

}  // namespace brindlex
