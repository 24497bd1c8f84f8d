// A host-window observer for tests that writes down every notification it hears, by name, and
// can veto close rounds, resizes, moves and the system menu.
//
// Threading: UI thread.
#ifndef SRC_UI_TESTING_RECORDING_HOST_WINDOW_OBSERVER_H_
#define SRC_UI_TESTING_RECORDING_HOST_WINDOW_OBSERVER_H_

#include <string>
#include <vector>

#include "src/ui/host_window_observer.h"

namespace brindlex::testing {

// Appends a fixed string to one list for each notification, so a test can compare both which ones
// came and in what order. The last_ fields keep only the newest argument of their kind, and the
// veto flags, which a test sets beforehand, make the matching handlers set their prevent flag. All
// of this is public state that a test may read, change or clear between steps.
class RecordingHostWindowObserver : public HostWindowObserver {
 public:
  RecordingHostWindowObserver() = default;
  ~RecordingHostWindowObserver() override = default;

  std::vector<std::string> events;
  // Each flag stays in force until the test resets it, so a veto applies to every later
  // notification of that kind, not just the next.
  bool veto_close_query = false;
  bool veto_close_requested = false;
  bool veto_resizing = false;
  bool veto_moving = false;
  bool veto_system_menu = false;
  // Shared by resizing, moving and system-menu events, so read it before another of these arrives.
  gfx::Rect last_bounds;
  gfx::Rect last_caption_area;
  std::string last_app_command;

  void OnCloseQuery(bool* prevent) override {
    events.push_back("close-query");
    // The handlers only ever write true. With the flag off, prevent keeps the value it came with,
    // so a veto already set by someone else survives.
    if (veto_close_query)
      *prevent = true;
  }
  void OnCloseRequested(bool* prevent) override {
    events.push_back("close-requested");
    if (veto_close_requested)
      *prevent = true;
  }
  void OnClosed() override { events.push_back("closed"); }
  void OnSystemShutdown() override { events.push_back("system-shutdown"); }
  // The recorded names are not always the method names: losing focus is "blur" and gaining it
  // "focus". Tests must compare with the strings here.
  void OnFocusLost() override { events.push_back("blur"); }
  void OnFocusGained() override { events.push_back("focus"); }
  void OnShown() override { events.push_back("show"); }
  void OnHidden() override { events.push_back("hide"); }
  void OnMaximized() override { events.push_back("maximize"); }
  void OnUnmaximized() override { events.push_back("unmaximize"); }
  void OnMinimized() override { events.push_back("minimize"); }
  void OnRestored() override { events.push_back("restore"); }
  // The proposed bounds are kept even when the resize is vetoed; the edge is not recorded.
  void OnResizing(const gfx::Rect& bounds, ResizeEdge edge, bool* prevent) override {
    events.push_back("resizing");
    last_bounds = bounds;
    if (veto_resizing)
      *prevent = true;
  }
  void OnResized() override { events.push_back("resized"); }
  void OnResizeFinished() override { events.push_back("resize-finished"); }
  void OnMoving(const gfx::Rect& bounds, bool* prevent) override {
    events.push_back("moving");
    last_bounds = bounds;
    if (veto_moving)
      *prevent = true;
  }
  void OnMoved() override { events.push_back("moved"); }
  void OnMoveFinished() override { events.push_back("move-finished"); }
  void OnFullscreenEntered() override { events.push_back("enter-fullscreen"); }
  void OnFullscreenLeft() override { events.push_back("leave-fullscreen"); }
  void OnAlwaysOnTopChanged() override { events.push_back("always-on-top"); }
  void OnSystemMenuRequested(int32_t x, int32_t y, bool* prevent) override {
    events.push_back("system-menu");
    // The point is stored as an empty rectangle: a request at (12, 34) reads back as origin (12,
    // 34) with zero size.
    last_bounds = gfx::Rect(x, y, 0, 0);
    if (veto_system_menu)
      *prevent = true;
  }
  void OnAppCommand(const std::string& name) override {
    events.push_back("app-command");
    last_app_command = name;
  }
  void OnCaptionAreaChanged(const gfx::Rect& area) override {
    events.push_back("caption-area");
    last_caption_area = area;
  }

  // The events heard, without the caption-area ones that precede resizes and fullscreen changes.
  std::vector<std::string> Significant() const {
    std::vector<std::string> result;
    for (const std::string& event : events) {
      // Order and repeats are kept: "caption-area", "maximize", "caption-area", "resized" gives
      // "maximize", "resized".
      if (event != "caption-area")
        result.push_back(event);
    }
    return result;
  }
};

}  // namespace brindlex::testing

#endif  // SRC_UI_TESTING_RECORDING_HOST_WINDOW_OBSERVER_H_
