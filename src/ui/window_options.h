// WindowOptions: the options dictionary a window is made from, as the window object hands it over
// (the script's options object converted to a native dictionary), with typed reads that leave
// the caller's default in place when a key is absent or holds the wrong type.
//
//   WindowOptions options(std::move(dict));
//   bool resizable = true;
//   options.Get(kOptionResizable, &resizable);   // absent or not a boolean: stays true
//
// An integer option accepts a number that is a whole number within the 32-bit range (as the
// script engine's int32 test does); a number option any finite or non-finite number.
//
// The option keys are defined here once; docs/api/window-options.md lists them for scripts.
//
// Threading: a plain value; UI thread in practice.
#ifndef SRC_UI_WINDOW_OPTIONS_H_
#define SRC_UI_WINDOW_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/values.h"

namespace brindlex {

// Position and size.
inline constexpr std::string_view kOptionX = "x";
inline constexpr std::string_view kOptionY = "y";
inline constexpr std::string_view kOptionCenter = "center";
inline constexpr std::string_view kOptionWidth = "width";
inline constexpr std::string_view kOptionHeight = "height";
inline constexpr std::string_view kOptionUseContentSize = "useContentSize";
inline constexpr std::string_view kOptionMinWidth = "minWidth";
inline constexpr std::string_view kOptionMinHeight = "minHeight";
inline constexpr std::string_view kOptionMaxWidth = "maxWidth";
inline constexpr std::string_view kOptionMaxHeight = "maxHeight";
inline constexpr std::string_view kOptionLargerThanScreen = "largerThanScreen";
// Abilities.
inline constexpr std::string_view kOptionResizable = "resizable";
inline constexpr std::string_view kOptionMovable = "movable";
inline constexpr std::string_view kOptionMinimizable = "minimizable";
inline constexpr std::string_view kOptionMaximizable = "maximizable";
inline constexpr std::string_view kOptionClosable = "closable";
inline constexpr std::string_view kOptionFullscreenable = "fullscreenable";
inline constexpr std::string_view kOptionFocusable = "focusable";
// States.
inline constexpr std::string_view kOptionShow = "show";
inline constexpr std::string_view kOptionFullscreen = "fullscreen";
inline constexpr std::string_view kOptionPresentation = "presentation";
inline constexpr std::string_view kOptionAlwaysOnTop = "alwaysOnTop";
inline constexpr std::string_view kOptionSkipTaskbar = "skipTaskbar";
// The window is modal to its parent (read only with a parent).
inline constexpr std::string_view kOptionModal = "modal";
// Frame and appearance.
inline constexpr std::string_view kOptionFrame = "frame";
inline constexpr std::string_view kOptionThickFrame = "thickFrame";
inline constexpr std::string_view kOptionTransparent = "transparent";
inline constexpr std::string_view kOptionCaptionStyle = "captionStyle";
// The one caption-style value that removes the caption.
inline constexpr std::string_view kCaptionStyleHidden = "hidden";
// A boolean, or an object with the three keys below.
inline constexpr std::string_view kOptionCaptionButtonOverlay = "captionButtonOverlay";
inline constexpr std::string_view kOverlayHeight = "height";
inline constexpr std::string_view kOverlayButtonColor = "color";
inline constexpr std::string_view kOverlaySymbolColor = "symbolColor";
inline constexpr std::string_view kOptionBackgroundMaterial = "backgroundMaterial";
inline constexpr std::string_view kOptionBackgroundColor = "backgroundColor";
inline constexpr std::string_view kOptionShadow = "shadow";
inline constexpr std::string_view kOptionOpacity = "opacity";
inline constexpr std::string_view kOptionTitle = "title";
inline constexpr std::string_view kOptionAutoHideMenuBar = "autoHideMenuBar";
inline constexpr std::string_view kOptionWindowType = "type";
// The window type that gives a tool window.
inline constexpr std::string_view kWindowTypeToolbar = "toolbar";

class WindowOptions {
 public:
  WindowOptions() = default;
  explicit WindowOptions(base::Value::Dict dict) : dict_(std::move(dict)) {}
  WindowOptions(WindowOptions&&) = default;
  WindowOptions& operator=(WindowOptions&&) = default;

  // False, and `*out` unchanged, when the key is absent or of another type.
  bool Get(std::string_view key, bool* out) const;
  bool Get(std::string_view key, int32_t* out) const;
  bool Get(std::string_view key, double* out) const;
  bool Get(std::string_view key, std::string* out) const;
  // The value as it is, or null.
  const base::Value* GetRaw(std::string_view key) const { return dict_.Find(key); }

  const base::Value::Dict& dict() const { return dict_; }
  // Replaces (or adds) one option.
  void Set(std::string_view key, base::Value value) { dict_.Set(key, std::move(value)); }

 private:
  base::Value::Dict dict_;
};

}  // namespace brindlex

#endif  // SRC_UI_WINDOW_OPTIONS_H_
