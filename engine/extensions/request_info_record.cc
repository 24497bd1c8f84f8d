/*
 * Turns a resource request and the facts about its asker into a plain record, to which the
 * response is added later. Creation fills the request fields only; RefreshResponse() overwrites
 * the response fields at each call and leaves the request fields alone. The resource type is
 * settled once, at creation, from the asker's flags first and the request's destination second.
 */
#include "engine/extensions/request_info_record.h"

namespace extensions {

namespace {

WebRequestResourceType TypeOf(const RequestInfoSource& source,
                              const content::ResourceRequest& request) {
  // The flags come before the destination, so a download whose destination is kDocument is still
  // kOther; with both flags set, the web socket wins.
  if (source.is_web_socket)
    return WebRequestResourceType::kWebSocket;
  if (source.is_download)
    return WebRequestResourceType::kOther;
  switch (request.destination) {
    case content::RequestDestination::kDocument:
      return request.is_outermost_main_frame ? WebRequestResourceType::kMainFrame
                                             : WebRequestResourceType::kSubFrame;
    case content::RequestDestination::kEmbed:
    case content::RequestDestination::kObject:
      return WebRequestResourceType::kObject;
    case content::RequestDestination::kScript:
      return WebRequestResourceType::kScript;
    // Settled after the switch: with frame_routing_id 5 and no navigation the type is kXhr, while
    // kNoFrameRoutingId or a navigation gives kOther.
    case content::RequestDestination::kEmpty:
      break;
  }
  // A page's own fetch (and XMLHttpRequest) is the one load of a frame with no destination.
  return source.frame_routing_id != kNoFrameRoutingId && !request.is_navigation
             ? WebRequestResourceType::kXhr
             : WebRequestResourceType::kOther;
}

}  // namespace

RequestInfoRecord::RequestInfoRecord() = default;
RequestInfoRecord::RequestInfoRecord(const RequestInfoRecord&) = default;
RequestInfoRecord& RequestInfoRecord::operator=(const RequestInfoRecord&) = default;
RequestInfoRecord::~RequestInfoRecord() = default;

void RequestInfoRecord::RefreshResponse(const content::ResponseHead& head) {
  // A fresh header block is made at each call, so a copy of the record taken earlier keeps the
  // block it shared until then.
  response_headers = ResponseHeadersOf(head);
  remote_address = head.remote_address;
  from_cache = false;
}

RequestInfoRecord RequestInfoRecordCreate(const RequestInfoSource& source,
                                          const content::ResourceRequest& request) {
  RequestInfoRecord record;
  record.id = source.id;
  record.url = request.url;
  record.method = request.method;
  record.render_process_id = source.render_process_id;
  record.frame_routing_id = source.frame_routing_id;
  record.frame_tree_node_id = request.frame_tree_node_id;
  record.type = TypeOf(source, request);
  record.initiator = request.request_initiator;
  return record;
}

// The result is not const, so a caller can still add lines; a record holds it as const.
std::shared_ptr<net::HttpResponseHeaders> ResponseHeadersOf(const content::ResponseHead& head) {
  auto headers = std::make_shared<net::HttpResponseHeaders>(head.http_status, head.status_text);
  for (const auto& [name, value] : head.headers)
    headers->AddHeader(name, value);
  return headers;
}

}  // namespace extensions
