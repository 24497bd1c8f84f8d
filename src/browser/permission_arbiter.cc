/*
 * Decides whether pages get permissions and devices, by asking the application's handlers where
 * they are set and applying built-in rules where they are not. A request may be answered later: it
 * is kept under an id until each of its kinds has an answer, and then its callback gets the
 * statuses in the order asked. A check is answered at once, and the status queries all end in
 * CheckWithDetails. Without a handler, requests and checks depend on whether the known requesters
 * are the application's own, and device checks on the store of granted devices.
 */
#include "src/browser/permission_arbiter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/content/child_process_security_policy.h"
#include "engine/content/frame_host.h"
#include "engine/content/geolocation_control.h"
#include "src/browser/application_origin.h"
#include "src/browser/granted_device_store.h"

namespace brindlex {
namespace {

using content::PermissionStatus;
using content::PermissionType;

// Pairs a USB interface class code with the name scripts use for it. The table below serves the
// conversion in both directions, so a new entry needs no other change.
struct UsbClassName {
  uint8_t code;
  std::string_view name;
};

// The interface classes the engine keeps from pages unless the application lets them through.
constexpr std::array<UsbClassName, 7> kProtectedUsbClasses = {{
    {0x01, "audio"},
    {0x03, "hid"},
    {0x08, "mass-storage"},
    {0x0B, "smart-card"},
    {0x0E, "video"},
    {0x10, "audio-video"},
    {0xE0, "wireless"},
}};

PermissionStatus StatusFromBool(bool granted) {
  return granted ? PermissionStatus::kGranted : PermissionStatus::kDenied;
}

// Whether every requester that is known (a frame, a requesting URL, an embedding URL) is one of
// the application's own pages. With none known, nobody vouches for the request. A URL that is
// given but does not parse ("null", the text of an opaque origin) is a requester too, and a
// remote one.
bool AllRequestersAreOwn(content::FrameHost* frame,
                         const url::Url& requesting_url,
                         const url::Url& embedding_url) {
  bool known = false;
  if (frame) {
    known = true;
    if (!IsApplicationOwnOrigin(frame->GetLastCommittedURLOrigin()))
      return false;
  }
  for (const url::Url* url : {&requesting_url, &embedding_url}) {
    if (url->href().empty())
      continue;
    known = true;
    if (!IsApplicationOwnUrl(*url))
      return false;
  }
  return known;
}

// What a granted kind gives the requester beyond the answer.
void ApplyGrantSideEffect(PermissionType kind, content::GlobalFrameId frame_id) {
  // The right to send SysEx messages goes to the frame's whole process, since the security policy
  // keeps it by process id. Kinds not named here need nothing beyond the answer.
  if (kind == PermissionType::kMidiSysEx) {
    content::ChildProcessSecurityPolicy::GetInstance()->GrantSendMidiSysExMessage(
        frame_id.process_id);
  } else if (kind == PermissionType::kGeolocation) {
    content::GeolocationControl::GetInstance()->UserDidOptIntoLocationServices();
  }
}

// Without the application's say, a page opens another program only for a link the user
// followed, and only for the web and mail.
bool MayOpenExternallyByDefault(bool user_gesture, const base::Value::Dict& details) {
  // The URL to open travels in the request's details; a request that lacks it is refused like one
  // without a user gesture.
  const std::string* text = details.FindString(kPermissionExternalUrlKey);
  if (!user_gesture || !text)
    return false;
  const url::Url url(*text);
  return url.is_valid() &&
         std::any_of(std::begin(kDefaultExternalSchemes), std::end(kDefaultExternalSchemes),
                     [&url](std::string_view scheme) { return url.SchemeIs(scheme); });
}

// Replaces whatever a caller put under these two keys, so a handler gets the facts from the frame
// itself. The frame must not be null.
void AddFrameDetails(content::FrameHost* frame, base::Value::Dict& details) {
  details.Set(kPermissionRequestingUrlKey, frame->GetLastCommittedURL().href());
  details.Set(kPermissionIsMainFrameKey, frame->GetParent() == nullptr);
}

}  // namespace

// Codes outside the table are left out, so the result can be shorter than the input: {0x03, 0xFF}
// gives only "hid".
std::vector<std::string> ProtectedUsbClassesToScript(const std::vector<uint8_t>& class_codes) {
  std::vector<std::string> names;
  for (uint8_t code : class_codes) {
    auto it = std::find_if(kProtectedUsbClasses.begin(), kProtectedUsbClasses.end(),
                           [code](const UsbClassName& entry) { return entry.code == code; });
    if (it != kProtectedUsbClasses.end())
      names.emplace_back(it->name);
  }
  return names;
}

// The name has to match exactly, so "HID" is not found. For an unknown name the result is false
// and *class_code keeps its old value.
bool ProtectedUsbClassFromScript(std::string_view name, uint8_t* class_code) {
  for (const UsbClassName& entry : kProtectedUsbClasses) {
    if (entry.name == name) {
      *class_code = entry.code;
      return true;
    }
  }
  return false;
}

// A request put to the handler, kept until each kind is answered or the handler is removed. kinds,
// statuses and answered run in parallel, one slot per kind in the order asked, and open_count is
// the number of slots not yet answered. The frame is kept by id because it may go away in the
// meantime.
struct PermissionArbiter::PendingRequest {
  content::GlobalFrameId frame_id;
  StatusesCallback callback;
  std::vector<PermissionType> kinds;
  std::vector<PermissionStatus> statuses;
  // Which kinds were answered: a second answer for one kind must not count twice.
  std::vector<bool> answered;
  size_t open_count = 0;
};

PermissionArbiter::PermissionArbiter(GrantedDeviceStore* granted_devices)
    : granted_devices_(granted_devices) {}

PermissionArbiter::~PermissionArbiter() = default;

void PermissionArbiter::SetRequestHandler(RequestHandler handler) {
  // Only removing the handler settles the open requests. Replacing it leaves them open, because
  // answers already handed out still find their request by its id.
  if (!handler && !pending_.empty()) {
    // Taken out first: an answer callback may make new requests, which then wait for the
    // handler that comes next.
    std::map<int32_t, std::unique_ptr<PendingRequest>> flushed;
    flushed.swap(pending_);
    for (auto& [id, request] : flushed) {
      // A request whose frame has gone is dropped without running its callback.
      if (!content::FrameFromGlobalId(request->frame_id) || !request->callback)
        continue;
      // Kinds without an answer still hold their initial denial: of two kinds with only the first
      // granted, the caller gets granted, denied.
      std::move(request->callback).Run(request->statuses);
    }
  }
  request_handler_ = std::move(handler);
}

void PermissionArbiter::RequestPermission(PermissionType kind,
                                          content::FrameHost* frame,
                                          const url::Url& requesting_origin,
                                          bool user_gesture,
                                          base::Value::Dict details,
                                          StatusCallback callback) {
  // Refused before the handler or the built-in rule is consulted, so neither can grant a fenced
  // frame anything here.
  if (frame && frame->IsNestedWithinFencedFrame()) {
    std::move(callback).Run(PermissionStatus::kDenied);
    return;
  }
  content::PermissionRequestDescription description;
  description.permissions = {kind};
  description.user_gesture = user_gesture;
  description.requesting_origin = requesting_origin;
  // A single kind travels as a list of one, so it shares the path of larger requests, and the
  // adapter takes the one status back out.
  RequestPermissionsWithDetails(
      frame, description, std::move(details),
      base::BindOnce(
          [](StatusCallback callback, const std::vector<PermissionStatus>& statuses) {
            std::move(callback).Run(statuses.empty() ? PermissionStatus::kDenied : statuses[0]);
          },
          std::move(callback)));
}

void PermissionArbiter::RequestPermissionsWithDetails(
    content::FrameHost* frame,
    const content::PermissionRequestDescription& description,
    base::Value::Dict details,
    StatusesCallback callback) {
  const std::vector<PermissionType>& kinds = description.permissions;
  if (kinds.empty()) {
    std::move(callback).Run({});
    return;
  }
  // A request that no frame makes (its page went first) has nobody to attribute it to.
  if (!frame) {
    // One denial per kind, because callers match statuses to kinds by position.
    std::move(callback).Run(std::vector<PermissionStatus>(kinds.size(), PermissionStatus::kDenied));
    return;
  }
  if (!request_handler_) {
    // The requesters are judged once for all the kinds; opening an external URL has to pass a
    // further test. An own page that asks for geolocation and an external URL without a user
    // gesture gets granted, denied.
    const bool own = AllRequestersAreOwn(frame, description.requesting_origin, url::Url());
    std::vector<PermissionStatus> statuses;
    for (PermissionType kind : kinds) {
      const bool granted = own && (kind != PermissionType::kOpenExternal ||
                                   MayOpenExternallyByDefault(description.user_gesture, details));
      if (granted)
        ApplyGrantSideEffect(kind, frame->GetGlobalId());
      statuses.push_back(StatusFromBool(granted));
    }
    std::move(callback).Run(statuses);
    return;
  }

  const int32_t request_id = next_request_id_++;
  auto request = std::make_unique<PendingRequest>();
  request->frame_id = frame->GetGlobalId();
  request->callback = std::move(callback);
  request->kinds = kinds;
  request->statuses.assign(kinds.size(), PermissionStatus::kDenied);
  request->answered.assign(kinds.size(), false);
  request->open_count = kinds.size();
  // Stored before the handler runs, because the handler may answer at once and
  // OnPermissionResponse looks the request up here.
  pending_[request_id] = std::move(request);

  AddFrameDetails(frame, details);
  const base::Value details_value(std::move(details));
  content::PageContents* contents = frame->GetPageContents();
  // The handler is copied: it may replace itself while it runs.
  RequestHandler handler = request_handler_;
  for (size_t index = 0; index < kinds.size(); ++index) {
    // Each answer is bound to the request's id and the kind's index, so answers may come in any
    // order, and one for a finished request finds nothing. The weak pointer makes an answer that
    // comes after the arbiter is destroyed do nothing.
    handler.Run(contents, kinds[index],
                base::BindRepeating(&PermissionArbiter::OnPermissionResponse,
                                    weak_factory_.GetWeakPtr(), request_id, index),
                details_value);
  }
}

// Records the answer for one kind and runs the request's callback after the last one. An unknown
// id is normal: the request may have been settled when the handler was removed, and a late grant
// then has no side effect either.
void PermissionArbiter::OnPermissionResponse(int32_t request_id,
                                             size_t index,
                                             PermissionStatus status) {
  auto it = pending_.find(request_id);
  if (it == pending_.end())
    return;
  PendingRequest& request = *it->second;
  if (index >= request.kinds.size() || request.answered[index])
    return;
  // Takes effect with this one grant, even while other kinds of the same request are still open.
  if (status == PermissionStatus::kGranted)
    ApplyGrantSideEffect(request.kinds[index], request.frame_id);
  request.statuses[index] = status;
  request.answered[index] = true;
  // With two kinds the count starts at 2. An answer for index 1 leaves 1 and returns; the answer
  // for index 0 brings it to 0, and the callback gets both statuses in the order asked.
  if (--request.open_count != 0)
    return;
  // Taken out of the map before the callback runs, because the callback may make new requests or
  // remove the handler, and both change the map.
  std::unique_ptr<PendingRequest> done = std::move(it->second);
  pending_.erase(it);
  if (done->callback)
    std::move(done->callback).Run(done->statuses);
}

bool PermissionArbiter::CheckPermissionWithDetails(PermissionType kind,
                                                   content::FrameHost* frame,
                                                   const url::Url& requesting_url,
                                                   base::Value::Dict details) {
  // The empty embedding URL means that none is known, so without a handler the frame and the
  // requesting URL decide alone.
  return CheckWithDetails(kind, frame, requesting_url, url::Url(), std::move(details));
}

bool PermissionArbiter::CheckWithDetails(PermissionType kind,
                                         content::FrameHost* frame,
                                         const url::Url& requesting_url,
                                         const url::Url& embedding_url,
                                         base::Value::Dict details) {
  // The built-in rule looks only at who asks: the kind and the details play no part in it.
  if (!check_handler_)
    return AllRequestersAreOwn(frame, requesting_url, embedding_url);
  content::PageContents* contents = nullptr;
  if (frame) {
    contents = frame->GetPageContents();
    AddFrameDetails(frame, details);
  } else {
    // Without a frame the handler gets null contents and no URL from a frame, but this key is
    // still set, so a handler can rely on finding it.
    details.Set(kPermissionIsMainFrameKey, false);
  }
  // A caller that knows the media type better (the page's media check) keeps its word.
  if (!details.Find(kPermissionMediaTypeKey)) {
    if (kind == PermissionType::kAudioCapture)
      details.Set(kPermissionMediaTypeKey, kMediaTypeAudio);
    else if (kind == PermissionType::kVideoCapture)
      details.Set(kPermissionMediaTypeKey, kMediaTypeVideo);
  }
  // Copied for the same reason as the request handler: it may be replaced while it runs.
  CheckHandler handler = check_handler_;
  return handler.Run(contents, kind, requesting_url, base::Value(std::move(details)));
}

bool PermissionArbiter::CheckDevicePermission(PermissionType kind,
                                              const url::Origin& origin,
                                              const base::Value::Dict& device) {
  // The handler's word stands in place of the store's, so it can refuse a device that was granted
  // earlier.
  if (device_check_handler_) {
    DeviceCheckHandler handler = device_check_handler_;
    return handler.Run(kind, origin, device);
  }
  return granted_devices_->Check(origin, device, kind);
}

// While a device handler is set, nothing is stored, since CheckDevicePermission would not read it.
// A device chosen during that time is therefore not in the store once the handler is removed.
void PermissionArbiter::GrantDevicePermission(PermissionType kind,
                                              const url::Origin& origin,
                                              const base::Value::Dict& device) {
  if (!device_check_handler_)
    granted_devices_->Grant(origin, device, kind);
}

void PermissionArbiter::RevokeDevicePermission(PermissionType kind,
                                               const url::Origin& origin,
                                               const base::Value::Dict& device) {
  // Done whether or not a device handler is set; otherwise an older grant would be valid again as
  // soon as the handler is removed.
  granted_devices_->Revoke(origin, device, kind);
}

// Returns the classes that stay protected. With no handler that is the whole list. A handler gets
// the names of the classes, without codes the table does not know, and its result is used as it
// stands.
std::vector<uint8_t> PermissionArbiter::CheckProtectedUsbClasses(
    const std::vector<uint8_t>& protected_classes) {
  if (!usb_class_handler_)
    return protected_classes;
  UsbClassHandler handler = usb_class_handler_;
  return handler.Run(ProtectedUsbClassesToScript(protected_classes));
}

// Without a handler the pairing is refused at once, so that the response is still run. Otherwise
// the response passes to the handler, which gets its own copy of the details and may answer after
// this call has returned.
void PermissionArbiter::AskBluetoothPairing(const base::Value::Dict& details,
                                            content::GlobalFrameId frame,
                                            PairingResponse response) {
  if (!pairing_handler_) {
    base::Value::Dict refused;
    refused.Set(kPairingConfirmedKey, false);
    std::move(response).Run(std::move(refused));
    return;
  }
  PairingHandler handler = pairing_handler_;
  handler.Run(details.Clone(), frame, std::move(response));
}

// content::PermissionControllerDelegate:

void PermissionArbiter::RequestPermissions(content::FrameHost* frame,
                                           const content::PermissionRequestDescription& description,
                                           StatusesCallback callback) {
  // Stopped here before a handler sees it, with one denial for each kind asked.
  if (frame && frame->IsNestedWithinFencedFrame()) {
    std::move(callback).Run(
        std::vector<PermissionStatus>(description.permissions.size(), PermissionStatus::kDenied));
    return;
  }
  RequestPermissionsWithDetails(frame, description, base::Value::Dict(), std::move(callback));
}

// A query without a frame. The embedding origin is passed twice: in the details for a handler to
// read, and as an argument for the built-in rule, which does not look at the details.
PermissionStatus PermissionArbiter::GetPermissionStatus(PermissionType kind,
                                                        const url::Url& requesting_origin,
                                                        const url::Url& embedding_origin) {
  base::Value::Dict details;
  details.Set(kPermissionEmbeddingOriginKey, embedding_origin.href());
  return StatusFromBool(
      CheckWithDetails(kind, nullptr, requesting_origin, embedding_origin, std::move(details)));
}

// A worker is given no embedding page, so its own origin fills both places. Without a handler the
// status is then granted exactly when that origin is the application's own.
PermissionStatus PermissionArbiter::GetPermissionStatusForWorker(
    PermissionType kind,
    content::RenderProcessHost* process,
    const url::Url& worker_origin) {
  return GetPermissionStatus(kind, worker_origin, worker_origin);
}

PermissionStatus PermissionArbiter::GetPermissionStatusForCurrentDocument(
    PermissionType kind,
    content::FrameHost* frame) {
  // Tested first because the frame is used below without a further check; a missing frame counts
  // as denied.
  if (!frame || frame->IsNestedWithinFencedFrame())
    return PermissionStatus::kDenied;
  base::Value::Dict details;
  // As URL text, the form every other status query gives its handler.
  const url::Url embedding_url(frame->GetMainFrame()->GetLastCommittedURLOrigin().Serialize());
  details.Set(kPermissionEmbeddingOriginKey, embedding_url.href());
  const url::Url requesting_url(frame->GetLastCommittedURLOrigin().Serialize());
  // The embedding page answers for its frames: the application's own page framed by a remote one
  // has no more of its say than the remote page has.
  return StatusFromBool(
      CheckWithDetails(kind, frame, requesting_url, embedding_url, std::move(details)));
}

// The frame serves only as the embedder: its origin becomes the embedding one, and the frame
// itself is not passed on. A handler therefore gets null contents and false for the main-frame
// key.
PermissionStatus PermissionArbiter::GetPermissionStatusForEmbeddedRequester(
    PermissionType kind,
    content::FrameHost* frame,
    const url::Origin& requesting_origin) {
  if (!frame || frame->IsNestedWithinFencedFrame())
    return PermissionStatus::kDenied;
  return GetPermissionStatus(kind, url::Url(requesting_origin.Serialize()),
                             url::Url(frame->GetLastCommittedURLOrigin().Serialize()));
}

// Without a frame, the two origins are turned into URL text and judged like any other status
// query.
content::PermissionResult PermissionArbiter::GetPermissionResultForOriginWithoutContext(
    PermissionType kind,
    const url::Origin& requesting_origin,
    const url::Origin& embedding_origin) {
  content::PermissionResult result;
  result.status = GetPermissionStatus(kind, url::Url(requesting_origin.Serialize()),
                                      url::Url(embedding_origin.Serialize()));
  result.source = 0;
  return result;
}

int PermissionArbiter::SubscribePermissionStatusChange(PermissionType kind,
                                                       content::RenderProcessHost* process,
                                                       content::FrameHost* frame,
                                                       const url::Url& requesting_origin,
                                                       StatusChangeCallback callback) {
  return 0;
}

}  // namespace brindlex
