/*
 * Keeps one record of allow and block patterns per source origin, in a map keyed by the origin's
 * serialised form, and hands the records out as a copied list. Setting an origin replaces its
 * record whole, and setting two empty lists takes the clearing path instead, so a stored record
 * has at least one pattern when it is set.
 */
#include "engine/net/origin_access_list.h"

#include <utility>

namespace net {

CorsOriginAccessPatterns::CorsOriginAccessPatterns() = default;
CorsOriginAccessPatterns::CorsOriginAccessPatterns(const CorsOriginAccessPatterns&) = default;
CorsOriginAccessPatterns& CorsOriginAccessPatterns::operator=(const CorsOriginAccessPatterns&) =
    default;
CorsOriginAccessPatterns::~CorsOriginAccessPatterns() = default;

OriginAccessList::OriginAccessList() = default;
OriginAccessList::OriginAccessList(const OriginAccessList&) = default;
OriginAccessList& OriginAccessList::operator=(const OriginAccessList&) = default;
OriginAccessList::~OriginAccessList() = default;

void OriginAccessList::SetForOrigin(const url::Origin& source_origin,
                                    std::vector<CorsOriginPattern> allow_patterns,
                                    std::vector<CorsOriginPattern> block_patterns) {
  if (source_origin.opaque())
    return;
  if (allow_patterns.empty() && block_patterns.empty())
    return ClearForOrigin(source_origin);
  // Finds the old record or makes an empty one, so a second call for the same origin overwrites it
  // and never merges.
  CorsOriginAccessPatterns& entry = entries_[source_origin.Serialize()];
  entry.source_origin = source_origin;
  entry.allow_patterns = std::move(allow_patterns);
  entry.block_patterns = std::move(block_patterns);
}

void OriginAccessList::ClearForOrigin(const url::Origin& source_origin) {
  // SetForOrigin stores nothing for an opaque origin, so there is nothing to erase.
  if (!source_origin.opaque())
    entries_.erase(source_origin.Serialize());
}

void OriginAccessList::Clear() {
  entries_.clear();
}

std::vector<CorsOriginAccessPatterns> OriginAccessList::CreateCorsOriginAccessPatternsList() const {
  std::vector<CorsOriginAccessPatterns> list;
  list.reserve(entries_.size());
  for (const auto& [serialized, entry] : entries_)
    list.push_back(entry);
  return list;
}

}  // namespace net
