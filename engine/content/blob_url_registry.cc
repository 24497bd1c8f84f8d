/*
 * Keeps blobs in a map from URL text to entry and answers blob: loads out of it. Registering and
 * revoking compare origins in serialised form, while Find() uses the stricter IsSameOriginWith().
 * The loader factory looks in the process-wide registry, and both success and failure leave
 * through PostURLLoaderResult().
 */
#include "engine/content/blob_url_registry.h"

#include <utility>

#include "engine/net/net_errors.h"

namespace content {

namespace {

// Dropping the fragment lets a URL ending in "#x" find the entry registered without it.
std::string Key(const url::Url& url) {
  return url.WithoutFragment().href();
}

}  // namespace

BlobUrlRegistry& BlobUrlRegistry::Get() {
  static BlobUrlRegistry* const registry = new BlobUrlRegistry;
  return *registry;
}

bool BlobUrlRegistry::Register(const url::Url& url,
                               const url::Origin& origin,
                               int render_process_id,
                               std::string type,
                               std::string bytes) {
  // The last condition keeps a second registration from replacing the bytes of a live URL.
  if (!url.SchemeIs(url::kBlobScheme) || url.has_fragment() ||
      url.GetOrigin().Serialize() != origin.Serialize() || entries_.count(Key(url))) {
    return false;
  }
  entries_[Key(url)] = Entry{origin, std::move(type), std::move(bytes), render_process_id};
  return true;
}

void BlobUrlRegistry::Revoke(const url::Url& url, const url::Origin& origin) {
  auto found = entries_.find(Key(url));
  if (found != entries_.end() && found->second.origin.Serialize() == origin.Serialize())
    entries_.erase(found);
}

void BlobUrlRegistry::RevokeAllOfProcess(int render_process_id) {
  // The map is ordered by URL, not by process, so this visits every entry.
  std::erase_if(entries_, [render_process_id](const auto& entry) {
    return entry.second.render_process_id == render_process_id;
  });
}

const BlobUrlRegistry::Entry* BlobUrlRegistry::Find(const url::Url& url,
                                                    const url::Origin& origin) const {
  auto found = entries_.find(Key(url));
  // Opaque origins serialise alike ("null") but are the same only as their own document's: their
  // blobs are theirs.
  if (found == entries_.end() || !found->second.origin.IsSameOriginWith(origin))
    return nullptr;
  // Points into the map: adding other entries leaves it valid, but revoking this one leaves it
  // dangling, so use it at once and do not store it.
  return &found->second;
}

bool BlobURLLoaderFactory::CanServe(const ResourceRequest& request) {
  return request.url.SchemeIs(url::kBlobScheme);
}

void BlobURLLoaderFactory::Load(const ResourceRequest& request, Callback callback) {
  // A request without an initiator gets the same error as an unknown URL or another origin's blob,
  // so the answer does not tell these cases apart.
  const BlobUrlRegistry::Entry* entry =
      request.request_initiator
          ? BlobUrlRegistry::Get().Find(request.url, *request.request_initiator)
          : nullptr;
  if (!entry)
    return PostURLLoaderResult(std::move(callback), URLLoaderFailure(net::ERR_FILE_NOT_FOUND));
  URLLoaderResult result;
  result.net_error = net::OK;
  result.head.http_status = 200;
  result.head.mime_type = entry->type;
  result.body = entry->bytes;
  PostURLLoaderResult(std::move(callback), std::move(result));
}

}  // namespace content
