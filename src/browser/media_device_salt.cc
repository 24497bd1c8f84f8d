/*
 * Creates a random salt and stores it as a string preference, which is the only copy: holders read
 * it afresh each time, so a reset reaches existing holders at once.
 */
#include "src/browser/media_device_salt.h"

#include <openssl/rand.h>

#include <cstdint>

#include "engine/base/logging.h"

namespace brindlex {

namespace {

constexpr size_t kSaltBytes = 16;

}  // namespace

void RegisterMediaDeviceSaltPref(prefs::PrefRegistry* registry) {
  registry->RegisterStringPref(kMediaDeviceSaltPref, "");
}

std::string MediaDeviceSaltGenerate() {
  uint8_t bytes[kSaltBytes];
  // The system's random source failing is no state a process can go on from.
  CHECK(RAND_bytes(bytes, sizeof(bytes)) == 1);
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * kSaltBytes);
  for (uint8_t byte : bytes) {
    // High half first, so that 0xA5 gives "A5" and 0x05 keeps its zero; 16 bytes always make 32
    // digits.
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0x0F]);
  }
  return text;
}

MediaDeviceSaltHolder::MediaDeviceSaltHolder(prefs::PrefService* prefs) : prefs_(prefs) {
  // An existing salt is kept, because replacing it would change the device ids.
  if (prefs_->GetString(kMediaDeviceSaltPref).empty())
    prefs_->SetString(kMediaDeviceSaltPref, MediaDeviceSaltGenerate());
}

MediaDeviceSaltHolder::~MediaDeviceSaltHolder() = default;

std::string MediaDeviceSaltHolder::GetSalt() const {
  return prefs_->GetString(kMediaDeviceSaltPref);
}

// static
void MediaDeviceSaltHolder::Reset(prefs::PrefService* prefs) {
  prefs->SetString(kMediaDeviceSaltPref, MediaDeviceSaltGenerate());
}

}  // namespace brindlex
