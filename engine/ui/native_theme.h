// The toolkit's theme colours by colour id, and its two process-wide themes (the one of the
// application's own UI and the one for web contents): whether each uses dark colours, the
// application's override of the system's choice, and the system's contrast and transparency
// preferences. The model's system is light, without contrast or transparency preferences; tests
// change a colour or what the system prefers (engine/ui/testing/native_theme_test_api.h), which
// notifies the observers of each theme whose answers changed.
//
// Threading: UI thread.
#ifndef ENGINE_UI_NATIVE_THEME_H_
#define ENGINE_UI_NATIVE_THEME_H_

#include <cstdint>

#include "engine/base/observer_list.h"

namespace ui {

// The colour ids the runtime reads.
inline constexpr int kColorMenuBarBackground = 317;
inline constexpr int kColorSuggestionRowBackground = 362;
inline constexpr int kColorSuggestionRowSelectedBackground = 363;

// Opaque light grey for an id the theme does not name.
uint32_t GetThemeColor(int color_id);

// Whether the UI theme uses dark colours (NativeTheme::GetInstanceForNativeUi()).
bool ShouldUseDarkColors();

// Whose choice of dark or light colours a theme follows.
enum class ThemeSource : int32_t { kSystem = 0, kDark = 1, kLight = 2 };

class NativeTheme {
 public:
  class Observer {
   public:
    // The theme's answers may have changed. Runs inside the change.
    virtual void OnNativeThemeUpdated(NativeTheme* theme) = 0;

   protected:
    virtual ~Observer() = default;
  };

  static NativeTheme* GetInstanceForNativeUi();
  static NativeTheme* GetInstanceForWeb();

  NativeTheme(const NativeTheme&) = delete;
  NativeTheme& operator=(const NativeTheme&) = delete;

  // The override when there is one, else the system's choice.
  bool ShouldUseDarkColors() const;
  ThemeSource theme_source() const { return theme_source_; }
  // Keeps `source`; the caller notifies when that changed an answer.
  void set_theme_source(ThemeSource source) { theme_source_ = source; }
  // The system's preferences: more contrast, the contrast scheme's inverted (light on dark) form,
  // and less transparency.
  bool UserHasContrastPreference() const;
  bool InvertedColorScheme() const;
  bool PrefersReducedTransparency() const;

  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }
  void NotifyOnNativeThemeUpdated();

 private:
  NativeTheme() = default;
  ~NativeTheme() = delete;

  ThemeSource theme_source_ = ThemeSource::kSystem;
  base::ObserverList<Observer> observers_;
};

}  // namespace ui

#endif  // ENGINE_UI_NATIVE_THEME_H_
