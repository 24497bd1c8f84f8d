/*
 * Remembers which devices each origin was granted, per permission kind, and answers whether a
 * requested device is among them. Grants are kept by kind, then by serialised origin, as a list of
 * device dictionaries. Check and Revoke walk the same path and share GrantedDeviceMatches, so a
 * revoke removes the entries that a check would have accepted.
 */
#include "src/browser/granted_device_store.h"

#include <algorithm>

namespace brindlex {
namespace {

// A key absent on both sides counts as equal; absent on one side only, it does not.
bool SameOptionalInt(const base::Value::Dict& a, const base::Value::Dict& b, std::string_view key) {
  return a.FindInt(key) == b.FindInt(key);
}

// Unlike the integers, a text missing on either side is no match, even when both lack it.
bool SameText(const base::Value::Dict& a, const base::Value::Dict& b, std::string_view key) {
  const std::string* text_a = a.FindString(key);
  const std::string* text_b = b.FindString(key);
  return text_a && text_b && *text_a == *text_b;
}

}  // namespace

// The comparison is symmetric, and a kind without a case here never matches.
bool GrantedDeviceMatches(const base::Value::Dict& requested,
                          const base::Value::Dict& stored,
                          content::PermissionType kind) {
  switch (kind) {
    case content::PermissionType::kHid:
    case content::PermissionType::kUsb:
      return SameOptionalInt(requested, stored, kDeviceVendorIdKey) &&
             SameOptionalInt(requested, stored, kDeviceProductIdKey) &&
             SameText(requested, stored, kDeviceSerialNumberKey);
    case content::PermissionType::kSerial:
      return SameText(requested, stored, kSerialPortIdentityKey);
    default:
      return false;
  }
}

GrantedDeviceStore::GrantedDeviceStore() = default;
GrantedDeviceStore::~GrantedDeviceStore() = default;

void GrantedDeviceStore::Grant(const url::Origin& origin,
                               const base::Value::Dict& device,
                               content::PermissionType kind) {
  // Opaque origins all serialise to "null", so storing one would share its grant with every other.
  if (origin.opaque())
    return;
  // Granting the same device twice stores two entries, and CountForOrigin then reports 2.
  devices_[kind][origin.Serialize()].push_back(device.Clone());
}

void GrantedDeviceStore::Revoke(const url::Origin& origin,
                                const base::Value::Dict& device,
                                content::PermissionType kind) {
  auto kind_it = devices_.find(kind);
  if (kind_it == devices_.end())
    return;
  auto origin_it = kind_it->second.find(origin.Serialize());
  if (origin_it == kind_it->second.end())
    return;
  // Removes all matching entries, duplicates included. The origin's list stays even when emptied,
  // and then counts as 0.
  std::erase_if(origin_it->second, [&](const base::Value::Dict& stored) {
    return GrantedDeviceMatches(device, stored, kind);
  });
}

bool GrantedDeviceStore::Check(const url::Origin& origin,
                               const base::Value::Dict& device,
                               content::PermissionType kind) const {
  if (origin.opaque())
    return false;
  // Uses find because indexing would insert an empty entry, which a const method cannot do.
  auto kind_it = devices_.find(kind);
  if (kind_it == devices_.end())
    return false;
  auto origin_it = kind_it->second.find(origin.Serialize());
  if (origin_it == kind_it->second.end())
    return false;
  return std::any_of(
      origin_it->second.begin(), origin_it->second.end(),
      [&](const base::Value::Dict& stored) { return GrantedDeviceMatches(device, stored, kind); });
}

size_t GrantedDeviceStore::CountForOrigin(const url::Origin& origin,
                                          content::PermissionType kind) const {
  auto kind_it = devices_.find(kind);
  if (kind_it == devices_.end())
    return 0;
  auto origin_it = kind_it->second.find(origin.Serialize());
  return origin_it == kind_it->second.end() ? 0 : origin_it->second.size();
}

}  // namespace brindlex
