// RequestInfoRecord: the extension system's description of one request for web-request
// listeners: its id, URL, method, the process and frame that asked, its resource type, its
// initiator, and once a response came, that response's status, header lines, remote address and
// whether it came from the cache.
//
// Threading: UI thread; a record is a value owned by the request it describes.
#ifndef ENGINE_EXTENSIONS_REQUEST_INFO_RECORD_H_
#define ENGINE_EXTENSIONS_REQUEST_INFO_RECORD_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/url_loader_factory.h"
#include "engine/net/http_headers.h"
#include "engine/url/url.h"

namespace extensions {

// The web-request layer's resource types, in its numbering.
enum class WebRequestResourceType : uint8_t {
  kMainFrame = 0,
  kSubFrame = 1,
  kStylesheet = 2,
  kScript = 3,
  kImage = 4,
  kFont = 5,
  kObject = 6,
  kXhr = 7,
  kPing = 8,
  kCspReport = 9,
  kMedia = 10,
  kWebSocket = 11,
  kWebTransport = 12,
  kWebBundle = 13,
  kOther = 14,
};

// The frame routing id of a request that no frame made.
inline constexpr int kNoFrameRoutingId = -2;

struct RequestInfoRecord {
  RequestInfoRecord();
  RequestInfoRecord(const RequestInfoRecord&);
  RequestInfoRecord& operator=(const RequestInfoRecord&);
  ~RequestInfoRecord();

  // Takes the response part from `head`: its status and header lines, and where it came from.
  void RefreshResponse(const content::ResponseHead& head);

  uint64_t id = 0;
  url::Url url;
  std::string method;
  int render_process_id = -1;
  int frame_routing_id = kNoFrameRoutingId;
  // The frame's node, which a navigation names before its frame has a host; -1 for none.
  int frame_tree_node_id = -1;
  WebRequestResourceType type = WebRequestResourceType::kOther;
  std::optional<url::Origin> initiator;

  // The response part: null until response headers came.
  std::shared_ptr<const net::HttpResponseHeaders> response_headers;
  std::string remote_address;
  bool from_cache = false;
};

// Who asks for a request, beside the request itself.
struct RequestInfoSource {
  uint64_t id = 0;
  int render_process_id = -1;
  int frame_routing_id = kNoFrameRoutingId;
  // True for the loads of a download (which have no resource type of their own).
  bool is_download = false;
  // True for a web socket's handshake.
  bool is_web_socket = false;
};

// The record of `request` for `source`; its resource type follows what the request is for (a
// frame's document, a script, an embedded object, a page's fetch) and who asked.
RequestInfoRecord RequestInfoRecordCreate(const RequestInfoSource& source,
                                          const content::ResourceRequest& request);

// The response head's header lines as a header block (its map gives one line per name).
std::shared_ptr<net::HttpResponseHeaders> ResponseHeadersOf(const content::ResponseHead& head);

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_REQUEST_INFO_RECORD_H_
