// BlobUrlRegistry: the blob: URLs of a renderer's documents (URL.createObjectURL()), each with
// the origin of the document that made it, its bytes and type, until revoked. A document reads a
// blob: URL of its own origin only.
//
// Threading: render thread; one registry per thread (ForCurrentThread()).
#ifndef ENGINE_RENDERER_BLOB_URL_REGISTRY_H_
#define ENGINE_RENDERER_BLOB_URL_REGISTRY_H_

#include <map>
#include <string>

namespace content {

class BlobUrlRegistry {
 public:
  struct Entry {
    std::string origin;
    std::string bytes;
    std::string type;
  };

  static BlobUrlRegistry& ForCurrentThread();

  // A new "blob:<origin>/<uuid>" URL for the blob.
  std::string Register(const std::string& origin, std::string bytes, std::string type);
  // Forgets `url` when a document of `origin` made it.
  void Revoke(const std::string& url, const std::string& origin);
  // The blob `url` (its fragment aside) names for a document of `origin`, or null.
  const Entry* Find(const std::string& url, const std::string& origin) const;

 private:
  std::map<std::string, Entry> entries_;
};

}  // namespace content

#endif  // ENGINE_RENDERER_BLOB_URL_REGISTRY_H_
