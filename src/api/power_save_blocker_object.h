// PowerSaveBlockerObject: the main script's way to keep the system, or the display, awake while
// it needs to. One object per process, the module's lone export:
//
//   const { powerSaveBlocker } = require('brindlex');
//   const id = powerSaveBlocker.start('prevent-display-sleep');
//   powerSaveBlocker.isStarted(id);   // true
//   powerSaveBlocker.stop(id);        // true; a second stop answers false
//
// Every blocker in force is folded into one wake lock of the device service
// (engine/content/wake_lock.h): display sleep wins over app suspension, the lock is requested
// while any blocker is in force and cancelled when the last one stops; it is made only when the
// first message must go. Ids count from 0 for the process and are never reused; a type name that
// is neither kPreventAppSuspension nor kPreventDisplaySleep throws a TypeError and takes no id.
//
// Ownership: owned by its wrapper, which the exports object keeps. Threading: the main thread.
#ifndef SRC_API_POWER_SAVE_BLOCKER_OBJECT_H_
#define SRC_API_POWER_SAVE_BLOCKER_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "engine/content/wake_lock.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kPowerSaveBlockerModuleName[] = "brindlex_power_save_blocker";
inline constexpr char kPowerSaveBlockerTypeName[] = "PowerSaveBlocker";
inline constexpr std::string_view kPowerSaveBlockerExportKey = "powerSaveBlocker";
inline constexpr std::string_view kPowerSaveBlockerStartMethod = "start";
inline constexpr std::string_view kPowerSaveBlockerStopMethod = "stop";
inline constexpr std::string_view kPowerSaveBlockerIsStartedMethod = "isStarted";
inline constexpr std::string_view kPreventAppSuspension = "prevent-app-suspension";
inline constexpr std::string_view kPreventDisplaySleep = "prevent-display-sleep";
// What the system is told holds the lock.
inline constexpr std::string_view kWakeLockDescription = "Brindlex";
static_assert(kPowerSaveBlockerExportKey.size() == 16 && kPreventAppSuspension.size() == 22 &&
              kPreventDisplaySleep.size() == 21);

class PowerSaveBlockerObject final : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kPowerSaveBlockerTypeName};

  // The process's object, bound to its new wrapper; empty when no wrapper can be made.
  static v8::MaybeLocal<v8::Object> Create(v8::Isolate* isolate);

  ~PowerSaveBlockerObject() override;

  // Script members.
  int32_t Start(content::WakeLockType type);
  bool Stop(int32_t id);
  bool IsStarted(int32_t id) const;

 private:
  PowerSaveBlockerObject();

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // Brings the wake lock in line with the blockers in force.
  void Update();
  content::WakeLock* GetWakeLock();

  content::WakeLockType current_type_ = content::WakeLockType::kPreventAppSuspension;
  bool lock_held_ = false;
  std::map<int32_t, content::WakeLockType> blocker_types_;
  std::unique_ptr<content::WakeLock> wake_lock_;
};

// The module's initialiser: the one object under kPowerSaveBlockerExportKey.
void InitializePowerSaveBlockerModule(v8::Local<v8::Object> exports,
                                      v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context,
                                      void* priv);
// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterPowerSaveBlockerModule();

}  // namespace brindlex

#endif  // SRC_API_POWER_SAVE_BLOCKER_OBJECT_H_
