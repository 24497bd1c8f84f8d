// BlobUrlRegistry: the blob: URLs that pages made (URL.createObjectURL()), in the main process:
// each with the origin of the document that made it (the frame's committed origin, never what a
// renderer says), its bytes and type, until revoked or its renderer process goes. Loads of a
// blob: URL are answered from here (BlobURLLoaderFactory) for a requester of the same origin.
//
// Threading: UI thread; one registry per process (Get()).
#ifndef ENGINE_CONTENT_BLOB_URL_REGISTRY_H_
#define ENGINE_CONTENT_BLOB_URL_REGISTRY_H_

#include <map>
#include <memory>
#include <string>

#include "engine/content/url_loader_factory.h"
#include "engine/url/url.h"

namespace content {

class BlobUrlRegistry {
 public:
  struct Entry {
    url::Origin origin;
    std::string type;
    std::string bytes;
    int render_process_id = -1;
  };

  static BlobUrlRegistry& Get();

  // Registers `url` for a document of `origin` in render process `render_process_id`; false
  // (nothing registered) unless `url` is a blob: URL whose origin is `origin`, not yet taken.
  bool Register(const url::Url& url,
                const url::Origin& origin,
                int render_process_id,
                std::string type,
                std::string bytes);
  // Forgets `url` when a document of `origin` registered it.
  void Revoke(const url::Url& url, const url::Origin& origin);
  // Forgets every URL of the process.
  void RevokeAllOfProcess(int render_process_id);
  // The blob `url` (its fragment aside) names for a requester of `origin`, or null.
  const Entry* Find(const url::Url& url, const url::Origin& origin) const;

 private:
  std::map<std::string, Entry> entries_;
};

// Serves blob: URLs from the registry to requesters of the blob's own origin; any other request
// of the scheme fails with net::ERR_FILE_NOT_FOUND.
class BlobURLLoaderFactory : public URLLoaderFactory {
 public:
  // URLLoaderFactory:
  bool CanServe(const ResourceRequest& request) override;
  void Load(const ResourceRequest& request, Callback callback) override;
};

}  // namespace content

#endif  // ENGINE_CONTENT_BLOB_URL_REGISTRY_H_
