// NativeThemeObject: how the system presents colours, the application's override of its dark or
// light choice, and an event when the theme changes.
//
//   const { nativeTheme } = require('brindlex');
//   nativeTheme.themeSource = 'dark';        // every window and page of the process follows
//   nativeTheme.shouldUseDarkColors;         // true
//   nativeTheme.on('updated', () => ...);
//
// The object reads the toolkit's two process-wide themes (engine/ui/native_theme.h): the UI
// theme, which it observes, and the web theme, which the override also sets. Setting themeSource
// notifies a theme only when its dark-colours answer changed; kThemeUpdatedEvent follows from a
// task of the main thread, never inside the change.
//
// Ownership: owned by its wrapper, which the exports object keeps. Threading: the main thread.
#ifndef SRC_API_NATIVE_THEME_OBJECT_H_
#define SRC_API_NATIVE_THEME_OBJECT_H_

#include <v8.h>

#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/ui/native_theme.h"
#include "engine/v8/converter.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kNativeThemeModuleName[] = "brindlex_native_theme";
inline constexpr char kNativeThemeTypeName[] = "NativeTheme";
inline constexpr std::string_view kNativeThemeExportKey = "nativeTheme";
inline constexpr std::string_view kShouldUseDarkColorsProperty = "shouldUseDarkColors";
inline constexpr std::string_view kThemeSourceProperty = "themeSource";
inline constexpr std::string_view kShouldUseHighContrastColorsProperty =
    "shouldUseHighContrastColors";
inline constexpr std::string_view kShouldUseInvertedColorSchemeProperty =
    "shouldUseInvertedColorScheme";
inline constexpr std::string_view kPrefersReducedTransparencyProperty =
    "prefersReducedTransparency";
inline constexpr std::string_view kThemeUpdatedEvent = "updated";
inline constexpr std::string_view kThemeSourceSystem = "system";
inline constexpr std::string_view kThemeSourceDark = "dark";
inline constexpr std::string_view kThemeSourceLight = "light";
static_assert(std::string_view(kNativeThemeTypeName).size() == 11 &&
              kThemeUpdatedEvent.size() == 7);

class NativeThemeObject final : public WrappedNativeObject, private ui::NativeTheme::Observer {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kNativeThemeTypeName};

  // The module's object, bound to its new wrapper; empty when no wrapper can be made.
  static v8::MaybeLocal<v8::Object> Create(v8::Isolate* isolate);

  ~NativeThemeObject() override;

 private:
  NativeThemeObject();

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // Script members.
  bool ShouldUseDarkColors() const;
  ui::ThemeSource GetThemeSource() const;
  void SetThemeSource(ui::ThemeSource source);
  bool ShouldUseHighContrastColors() const;
  bool ShouldUseInvertedColorScheme() const;
  bool PrefersReducedTransparency() const;

  // ui::NativeTheme::Observer:
  void OnNativeThemeUpdated(ui::NativeTheme* theme) override;

  void EmitUpdated();

  ui::NativeTheme* const ui_theme_;
  ui::NativeTheme* const web_theme_;
  base::WeakPtrFactory<NativeThemeObject> weak_factory_{this};
};

void InitializeNativeThemeModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);
// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterNativeThemeModule();

}  // namespace brindlex

// A theme source is exactly one of its three texts.
template <>
struct v8_helpers::Converter<ui::ThemeSource> {
  static constexpr std::string_view kExpected = "\"system\", \"dark\" or \"light\"";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, ui::ThemeSource source);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, ui::ThemeSource* out);
};

#endif  // SRC_API_NATIVE_THEME_OBJECT_H_
