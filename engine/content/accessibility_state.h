// AccessibilityState: whether the engine serves assistive technology (screen readers and the
// like). The platform turns it on when it detects such a program; the embedder may also turn it
// on or off. Off at start.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_ACCESSIBILITY_STATE_H_
#define ENGINE_CONTENT_ACCESSIBILITY_STATE_H_

namespace content {

class AccessibilityState {
 public:
  AccessibilityState() = default;
  AccessibilityState(const AccessibilityState&) = delete;
  AccessibilityState& operator=(const AccessibilityState&) = delete;

  // The accessibility-enabled answer.
  bool IsAccessibleBrowser() const { return enabled_; }
  // As when assistive technology is detected.
  void OnScreenReaderDetected() { enabled_ = true; }
  void DisableAccessibility() { enabled_ = false; }

 private:
  bool enabled_ = false;
};

// The process's state, made on first use and never destroyed.
AccessibilityState* AccessibilityStateGet();

}  // namespace content

#endif  // ENGINE_CONTENT_ACCESSIBILITY_STATE_H_
