/*
 * Fills sixteen bytes from the kernel's random source, stamps the version and variant bits over
 * them and prints them as hexadecimal groups.
 */
#include "engine/base/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

#include "engine/base/logging.h"

namespace base {

std::string GenerateRandomV4Uuid() {
  unsigned char bytes[16];
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from what is already filled.
  while (filled < sizeof(bytes)) {
    const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
    CHECK(got > 0 || errno == EINTR) << "the system's random source failed ";
    if (got > 0)
      filled += static_cast<size_t>(got);
  }
  // The high half becomes 4, the version: 0xab turns into 0x4b.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  // The top two bits become 10, the variant, so this byte's first digit is 8, 9, a or b: 0xff
  // turns into 0xbf.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  // 32 digits, 4 hyphens and the terminating NUL.
  char text[37];
  std::snprintf(text, sizeof(text),
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

}  // namespace base
