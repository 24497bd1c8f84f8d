// Compositor: draws one top-level widget's layers. In this model it draws nothing and keeps the
// settings the embedder gives it.
//
// Ownership: owned by the native widget of a top-level widget. Threading: UI thread.
#ifndef ENGINE_UI_COMPOSITOR_H_
#define ENGINE_UI_COMPOSITOR_H_

namespace ui {

class Compositor {
 public:
  Compositor() = default;
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Whether the compositor may slow down while its widget is hidden (on by default).
  void SetThrottleWhenHidden(bool throttle) { throttle_when_hidden_ = throttle; }
  bool throttle_when_hidden() const { return throttle_when_hidden_; }

 private:
  bool throttle_when_hidden_ = true;
};

}  // namespace ui

#endif  // ENGINE_UI_COMPOSITOR_H_
