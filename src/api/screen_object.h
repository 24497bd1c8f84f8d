// ScreenObject: the main script's view of the displays attached to the machine, over the
// process-wide screen model (engine/ui/screen.h).
//
//   const { screen } = require('brindlex');
//   const displays = screen.createScreen();          // once the application is ready
//   displays.getPrimaryDisplay().workArea;
//   displays.on('display-metrics-changed', (event, display, changed) => ...);
//
// The module exports one function, kCreateScreenFunction, that makes a new object per call (each
// observes the screen and hears every change). Before the application is ready it throws
// kScreenBeforeReadyError. The display methods read the screen as it is; the conversions take
// points and rectangles in screen pixels or DIPs, and the rectangle conversions a window whose
// display they go through (null: the display the rectangle lies on).
//
// Events, one per display as the screen tells them, always from a task of their own after the
// change has been made (never inside it): kDisplayAddedEvent and kDisplayRemovedEvent with the
// display, kDisplayMetricsChangedEvent with the display and the names of the metrics that changed
// (kDisplayBoundsKey, "workArea", "scaleFactor", "rotation", in that order).
//
// Ownership: owned by its wrapper, which nothing pins: an object the script lets go of stops
// hearing changes when it is collected. Threading: the main thread.
#ifndef SRC_API_SCREEN_OBJECT_H_
#define SRC_API_SCREEN_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ui/geometry.h"
#include "engine/ui/screen.h"
#include "engine/v8/arguments.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kScreenModuleName[] = "brindlex_screen";
inline constexpr char kScreenTypeName[] = "Screen";
inline constexpr std::string_view kCreateScreenFunction = "createScreen";
static_assert(std::string_view(kScreenTypeName).size() == 6 && kCreateScreenFunction.size() == 12);

// Methods, in the order of the prototype.
inline constexpr std::string_view kGetCursorScreenPointMethod = "getCursorScreenPoint";
inline constexpr std::string_view kGetPrimaryDisplayMethod = "getPrimaryDisplay";
inline constexpr std::string_view kGetAllDisplaysMethod = "getAllDisplays";
inline constexpr std::string_view kGetDisplayNearestPointMethod = "getDisplayNearestPoint";
inline constexpr std::string_view kScreenToDipPointMethod = "screenToDipPoint";
inline constexpr std::string_view kDipToScreenPointMethod = "dipToScreenPoint";
inline constexpr std::string_view kScreenToDipRectMethod = "screenToDipRect";
inline constexpr std::string_view kDipToScreenRectMethod = "dipToScreenRect";
inline constexpr std::string_view kGetDisplayMatchingMethod = "getDisplayMatching";

inline constexpr std::string_view kDisplayAddedEvent = "display-added";
inline constexpr std::string_view kDisplayRemovedEvent = "display-removed";
inline constexpr std::string_view kDisplayMetricsChangedEvent = "display-metrics-changed";
static_assert(kDisplayAddedEvent.size() == 13 && kDisplayRemovedEvent.size() == 15 &&
              kDisplayMetricsChangedEvent.size() == 23);

// The names of changed metrics, as the display object's keys (geometry_converter.h).
inline constexpr std::string_view kDisplayBoundsKey = "bounds";
inline constexpr std::string_view kDisplayWorkAreaKey = "workArea";
inline constexpr std::string_view kDisplayScaleFactorKey = "scaleFactor";
inline constexpr std::string_view kDisplayRotationKey = "rotation";
static_assert(kDisplayBoundsKey.size() == 6);

inline constexpr std::string_view kScreenBeforeReadyError =
    "The screen module cannot be used before the app is ready.";
inline constexpr std::string_view kNoScreenError = "Failed to get screen information";
static_assert(kNoScreenError.size() == 32);

// The names for the DisplayMetric bits of `changed_metrics`, in the order above; unknown bits
// give nothing.
std::vector<std::string> DisplayMetricNames(uint32_t changed_metrics);

class ScreenObject final : public WrappedNativeObject, private display::DisplayObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kScreenTypeName};

  // The module function.
  static void Create(v8_helpers::Arguments* arguments);

  ~ScreenObject() override;

 private:
  explicit ScreenObject(display::Screen* screen);

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // Script members that read this object's screen.
  gfx::Point GetCursorScreenPoint();
  v8::Local<v8::Value> GetPrimaryDisplay(v8::Isolate* isolate);
  v8::Local<v8::Value> GetAllDisplays(v8::Isolate* isolate);
  v8::Local<v8::Value> GetDisplayNearestPoint(v8::Isolate* isolate, const gfx::Point& point);
  v8::Local<v8::Value> GetDisplayMatching(v8::Isolate* isolate, const gfx::Rect& rect);

  // display::DisplayObserver:
  void OnDisplayAdded(const display::Display& display) override;
  void OnDisplayRemoved(const display::Display& display) override;
  void OnDisplayMetricsChanged(const display::Display& display, uint32_t changed) override;

  void PostDisplayEvent(std::string_view event,
                        const display::Display& display,
                        std::vector<std::string> metrics);
  void EmitDisplayEvent(std::string_view event,
                        const display::Display& display,
                        const std::vector<std::string>& metrics);

  display::Screen* const screen_;
  base::WeakPtrFactory<ScreenObject> weak_factory_{this};
};

// The module's initialiser: kCreateScreenFunction on `exports`.
void InitializeScreenModule(v8::Local<v8::Object> exports,
                            v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context,
                            void* priv);
// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterScreenModule();

}  // namespace brindlex

#endif  // SRC_API_SCREEN_OBJECT_H_
