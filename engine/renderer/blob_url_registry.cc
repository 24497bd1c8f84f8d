/*
 * Keeps blob entries in a map keyed by their URL, one registry to a thread. Register() makes the
 * key from the origin and a random id; Find() and Revoke() drop the fragment from the URL they get
 * and then compare origins, so a URL of another origin behaves like an unknown one.
 */
#include "engine/renderer/blob_url_registry.h"

#include <openssl/rand.h>

#include <cstdio>
#include <utility>

#include "engine/base/logging.h"
#include "engine/url/url.h"

namespace content {

namespace {

// A version 4 UUID from the system's random source.
std::string NewUuid() {
  unsigned char bytes[16];
  // Without random bytes ids could repeat, so a failure ends the process.
  CHECK(RAND_bytes(bytes, sizeof(bytes)) == 1);
  // Version and variant bits replace the top bits: 0xff becomes 0x4f here and 0xbf in byte 8.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  // 32 hex digits, 4 dashes and the terminating null.
  char text[37];
  std::snprintf(text, sizeof(text),
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

// Text that doesn't parse is returned as it is and then simply matches no key.
std::string WithoutFragment(const std::string& text) {
  const url::Url url(text);
  return url.is_valid() ? url.WithoutFragment().href() : text;
}

}  // namespace

BlobUrlRegistry& BlobUrlRegistry::ForCurrentThread() {
  thread_local BlobUrlRegistry registry;
  return registry;
}

std::string BlobUrlRegistry::Register(const std::string& origin,
                                      std::string bytes,
                                      std::string type) {
  std::string url = std::string(url::kBlobScheme) + ":" + origin + "/" + NewUuid();
  entries_[url] = Entry{origin, std::move(bytes), std::move(type)};
  return url;
}

void BlobUrlRegistry::Revoke(const std::string& url, const std::string& origin) {
  auto found = entries_.find(WithoutFragment(url));
  if (found != entries_.end() && found->second.origin == origin)
    entries_.erase(found);
}

const BlobUrlRegistry::Entry* BlobUrlRegistry::Find(const std::string& url,
                                                    const std::string& origin) const {
  auto found = entries_.find(WithoutFragment(url));
  if (found == entries_.end() || found->second.origin != origin)
    return nullptr;
  // The pointer refers into the map: it stays valid while other entries come and go, until this
  // one is revoked.
  return &found->second;
}

}  // namespace content
