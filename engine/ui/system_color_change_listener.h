// SystemColorChangeListener: tells its delegate when the system's colours change. The toolkit
// keeps one hidden top-level window (of class kSystemColorWatcherClassName), made with the first
// listener and destroyed with the last, that hears the system's WM_SYSCOLORCHANGE and tells every
// listener then alive, in the order they were made.
//
// Threading: the UI thread (the watcher window belongs to it); delegates are called there.
#ifndef ENGINE_UI_SYSTEM_COLOR_CHANGE_LISTENER_H_
#define ENGINE_UI_SYSTEM_COLOR_CHANGE_LISTENER_H_

#include <string_view>

namespace ui {

inline constexpr std::u16string_view kSystemColorWatcherClassName = u"ToolkitSystemColorWatcher";

class SystemColorChangeListener {
 public:
  class Delegate {
   public:
    virtual void OnSystemColorsChanged() = 0;

   protected:
    virtual ~Delegate() = default;
  };

  // `delegate` must outlive the listener.
  explicit SystemColorChangeListener(Delegate* delegate);
  SystemColorChangeListener(const SystemColorChangeListener&) = delete;
  SystemColorChangeListener& operator=(const SystemColorChangeListener&) = delete;
  ~SystemColorChangeListener();

 private:
  friend struct SystemColorWatcher;
  Delegate* const delegate_;
};

}  // namespace ui

#endif  // ENGINE_UI_SYSTEM_COLOR_CHANGE_LISTENER_H_
