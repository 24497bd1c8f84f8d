// The media-device salt of a session: a random text kept in the session's preferences, from
// which the engine derives the device ids it shows the session's pages. Pages of one session see
// stable ids; clearing the session's storage resets the salt, so the ids change with it.
//
// The salt is a 128-bit random token written as 32 upper-case hexadecimal digits.
//
// Threading: UI thread, as the session's preference service.
#ifndef SRC_BROWSER_MEDIA_DEVICE_SALT_H_
#define SRC_BROWSER_MEDIA_DEVICE_SALT_H_

#include <string>
#include <string_view>

#include "engine/prefs/pref_registry.h"
#include "engine/prefs/pref_service.h"

namespace brindlex {

// The salt's preference (29 characters); empty by default.
inline constexpr std::string_view kMediaDeviceSaltPref = "media_device_salt.device_salt";

// Registers the salt's preference; while the session's preference service is built.
void RegisterMediaDeviceSaltPref(prefs::PrefRegistry* registry);

// A new salt text.
std::string MediaDeviceSaltGenerate();

class MediaDeviceSaltHolder {
 public:
  // Writes a new salt when the session has none yet. `prefs` must outlive the holder.
  explicit MediaDeviceSaltHolder(prefs::PrefService* prefs);
  MediaDeviceSaltHolder(const MediaDeviceSaltHolder&) = delete;
  MediaDeviceSaltHolder& operator=(const MediaDeviceSaltHolder&) = delete;
  ~MediaDeviceSaltHolder();

  // The session's current salt.
  std::string GetSalt() const;

  // Replaces the salt of the session whose preferences are `prefs` (its storage was cleared).
  static void Reset(prefs::PrefService* prefs);

 private:
  prefs::PrefService* const prefs_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_MEDIA_DEVICE_SALT_H_
