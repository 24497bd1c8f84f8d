/*
 * Turns the calls of two interfaces into messages and back: proxies write a call's arguments into
 * a record, stubs read the record and call the implementation. Both find a field by its byte
 * offset, so writer, reader and layout table have to agree on the numbers. One-way calls go
 * through Send to the peer's Accept; calls with an answer go through Call or CallSync to
 * AcceptWithResponder, where a callback that owns the responder sends the reply. Synchronous calls
 * run their callback before they return, with prepared values if no answer came. A stub returns
 * false for an unknown or unreadable message, without calling the implementation.
 */
#include "engine/content/renderer_interfaces.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace content::mojom {

namespace {

using ::ipc::FieldKind;
using ::ipc::FieldLayout;
using ::ipc::MessageBuilder;
using ::ipc::RecordLayout;
using ::ipc::RecordReader;

// Message ids: the interface in the high half, the method's ordinal in the low half.
enum RendererId : uint32_t {
  // Only the first value is written out and the rest count up from it, so kPingId, the eighth
  // entry, is 0x52450007. An entry put in the middle renumbers those after it, which both ends of
  // the channel have to pick up together; one added at the end leaves the others as they are.
  kCreateFrameId = 0x52450000,
  kDeleteFrameId,
  kCommitNavigationId,
  kDispatchBeforeUnloadId,
  kDispatchUnloadId,
  kExecuteScriptId,
  kSetPageHiddenId,
  kPingId,
  kGetFrameAssociatedInterfaceId,
  kUpdateVisualPropertiesId,
  kUpdateMediaValuesId,
  kPointerLockResponseId,
  kPointerLockLostId,
  kKeyboardLockResponseId,
  kDispatchKeyboardEventId,
  kDispatchWheelEventId,
  kFindId,
  kStopFindingId,
  kDeliverWindowMessageId,
  kDispatchMouseEventId,
  kNotifyUserActivationId,
  kNavigationEndedWithoutCommitId,
  kFetchResponseStartedId,
  kFetchBodyChunkId,
  kFetchFinishedId,
  kWebSocketEventId,
  kExecuteEditCommandId,
  kInsertStyleSheetId,
  kRemoveInsertedStyleSheetId,
};

enum RendererHostId : uint32_t {
  // The base differs from the renderer's in its high half, so no value is in both enums and a
  // message that reaches the wrong stub ends in its default branch. Counting up works as above:
  // kBeginNavigationId, the thirteenth entry, is 0x5248000C.
  kRendererReadyId = 0x52480000,
  kFrameCreatedId,
  kDidCommitNavigationId,
  kDocumentParsedId,
  kDidFinishLoadId,
  kDidFailLoadId,
  kUpdateTitleId,
  kUpdateFaviconURLsId,
  kAddConsoleMessageId,
  kUpdateUnloadHandlersId,
  kCreateChildFrameId,
  kFrameDetachedId,
  kBeginNavigationId,
  kDidNavigateSameDocumentId,
  kGoToOffsetId,
  kRunScriptDialogId,
  kFetchResourceId,
  kRequestCloseId,
  kGetHostAssociatedInterfaceId,
  kEnterFullscreenId,
  kExitFullscreenId,
  kRequestPointerLockId,
  kUnlockPointerId,
  kRequestKeyboardLockId,
  kCancelKeyboardLockId,
  kCreateNewWindowId,
  kRequestActivateId,
  kRequestMediaAccessId,
  kRunFileChooserId,
  kFindReplyId,
  kGetHistoryLengthId,
  kPostWindowMessageId,
  kGetOpenerId,
  kIsWindowClosedId,
  kCloseWindowId,
  kOpenURLId,
  kNavigateWindowId,
  kGetRelatedWindowId,
  kGetBrowserInterfaceId,
  kDidChangeBackgroundColorId,
  kFocusWindowId,
  kSetCaptureHandleConfigId,
  kGetProcessAssociatedInterfaceId,
  kBindHostReceiverId,
  kQueryPermissionStatusId,
  kRegisterBlobURLId,
  kRevokeBlobURLId,
  kStorageCallId,
  kStartFetchId,
  kCancelFetchId,
  kFetchSyncId,
  kWebSocketConnectId,
  kWebSocketSendId,
};

// The routing id of a message of the process as a whole, which names no frame.
constexpr int32_t kNoFrame = -1;

// Record layouts, named by what they hold. Offsets are from the record's start (its 8-byte
// header comes first).
constexpr RecordLayout kEmpty{.size = 8};
// One 32-bit integer at 8 ends at 12, and the size is rounded up to a multiple of 8, as with the
// other records. As an answer the same record carries a single integer of another meaning: a
// window's id, a history length or a permission status.
constexpr RecordLayout kRoutingId{.size = 16};
// Integers at 8 and 12. The second also carries booleans as 0 or 1 and small sets of bits, so what
// it means depends on the message id and not on the record.
constexpr RecordLayout kTwoInts{.size = 16};
// Used for answers. The boolean is at 8, where a request has its routing id: an answer goes back
// through the responder of its request and needs no address.
constexpr RecordLayout kBool{.size = 16};
// Integers at 8, 12 and 16; the last ends at 20 and the size is padded to 24.
constexpr RecordLayout kThreeInts{.size = 24};
// Only fields of a kind beyond plain numbers and booleans are listed in these arrays; the plain
// ones show in the record's size alone. Here the routing id is at 8, the parent's at 12, the tree
// node's id at 16 and the hidden flag at 20, so the name starts at 24.
constexpr FieldLayout kCreateFrameFields[] = {{.offset = 24, .kind = FieldKind::kText}};
constexpr RecordLayout kCreateFrame{.size = 32, .fields = kCreateFrameFields};
// The gaps between the listed fields hold plain values. The routing id is at 8, the HTTP status at
// 12, the 64-bit navigation id at 16, the network error at 24 and five booleans at 28. Behind the
// user agent at 72 come the background colour at 80, four unused bytes, and the 16 bytes of media
// values from 88 to 104.
constexpr FieldLayout kCommitFields[] = {
    {.offset = 32, .kind = FieldKind::kText},  {.offset = 40, .kind = FieldKind::kText},
    {.offset = 48, .kind = FieldKind::kText},  {.offset = 56, .kind = FieldKind::kText},
    {.offset = 64, .kind = FieldKind::kBytes}, {.offset = 72, .kind = FieldKind::kText},
    {.offset = 104, .kind = FieldKind::kText}, {.offset = 112, .kind = FieldKind::kText},
};
// The last text starts at 112 and takes 8 bytes, which gives 120. A field added at the end would
// start there, and the size, the proxy and the stub would have to change with it.
constexpr RecordLayout kCommit{.size = 120, .fields = kCommitFields};
// The routing id and the media values (at 12).
constexpr RecordLayout kMediaValuesRecord{.size = 32};
// Two integers at 8 and 12, then the text at 16. Messages that have no use for the second integer,
// such as DidFinishLoad, write 0 there, so that one record and one builder serve them too.
constexpr FieldLayout kIdsAndTextFields[] = {{.offset = 16, .kind = FieldKind::kText}};
constexpr RecordLayout kIdsAndText{.size = 24, .fields = kIdsAndTextFields};
// BeginNavigation's second integer: how the page asked.
constexpr int32_t kBeginNavigationReplace = 1 << 0;
// The bits are combined in one integer: a replacing navigation with a user gesture travels as 3, a
// plain one as 0. NavigateWindow uses these two bits as well, at another offset of its own record.
constexpr int32_t kBeginNavigationUserGesture = 1 << 1;
// BeginChildNavigation's: the frame's parent asked.
constexpr int32_t kBeginNavigationByParent = 1 << 2;
// The boolean is at 8 and the text at 16. ExecuteScript answers with success and JSON;
// InsertStyleSheet reuses the record and sends the new sheet's key as the text.
constexpr FieldLayout kScriptResultFields[] = {{.offset = 16, .kind = FieldKind::kText}};
constexpr RecordLayout kScriptResult{.size = 24, .fields = kScriptResultFields};
// The navigation id is 64 bits wide and sits at 16, on a multiple of 8. Bytes 12 to 16 therefore
// stay unused, and the URL follows at 24.
constexpr FieldLayout kDidCommitFields[] = {{.offset = 24, .kind = FieldKind::kText}};
constexpr RecordLayout kDidCommit{.size = 32, .fields = kDidCommitFields};
// What the first 8 bytes behind the header mean depends on the message. UpdateTitle has a routing
// id at 8, ExecuteEditCommand's answer a boolean at 8, and StorageCall's answer a status at 8 and
// a number at 12. The UTF-16 text is at 16 in all three.
constexpr FieldLayout kIdAndText16Fields[] = {{.offset = 16, .kind = FieldKind::kText16}};
constexpr RecordLayout kIdAndText16{.size = 24, .fields = kIdAndText16Fields};
// A list takes one 8-byte field in the record, however many elements it has, so the record stays
// at 24 bytes for no URL as for twenty.
constexpr FieldLayout kIdAndTextListFields[] = {
    {.offset = 16, .kind = FieldKind::kList, .element = FieldKind::kText}};
constexpr RecordLayout kIdAndTextList{.size = 24, .fields = kIdAndTextListFields};
// The level is at 12 and the line number at 16, which leaves 20 to 24 unused before the message
// text. The source comes second, at 32.
constexpr FieldLayout kConsoleFields[] = {{.offset = 24, .kind = FieldKind::kText16},
                                          {.offset = 32, .kind = FieldKind::kText16}};
constexpr RecordLayout kConsole{.size = 40, .fields = kConsoleFields};
// The dialog's kind sits at 12 beside the routing id. Both texts are UTF-16: the message at 16 and
// the default prompt at 24.
constexpr FieldLayout kDialogFields[] = {{.offset = 16, .kind = FieldKind::kText16},
                                         {.offset = 24, .kind = FieldKind::kText16}};
constexpr RecordLayout kDialog{.size = 32, .fields = kDialogFields};
constexpr FieldLayout kDialogAnswerFields[] = {{.offset = 16, .kind = FieldKind::kText16}};
constexpr RecordLayout kDialogAnswer{.size = 24, .fields = kDialogAnswerFields};
// The routing id stands alone at 8, with 12 to 16 unused. URL and type are texts, the blob's
// content is a field of bytes, and they have to be read with the matching kind of call.
constexpr FieldLayout kBlobURLFields[] = {{.offset = 16, .kind = FieldKind::kText},
                                          {.offset = 24, .kind = FieldKind::kText},
                                          {.offset = 32, .kind = FieldKind::kBytes}};
constexpr RecordLayout kBlobURL{.size = 40, .fields = kBlobURLFields};
// Four integers fill 8 to 24 without a gap: routing id, storage kind, operation and index. Key and
// value follow and are sent for each operation, whether or not it uses them.
constexpr FieldLayout kStorageRequestFields[] = {{.offset = 24, .kind = FieldKind::kText16},
                                                 {.offset = 32, .kind = FieldKind::kText16}};
constexpr RecordLayout kStorageRequest{.size = 40, .fields = kStorageRequestFields};
// An answer, so the slot at 8 is free for the network error; the HTTP status is at 12. The MIME
// type and the body are part of the record for a failed fetch too.
constexpr FieldLayout kFetchedFields[] = {{.offset = 16, .kind = FieldKind::kText},
                                          {.offset = 24, .kind = FieldKind::kBytes}};
constexpr RecordLayout kFetched{.size = 32, .fields = kFetchedFields};
// The routing id is at 8 and is kNoFrame for a request that concerns the whole process. Name and
// endpoint travel in one message, so the receiver learns what the endpoint is for in the moment it
// gets it.
constexpr FieldLayout kAssociatedInterfaceFields[] = {
    {.offset = 16, .kind = FieldKind::kText},
    {.offset = 24, .kind = FieldKind::kAssociatedEndpoint}};
constexpr RecordLayout kAssociatedInterface{.size = 32, .fields = kAssociatedInterfaceFields};
// Has the offsets of kAssociatedInterface, but the field at 24 carries a message pipe's handle
// instead of an associated endpoint. The kinds differ, so each record needs its own reader
// although the numbers look alike.
constexpr FieldLayout kBrowserInterfaceFields[] = {{.offset = 16, .kind = FieldKind::kText},
                                                   {.offset = 24, .kind = FieldKind::kHandle}};
constexpr RecordLayout kBrowserInterface{.size = 32, .fields = kBrowserInterfaceFields};
// Type, modifiers and key code follow the routing id at 12, 16 and 20, which puts the text at 24.
constexpr FieldLayout kKeyboardEventFields[] = {{.offset = 24, .kind = FieldKind::kText16}};
constexpr RecordLayout kKeyboardEvent{.size = 32, .fields = kKeyboardEventFields};
// Two integers at 8 and 12 and two floats at 16 and 20 fill the 24 bytes exactly.
constexpr RecordLayout kWheelEvent{.size = 24};
// Seven 4-byte values from 8 to 36, then four bytes of padding. An eighth value would fit at 36
// without a change of the size.
constexpr RecordLayout kMouseEvent{.size = 40};
// The request id is at 12 and the options are packed as bits into the integer at 16; 20 to 24 is
// unused.
constexpr FieldLayout kFindFields[] = {{.offset = 24, .kind = FieldKind::kText16}};
constexpr RecordLayout kFind{.size = 32, .fields = kFindFields};
// Routing id, command, start and end adjustments, then the text.
constexpr FieldLayout kEditCommandFields[] = {{.offset = 24, .kind = FieldKind::kText16}};
constexpr RecordLayout kEditCommand{.size = 32, .fields = kEditCommandFields};
// The 64-bit display id starts at 16, on a multiple of 8. The navigation bar's boolean uses the
// slot at 12 that would otherwise be padding.
constexpr RecordLayout kFullscreen{.size = 24};
// The disposition is at 12 and the user gesture at 16. The three texts then follow in steps of 8:
// URL, frame name and features. As they are all of the same kind, a mix-up of their offsets would
// not be refused but would swap the values.
constexpr FieldLayout kNewWindowFields[] = {{.offset = 24, .kind = FieldKind::kText},
                                            {.offset = 32, .kind = FieldKind::kText},
                                            {.offset = 40, .kind = FieldKind::kText}};
constexpr RecordLayout kNewWindow{.size = 48, .fields = kNewWindowFields};
// The audio and video types are integers at 12 and 16, the user gesture a boolean at 20, so there
// is no field to list.
constexpr RecordLayout kMediaAccess{.size = 24};
// The result code is at 8. The devices at 16 and the capture handles at 24 are lists of their own
// with lengths of their own.
constexpr FieldLayout kMediaAnswerFields[] = {
    {.offset = 16, .kind = FieldKind::kList, .element = FieldKind::kText},
    {.offset = 24, .kind = FieldKind::kList, .element = FieldKind::kText}};
constexpr RecordLayout kMediaAnswer{.size = 32, .fields = kMediaAnswerFields};
// The boolean for exposing the origin is at 12. The handle is UTF-16 while the permitted origins
// are 8-bit texts.
constexpr FieldLayout kCaptureHandleConfigFields[] = {
    {.offset = 16, .kind = FieldKind::kText16},
    {.offset = 24, .kind = FieldKind::kList, .element = FieldKind::kText}};
constexpr RecordLayout kCaptureHandleConfig{.size = 32, .fields = kCaptureHandleConfigFields};
// The chooser's mode is at 12. Title and accept types are UTF-16 but the default file name is an
// 8-bit text, so the reader has to switch between ReadText16 and ReadText.
constexpr FieldLayout kFileChooserFields[] = {
    {.offset = 16, .kind = FieldKind::kText16},
    {.offset = 24, .kind = FieldKind::kText},
    {.offset = 32, .kind = FieldKind::kList, .element = FieldKind::kText16}};
constexpr RecordLayout kFileChooser{.size = 40, .fields = kFileChooserFields};
// The boolean at 8 says whether files were selected, apart from the list, so the two are sent as
// separate facts.
constexpr FieldLayout kFileAnswerFields[] = {
    {.offset = 16, .kind = FieldKind::kList, .element = FieldKind::kText}};
constexpr RecordLayout kFileAnswer{.size = 24, .fields = kFileAnswerFields};
// Eight integers fill 8 to 40 and the boolean for the final update follows at 40. That ends at 41,
// which rounds up to 48.
constexpr RecordLayout kFindReply{.size = 48};
// The routing id is at 8 and a window's node id at 12. The ports are a list of records rather than
// of texts, so the layout of a single port descriptor has to be named beside the element kind.
constexpr FieldLayout kWindowMessageFields[] = {{.offset = 16, .kind = FieldKind::kText},
                                                {.offset = 24, .kind = FieldKind::kBytes},
                                                {.offset = 32,
                                                 .kind = FieldKind::kList,
                                                 .record = &::ipc::kMessagePortDescriptorLayout,
                                                 .element = FieldKind::kRecord}};
constexpr RecordLayout kWindowMessage{.size = 40, .fields = kWindowMessageFields};
// A disposition is at 12 and the user gesture, a boolean, at 16. The URL's offset is shared with
// NavigateWindow, which has different values in front of it.
constexpr FieldLayout kOpenURLFields[] = {{.offset = 24, .kind = FieldKind::kText}};
constexpr RecordLayout kOpenURL{.size = 32, .fields = kOpenURLFields};
// Routing id, node id, BeginNavigation's flags, then the URL where OpenURL has its own.
constexpr RecordLayout kNavigateWindow{.size = 32, .fields = kOpenURLFields};

// A fetch's request: routing id, fetch id, mode, credentials and redirect modes at 8 to 24,
// then the method, the URL, the headers (names and values in turn) and the body.
constexpr FieldLayout kFetchRequestFields[] = {
    {.offset = 32, .kind = FieldKind::kText},
    {.offset = 40, .kind = FieldKind::kText},
    {.offset = 48, .kind = FieldKind::kList, .element = FieldKind::kText},
    {.offset = 56, .kind = FieldKind::kBytes}};
// The body is the last field, at 56, and ends at 64. The headers take one field at 48, whatever
// their number, because they are a single list.
constexpr RecordLayout kFetchRequest{.size = 64, .fields = kFetchRequestFields};
// A fetch's response head: routing id, fetch id, status, type and whether it was redirected at
// 8 to 24, then the status text, the URL and the headers.
constexpr FieldLayout kFetchHeadFields[] = {
    {.offset = 32, .kind = FieldKind::kText},
    {.offset = 40, .kind = FieldKind::kText},
    {.offset = 48, .kind = FieldKind::kList, .element = FieldKind::kText}};
constexpr RecordLayout kFetchHead{.size = 56, .fields = kFetchHeadFields};
// A synchronous fetch's answer: the head's record with the network error where the routing id
// is, and the body.
constexpr FieldLayout kFetchResultFields[] = {
    {.offset = 32, .kind = FieldKind::kText},
    {.offset = 40, .kind = FieldKind::kText},
    {.offset = 48, .kind = FieldKind::kList, .element = FieldKind::kText},
    {.offset = 56, .kind = FieldKind::kBytes}};
// Up to offset 56 this equals kFetchHead, which is what lets WriteFetchHead and ReadFetchHead
// serve both records. A change to the head has to be made in both arrays, and the body moves with
// it.
constexpr RecordLayout kFetchResult{.size = 64, .fields = kFetchResultFields};
// A web socket's opening: routing id, socket id, the URL and the protocols.
constexpr FieldLayout kWebSocketConnectFields[] = {
    {.offset = 16, .kind = FieldKind::kText},
    {.offset = 24, .kind = FieldKind::kList, .element = FieldKind::kText}};
constexpr RecordLayout kWebSocketConnect{.size = 32, .fields = kWebSocketConnectFields};
// A web socket's event: routing id, socket id, kind, code, then the data.
constexpr FieldLayout kWebSocketEventFields[] = {{.offset = 24, .kind = FieldKind::kBytes}};
// Used in both directions: for the events a renderer receives and for what it sends on a socket.
// The four integers end at 24, where the data begins.
constexpr RecordLayout kWebSocketEventRecord{.size = 32, .fields = kWebSocketEventFields};
// The fetch id is at 12, next to the routing id, and the piece of the body at 16.
constexpr FieldLayout kFetchChunkFields[] = {{.offset = 16, .kind = FieldKind::kBytes}};
constexpr RecordLayout kFetchChunk{.size = 24, .fields = kFetchChunkFields};

// Ties each id to the record of its arguments and, where there is one, to the record of its
// answer. The entries are not in the enum's order; NotifyUserActivation, for one, stands further
// up. An entry with a response belongs in AcceptWithResponder and its proxy method has to expect
// an answer, while one without belongs in Accept, so adding a method means touching the enum, this
// table, the proxy and one of the two stub switches.
constexpr ::ipc::MethodInfo kRendererMethods[] = {
    {.name = "CreateFrame", .id = kCreateFrameId, .params = &kCreateFrame},
    {.name = "DeleteFrame", .id = kDeleteFrameId, .params = &kRoutingId},
    {.name = "CommitNavigation", .id = kCommitNavigationId, .params = &kCommit},
    {.name = "DispatchBeforeUnload",
     .id = kDispatchBeforeUnloadId,
     .params = &kRoutingId,
     .response = &kBool},
    {.name = "DispatchUnload", .id = kDispatchUnloadId, .params = &kRoutingId, .response = &kEmpty},
    {.name = "ExecuteScript",
     .id = kExecuteScriptId,
     .params = &kIdsAndText,
     .response = &kScriptResult},
    {.name = "SetPageHidden", .id = kSetPageHiddenId, .params = &kTwoInts},
    {.name = "Ping", .id = kPingId, .params = &kEmpty, .response = &kEmpty},
    {.name = "GetAssociatedInterface",
     .id = kGetFrameAssociatedInterfaceId,
     .params = &kAssociatedInterface},
    {.name = "UpdateVisualProperties", .id = kUpdateVisualPropertiesId, .params = &kTwoInts},
    {.name = "UpdateMediaValues", .id = kUpdateMediaValuesId, .params = &kMediaValuesRecord},
    {.name = "PointerLockResponse", .id = kPointerLockResponseId, .params = &kTwoInts},
    {.name = "PointerLockLost", .id = kPointerLockLostId, .params = &kRoutingId},
    {.name = "NotifyUserActivation", .id = kNotifyUserActivationId, .params = &kRoutingId},
    {.name = "NavigationEndedWithoutCommit",
     .id = kNavigationEndedWithoutCommitId,
     .params = &kRoutingId},
    {.name = "KeyboardLockResponse", .id = kKeyboardLockResponseId, .params = &kTwoInts},
    {.name = "DispatchKeyboardEvent",
     .id = kDispatchKeyboardEventId,
     .params = &kKeyboardEvent,
     .response = &kBool},
    {.name = "DispatchWheelEvent",
     .id = kDispatchWheelEventId,
     .params = &kWheelEvent,
     .response = &kBool},
    {.name = "Find", .id = kFindId, .params = &kFind},
    {.name = "StopFinding", .id = kStopFindingId, .params = &kTwoInts},
    {.name = "ExecuteEditCommand",
     .id = kExecuteEditCommandId,
     .params = &kEditCommand,
     .response = &kIdAndText16},
    {.name = "InsertStyleSheet",
     .id = kInsertStyleSheetId,
     .params = &kIdsAndText,
     .response = &kScriptResult},
    {.name = "RemoveInsertedStyleSheet", .id = kRemoveInsertedStyleSheetId, .params = &kIdsAndText},
    {.name = "DeliverWindowMessage", .id = kDeliverWindowMessageId, .params = &kWindowMessage},
    {.name = "DispatchMouseEvent",
     .id = kDispatchMouseEventId,
     .params = &kMouseEvent,
     .response = &kBool},
    {.name = "FetchResponseStarted", .id = kFetchResponseStartedId, .params = &kFetchHead},
    {.name = "FetchBodyChunk", .id = kFetchBodyChunkId, .params = &kFetchChunk},
    {.name = "FetchFinished", .id = kFetchFinishedId, .params = &kThreeInts},
    {.name = "WebSocketEventReceived", .id = kWebSocketEventId, .params = &kWebSocketEventRecord},
};
constexpr ::ipc::InterfaceInfo kRendererInfo{.name = Renderer::Name_, .methods = kRendererMethods};

// Fourteen entries have a response. Eleven of them are marked sync and are sent by proxy methods
// that wait for the answer; EnterFullscreen, RequestMediaAccess and RunFileChooser are not, and
// their callers go on meanwhile. BeginChildNavigation has no entry, since it travels as
// BeginNavigation with a flag of its own.
constexpr ::ipc::MethodInfo kRendererHostMethods[] = {
    {.name = "RendererReady", .id = kRendererReadyId, .params = &kEmpty},
    {.name = "FrameCreated", .id = kFrameCreatedId, .params = &kRoutingId},
    {.name = "DidCommitNavigation", .id = kDidCommitNavigationId, .params = &kDidCommit},
    {.name = "DocumentParsed", .id = kDocumentParsedId, .params = &kRoutingId},
    {.name = "DidFinishLoad", .id = kDidFinishLoadId, .params = &kIdsAndText},
    {.name = "DidFailLoad", .id = kDidFailLoadId, .params = &kIdsAndText},
    {.name = "UpdateTitle", .id = kUpdateTitleId, .params = &kIdAndText16},
    {.name = "UpdateFaviconURLs", .id = kUpdateFaviconURLsId, .params = &kIdAndTextList},
    {.name = "AddConsoleMessage", .id = kAddConsoleMessageId, .params = &kConsole},
    {.name = "UpdateUnloadHandlers", .id = kUpdateUnloadHandlersId, .params = &kTwoInts},
    {.name = "CreateChildFrame",
     .id = kCreateChildFrameId,
     .params = &kIdsAndText,
     .response = &kIdsAndText,
     .sync = true},
    {.name = "FrameDetached", .id = kFrameDetachedId, .params = &kRoutingId},
    {.name = "BeginNavigation", .id = kBeginNavigationId, .params = &kIdsAndText},
    {.name = "DidNavigateSameDocument", .id = kDidNavigateSameDocumentId, .params = &kIdsAndText},
    {.name = "GoToOffset", .id = kGoToOffsetId, .params = &kTwoInts},
    {.name = "RunScriptDialog",
     .id = kRunScriptDialogId,
     .params = &kDialog,
     .response = &kDialogAnswer,
     .sync = true},
    {.name = "FetchResource",
     .id = kFetchResourceId,
     .params = &kIdsAndText,
     .response = &kFetched,
     .sync = true},
    {.name = "RequestClose", .id = kRequestCloseId, .params = &kRoutingId},
    {.name = "GetAssociatedInterface",
     .id = kGetHostAssociatedInterfaceId,
     .params = &kAssociatedInterface},
    {.name = "EnterFullscreen",
     .id = kEnterFullscreenId,
     .params = &kFullscreen,
     .response = &kBool},
    {.name = "ExitFullscreen", .id = kExitFullscreenId, .params = &kRoutingId},
    {.name = "RequestPointerLock", .id = kRequestPointerLockId, .params = &kTwoInts},
    {.name = "UnlockPointer", .id = kUnlockPointerId, .params = &kRoutingId},
    {.name = "RequestKeyboardLock", .id = kRequestKeyboardLockId, .params = &kTwoInts},
    {.name = "CancelKeyboardLock", .id = kCancelKeyboardLockId, .params = &kRoutingId},
    {.name = "CreateNewWindow",
     .id = kCreateNewWindowId,
     .params = &kNewWindow,
     .response = &kRoutingId,
     .sync = true},
    {.name = "RequestActivate", .id = kRequestActivateId, .params = &kRoutingId},
    {.name = "RequestMediaAccess",
     .id = kRequestMediaAccessId,
     .params = &kMediaAccess,
     .response = &kMediaAnswer},
    {.name = "RunFileChooser",
     .id = kRunFileChooserId,
     .params = &kFileChooser,
     .response = &kFileAnswer},
    {.name = "FindReply", .id = kFindReplyId, .params = &kFindReply},
    {.name = "GetHistoryLength",
     .id = kGetHistoryLengthId,
     .params = &kRoutingId,
     .response = &kRoutingId,
     .sync = true},
    {.name = "PostWindowMessage", .id = kPostWindowMessageId, .params = &kWindowMessage},
    {.name = "GetOpener",
     .id = kGetOpenerId,
     .params = &kRoutingId,
     .response = &kRoutingId,
     .sync = true},
    {.name = "IsWindowClosed",
     .id = kIsWindowClosedId,
     .params = &kTwoInts,
     .response = &kBool,
     .sync = true},
    {.name = "CloseWindow", .id = kCloseWindowId, .params = &kTwoInts},
    {.name = "OpenURL", .id = kOpenURLId, .params = &kOpenURL},
    {.name = "NavigateWindow", .id = kNavigateWindowId, .params = &kNavigateWindow},
    {.name = "GetRelatedWindow",
     .id = kGetRelatedWindowId,
     .params = &kThreeInts,
     .response = &kRoutingId,
     .sync = true},
    {.name = "GetBrowserInterface", .id = kGetBrowserInterfaceId, .params = &kBrowserInterface},
    {.name = "DidChangeBackgroundColor", .id = kDidChangeBackgroundColorId, .params = &kTwoInts},
    {.name = "FocusWindow", .id = kFocusWindowId, .params = &kThreeInts},
    {.name = "SetCaptureHandleConfig",
     .id = kSetCaptureHandleConfigId,
     .params = &kCaptureHandleConfig},
    {.name = "GetProcessAssociatedInterface",
     .id = kGetProcessAssociatedInterfaceId,
     .params = &kAssociatedInterface},
    {.name = "BindHostReceiver", .id = kBindHostReceiverId, .params = &kBrowserInterface},
    {.name = "QueryPermissionStatus",
     .id = kQueryPermissionStatusId,
     .params = &kTwoInts,
     .response = &kRoutingId,
     .sync = true},
    {.name = "RegisterBlobURL", .id = kRegisterBlobURLId, .params = &kBlobURL},
    {.name = "RevokeBlobURL", .id = kRevokeBlobURLId, .params = &kIdsAndText},
    {.name = "StorageCall",
     .id = kStorageCallId,
     .params = &kStorageRequest,
     .response = &kIdAndText16,
     .sync = true},
    {.name = "StartFetch", .id = kStartFetchId, .params = &kFetchRequest},
    {.name = "CancelFetch", .id = kCancelFetchId, .params = &kTwoInts},
    {.name = "WebSocketConnect", .id = kWebSocketConnectId, .params = &kWebSocketConnect},
    {.name = "WebSocketSend", .id = kWebSocketSendId, .params = &kWebSocketEventRecord},
    {.name = "FetchSync",
     .id = kFetchSyncId,
     .params = &kFetchRequest,
     .response = &kFetchResult,
     .sync = true},
};
constexpr ::ipc::InterfaceInfo kRendererHostInfo{.name = RendererHost::Name_,
                                                 .methods = kRendererHostMethods};

// For one-way calls. Nothing is returned, so the proxy method's caller does not learn from it
// whether the message was sent.
void Send(::ipc::InterfaceEndpointClient* client, MessageBuilder builder) {
  ::ipc::Message message = std::move(builder).Finish();
  client->SendMessage(&message);
}

// The builder must already carry kMessageExpectsResponse; it is not added here. `read` decodes the
// answer later, after this function has returned, and so must own what it needs. It returns false
// for an answer it cannot read, and the readers passed here do not run the caller's callback then.
void Call(::ipc::InterfaceEndpointClient* client,
          MessageBuilder builder,
          base::OnceCallback<bool(::ipc::Message*)> read) {
  ::ipc::Message message = std::move(builder).Finish();
  client->SendMessageWithResponder(&message, ::ipc::MakeResponseForwarder(std::move(read)));
}

// Returns when the answer has been handled or the call has failed, which is why `read` may hold
// plain pointers to the caller's locals. The callers fill those locals beforehand with what is to
// be reported if nothing comes back, and then have no need of the returned boolean.
bool CallSync(::ipc::InterfaceEndpointClient* client,
              MessageBuilder builder,
              base::OnceCallback<bool(::ipc::Message*)> read) {
  ::ipc::Message message = std::move(builder).Finish();
  return client->SendMessageSync(&message, ::ipc::MakeResponseForwarder(std::move(read)));
}

// The flags are the caller's choice, because the record serves both notices, sent with 0, and
// requests such as GetOpener, which need the flags for an answer.
MessageBuilder RoutingIdMessage(uint32_t id, uint32_t flags, int32_t routing_id) {
  MessageBuilder builder(id, flags, kRoutingId.size);
  builder.payload().SetInt32(8, routing_id);
  return builder;
}

// The flags are fixed at 0, so this builds one-way messages only. IsWindowClosed and
// QueryPermissionStatus use the same record for calls with an answer and build it themselves.
MessageBuilder TwoIntsMessage(uint32_t id, int32_t routing_id, int32_t value) {
  MessageBuilder builder(id, 0, kTwoInts.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, value);
  return builder;
}

// Serves three messages, one from the browser's side and two from the renderer's; the id tells
// them apart and the record is the same.
MessageBuilder AssociatedInterfaceMessage(uint32_t id,
                                          int32_t routing_id,
                                          std::string_view name,
                                          ::ipc::EndpointHandle handle) {
  MessageBuilder builder(id, 0, kAssociatedInterface.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetText(16, name);
  // The endpoint is moved into the message, and the caller has none left afterwards. The 0 is the
  // version that TakeAssociatedEndpoint hands out on the other side.
  builder.payload().SetAssociatedEndpoint(24, std::move(handle), 0);
  return builder;
}

MessageBuilder BrowserInterfaceMessage(uint32_t id,
                                       int32_t routing_id,
                                       std::string_view name,
                                       ::ipc::MessagePipeHandle pipe) {
  MessageBuilder builder(id, 0, kBrowserInterface.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetText(16, name);
  // Takes the handle out of `pipe`, so that from here on the message owns it and not the
  // parameter, whose destruction at the end of this function would otherwise concern the same
  // handle.
  record.SetHandle(24, pipe.TakePlatformHandle());
  return builder;
}

bool ReadBrowserInterface(const RecordReader& params,
                          std::string* name,
                          ::ipc::MessagePipeHandle* pipe) {
  // The name comes first: if it cannot be read, the handle is not taken out of the message at all.
  if (!params.ReadText(16, name))
    return false;
  *pipe = ::ipc::MessagePipeHandle(params.TakeHandle(24));
  // A message whose pipe is missing or unusable counts as unreadable. GetBrowserInterface and
  // BindHostReceiver are therefore called with a valid pipe only.
  return pipe->is_valid();
}

bool ReadAssociatedInterface(const RecordReader& params,
                             std::string* name,
                             ::ipc::EndpointHandle* handle) {
  // Needed as an out parameter only. The version is dropped, as the sender always writes 0.
  uint32_t version = 0;
  return params.ReadText(16, name) && params.TakeAssociatedEndpoint(24, handle, &version);
}

// Adapts a callback that takes a boolean to the kind of reader that Call wants. It returns true in
// each case, because a kBool answer has no field whose reading can report a failure.
base::OnceCallback<bool(::ipc::Message*)> ReadBool(base::OnceCallback<void(bool)> callback) {
  return base::BindOnce(
      [](base::OnceCallback<void(bool)> callback, ::ipc::Message* answer) {
        std::move(callback).Run(RecordReader::ForPayload(answer).GetBool(8));
        return true;
      },
      std::move(callback));
}

// The sending side of ReadBool. The returned callback owns the responder, so the implementation
// may keep it and answer long after AcceptWithResponder has returned; being a once callback, it
// can answer a single time.
base::OnceCallback<void(bool)> AnswerBool(::ipc::Responder responder) {
  return base::BindOnce(
      [](::ipc::Responder responder, bool value) {
        MessageBuilder builder = responder.MakeResponseBuilder(kBool.size);
        builder.payload().SetBool(8, value);
        responder.Send(std::move(builder));
      },
      std::move(responder));
}

// Uses the record of a routing id for a plain integer. The offset has to stay the one that
// CallSyncForInt reads, as the opener, the related window and the new window's id all go this way.
base::OnceCallback<void(int32_t)> AnswerInt(::ipc::Responder responder) {
  return base::BindOnce(
      [](::ipc::Responder responder, int32_t value) {
        MessageBuilder builder = responder.MakeResponseBuilder(kRoutingId.size);
        builder.payload().SetInt32(8, value);
        responder.Send(std::move(builder));
      },
      std::move(responder));
}

// Sends a synchronous call whose answer is one integer; `fallback` when the channel broke.
int32_t CallSyncForInt(::ipc::InterfaceEndpointClient* client,
                       MessageBuilder builder,
                       int32_t fallback) {
  // The reader overwrites this when an answer arrives; otherwise the fallback is what is returned.
  // GetOpener, which passes -1, thus reports -1 on a broken channel.
  int32_t value = fallback;
  CallSync(client, std::move(builder),
           base::BindOnce(
               [](int32_t* value, ::ipc::Message* answer) {
                 *value = RecordReader::ForPayload(answer).GetInt32(8);
                 return true;
               },
               &value));
  return value;
}

// The ports' pipes move into the message.
MessageBuilder WindowMessageBuilder(uint32_t id, int32_t routing_id, WindowMessage message) {
  // Shared by PostWindowMessage and DeliverWindowMessage, which carry the same content in opposite
  // directions. `message` is taken by value because its ports are used up here.
  MessageBuilder builder(id, 0, kWindowMessage.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, message.node_id);
  record.SetText(16, message.origin);
  // The data is a string used as a container of bytes. Its size goes along with the pointer, so a
  // zero byte in the middle does not end it.
  record.SetBytes(24,
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(message.data.data()),
                                           message.data.size()));
  ::ipc::ListWriter ports = record.SetList(32, message.ports.size());
  // Port i goes into element i, and the reader uses the same index, which keeps the ports in their
  // order.
  for (size_t i = 0; i < message.ports.size(); ++i)
    message.ports[i].WriteToListElement(ports, i);
  return builder;
}

// Takes the ports' pipes out of the message.
bool ReadWindowMessage(const RecordReader& params, WindowMessage* message) {
  // The routing id at 8 is not read here. It is no part of WindowMessage, and the stubs pass it to
  // the implementation as an argument of its own.
  message->node_id = params.GetInt32(12);
  std::span<const uint8_t> data;
  ::ipc::ListReader ports;
  // The three fields that can fail are read before data and ports are filled in. On false
  // `message` may be partly filled, with its node id set for example, and both stubs drop it then.
  if (!params.ReadText(16, &message->origin) || !params.ReadBytesView(24, &data) ||
      !params.ReadList(32, &ports)) {
    return false;
  }
  message->data.assign(reinterpret_cast<const char*>(data.data()), data.size());
  message->ports.resize(ports.size());
  for (size_t i = 0; i < ports.size(); ++i) {
    // One descriptor that cannot be read refuses the whole message. Pipes taken before it already
    // belong to the entries of message->ports and go away with them.
    if (!::ipc::MessagePortDescriptor::ReadFromListElement(ports, i, &message->ports[i]))
      return false;
  }
  return true;
}

// Succeeds with an empty vector for an empty list. If one element cannot be read it stops there
// and returns false, leaving the texts before it filled in, so callers must not use the vector
// after a failure.
bool ReadTextList(const RecordReader& record, uint32_t field, std::vector<std::string>* texts) {
  ::ipc::ListReader list;
  if (!record.ReadList(field, &list))
    return false;
  // Sets the final size before the loop so that each text can be read straight into its place;
  // entries from an earlier use are cut off or overwritten.
  texts->resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list.ReadText(i, &(*texts)[i]))
      return false;
  }
  return true;
}

// An empty vector still writes the field, as a list of size 0, so the record has the same fields
// for no text as for many.
void WriteTextList(::ipc::RecordWriter record,
                   uint32_t field,
                   const std::vector<std::string>& texts) {
  ::ipc::ListWriter list = record.SetList(field, texts.size());
  for (size_t i = 0; i < texts.size(); ++i)
    list.SetText(i, texts[i]);
}

// A view and not a copy: the string has to outlive the span. The callers use it within the
// expression that hands it to SetBytes.
std::span<const uint8_t> BytesOf(const std::string& text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// ReadBytesView gives a span into the message, so the bytes are copied out before the message
// goes. An empty body is a success and leaves an empty string; `body` is unchanged on a failure.
bool ReadBody(const RecordReader& record, uint32_t field, std::string* body) {
  std::span<const uint8_t> bytes;
  if (!record.ReadBytesView(field, &bytes))
    return false;
  body->assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

// A header list as names and values in turn.
void WriteHeaderList(::ipc::RecordWriter record, uint32_t field, const HeaderList& headers) {
  ::ipc::ListWriter list = record.SetList(field, headers.size() * 2);
  // Header i takes the elements 2i and 2i + 1. Two headers give a list of four: the first pair at
  // 0 and 1, the second at 2 and 3. Headers with equal names stay separate pairs.
  for (size_t i = 0; i < headers.size(); ++i) {
    list.SetText(2 * i, headers[i].first);
    list.SetText(2 * i + 1, headers[i].second);
  }
}

bool ReadHeaderList(const RecordReader& record, uint32_t field, HeaderList* headers) {
  std::vector<std::string> texts;
  // An odd number of texts means a name without its value, so the list is refused as a whole
  // instead of losing its last entry.
  if (!ReadTextList(record, field, &texts) || texts.size() % 2 != 0)
    return false;
  headers->clear();
  // Six texts become three pairs, starting at 0, 2 and 4. Reading i + 1 stays in range because the
  // count was found to be even.
  for (size_t i = 0; i < texts.size(); i += 2)
    headers->emplace_back(std::move(texts[i]), std::move(texts[i + 1]));
  return true;
}

// StartFetch and FetchSync send the same record and differ in the id and the flags only, so a new
// request field is written here once and read once in ReadFetchRequest.
MessageBuilder FetchRequestMessage(uint32_t id,
                                   uint32_t flags,
                                   int32_t routing_id,
                                   const FetchRequestParams& params) {
  MessageBuilder builder(id, flags, kFetchRequest.size);
  ::ipc::RecordWriter record = builder.payload();
  // Five integers fill 8 to 28. The first text starts at 32, on the next multiple of 8, and the
  // four bytes between are unused.
  record.SetInt32(8, routing_id);
  record.SetInt32(12, params.fetch_id);
  record.SetInt32(16, static_cast<int32_t>(params.mode));
  record.SetInt32(20, static_cast<int32_t>(params.credentials));
  record.SetInt32(24, static_cast<int32_t>(params.redirect));
  record.SetText(32, params.method);
  record.SetText(40, params.url);
  WriteHeaderList(record, 48, params.headers);
  record.SetBytes(56, BytesOf(params.body));
  return builder;
}

bool ReadFetchRequest(const RecordReader& record, FetchRequestParams* params) {
  params->fetch_id = record.GetInt32(12);
  const int32_t mode = record.GetInt32(16);
  const int32_t credentials = record.GetInt32(20);
  const int32_t redirect = record.GetInt32(24);
  // The integers come from another process, and each is checked before the cast to its enum. 0, 1
  // and 2 are accepted for all three, so a request with mode 3 is refused. A further enumerator
  // needs its bound raised here as well.
  if (mode < 0 || mode > 2 || credentials < 0 || credentials > 2 || redirect < 0 || redirect > 2)
    return false;
  params->mode = static_cast<FetchRequestMode>(mode);
  params->credentials = static_cast<FetchCredentialsMode>(credentials);
  params->redirect = static_cast<FetchRedirectMode>(redirect);
  // Stops at the first field that cannot be read. `params` may then hold the modes and some of the
  // texts, and the stub returns without using it.
  return record.ReadText(32, &params->method) && record.ReadText(40, &params->url) &&
         ReadHeaderList(record, 48, &params->headers) && ReadBody(record, 56, &params->body);
}

// The head's fields after the first integer (the routing id, or a synchronous answer's error).
void WriteFetchHead(::ipc::RecordWriter record, const FetchResponseHead& head) {
  // Starts at 12 and leaves the slot at 8 to the caller. Forgetting to write that slot would not
  // be noticed by ReadFetchHead, which does not look at it either.
  record.SetInt32(12, head.fetch_id);
  record.SetInt32(16, head.status);
  record.SetInt32(20, static_cast<int32_t>(head.type));
  record.SetBool(24, head.redirected);
  record.SetText(32, head.status_text);
  record.SetText(40, head.url);
  WriteHeaderList(record, 48, head.headers);
}

bool ReadFetchHead(const RecordReader& record, FetchResponseHead* head) {
  head->fetch_id = record.GetInt32(12);
  head->status = record.GetInt32(16);
  const int32_t type = record.GetInt32(20);
  // Four values are allowed here, 0 to 3. The fetch id and the status have been stored by this
  // point, so a refused head is not an unchanged one, and callers must go by the returned value.
  if (type < 0 || type > 3)
    return false;
  head->type = static_cast<FetchResponseType>(type);
  head->redirected = record.GetBool(24);
  return record.ReadText(32, &head->status_text) && record.ReadText(40, &head->url) &&
         ReadHeaderList(record, 48, &head->headers);
}

// WebSocketEventReceived and WebSocketSend both build their message here and differ in the id
// only; the reader is shared in the same way.
MessageBuilder WebSocketEventMessage(uint32_t id, int32_t routing_id, const WebSocketEvent& event) {
  MessageBuilder builder(id, 0, kWebSocketEventRecord.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, event.socket_id);
  record.SetInt32(16, static_cast<int32_t>(event.kind));
  record.SetInt32(20, event.code);
  record.SetBytes(24, BytesOf(event.data));
  return builder;
}

bool ReadWebSocketEvent(const RecordReader& record, WebSocketEvent* event) {
  const int32_t kind = record.GetInt32(16);
  // The last enumerator serves as the upper bound, so a kind added behind it is refused until the
  // bound is moved. The check comes before anything is stored, and a refused kind leaves `event`
  // as it was.
  if (kind < 0 || kind > static_cast<int32_t>(WebSocketEventKind::kClosedUncleanly))
    return false;
  event->socket_id = record.GetInt32(12);
  event->kind = static_cast<WebSocketEventKind>(kind);
  event->code = record.GetInt32(20);
  return ReadBody(record, 24, &event->data);
}

// What the two integers mean is settled by the id. `first` is a routing id in the calls made here;
// `second` is the world for ExecuteScript, the origin for InsertStyleSheet, an error for
// DidFailLoad and a set of flags for BeginNavigation.
MessageBuilder IdsAndTextMessage(uint32_t id,
                                 uint32_t flags,
                                 int32_t first,
                                 int32_t second,
                                 std::string_view text) {
  MessageBuilder builder(id, flags, kIdsAndText.size);
  builder.payload().SetInt32(8, first);
  builder.payload().SetInt32(12, second);
  builder.payload().SetText(16, text);
  return builder;
}

// MediaValues in 16 bytes at `offset`: width, height, scale, then the preferences as bits.
void WriteMediaValues(::ipc::RecordWriter& record, uint32_t offset, const MediaValues& media) {
  // The slots are relative to `offset`, because two records hold these values in different places.
  // UpdateMediaValues passes 12 and gets 12, 16, 20 and 24; CommitNavigation passes 88 and gets
  // 88, 92, 96 and 100.
  record.SetInt32(offset, media.viewport_width);
  record.SetInt32(offset + 4, media.viewport_height);
  record.SetFloat(offset + 8, media.device_scale_factor);
  // Both preferences share the slot at offset + 12, the dark scheme as bit 0 and reduced motion as
  // bit 1, so both together make 3.
  record.SetBool(offset + 12, media.prefers_dark_color_scheme, 0);
  record.SetBool(offset + 12, media.prefers_reduced_motion, 1);
}

// Has to mirror WriteMediaValues in offsets, types and bit numbers. Nothing here can report a
// failure, so a mismatch would show up as wrong values and not as a refused message.
MediaValues ReadMediaValues(const RecordReader& record, uint32_t offset) {
  MediaValues media;
  media.viewport_width = record.GetInt32(offset);
  media.viewport_height = record.GetInt32(offset + 4);
  media.device_scale_factor = record.GetFloat(offset + 8);
  media.prefers_dark_color_scheme = record.GetBool(offset + 12, 0);
  media.prefers_reduced_motion = record.GetBool(offset + 12, 1);
  return media;
}

}  // namespace

// The answer of an implementation that does not provide its own: the callback runs before this
// returns, with a result that has failed. The fetch id is copied from the request so that the
// result still names the fetch it belongs to.
void RendererHost::FetchSync(int32_t routing_id,
                             const FetchRequestParams& params,
                             FetchSyncCallback callback) {
  FetchResult result;
  result.net_error = net::ERR_FAILED;
  result.head.fetch_id = params.fetch_id;
  std::move(callback).Run(result);
}

// The table is a constant with static storage, so the reference stays valid for as long as the
// program runs.
const ::ipc::InterfaceInfo& Renderer::Info_() {
  return kRendererInfo;
}

const ::ipc::InterfaceInfo& RendererHost::Info_() {
  return kRendererHostInfo;
}

// RendererProxy

void RendererProxy::CreateFrame(const CreateFrameParams& params) {
  MessageBuilder builder(kCreateFrameId, 0, kCreateFrame.size);
  ::ipc::RecordWriter record = builder.payload();
  // The frame's id is part of the params here, and still goes to 8 like the id of a message to an
  // existing frame. The stub puts it back into the params instead of passing it as an argument of
  // its own.
  record.SetInt32(8, params.routing_id);
  record.SetInt32(12, params.parent_routing_id);
  record.SetInt32(16, params.frame_tree_node_id);
  record.SetBool(20, params.hidden);
  record.SetText(24, params.name);
  Send(client_, std::move(builder));
}

void RendererProxy::DeleteFrame(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kDeleteFrameId, 0, routing_id));
}

// The largest record of this interface. The values are written in the order of their offsets,
// which is not the order of the params' use; only the offsets matter to the stub, and each of them
// appears once here and once there.
void RendererProxy::CommitNavigation(int32_t routing_id, const CommitNavigationParams& params) {
  MessageBuilder builder(kCommitNavigationId, 0, kCommit.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, params.http_status);
  record.SetInt64(16, params.navigation_id);
  record.SetInt32(24, params.net_error);
  // Five booleans share the slot at 28, each with its own bit; without a bit number it is bit 0.
  // With context isolation on and the preload script read, and the others off, bits 0 and 3 are
  // set, which makes 9. The stub has to ask for the same numbers.
  record.SetBool(28, params.context_isolation);
  record.SetBool(28, params.node_integration, /*bit=*/1);
  record.SetBool(28, params.node_integration_in_sub_frames, /*bit=*/2);
  record.SetBool(28, params.preload_script_read, /*bit=*/3);
  record.SetBool(28, params.node_integration_in_worker, /*bit=*/4);
  record.SetText(32, params.url);
  record.SetText(40, params.origin);
  record.SetText(48, params.mime_type);
  record.SetText(56, params.charset);
  // The body is sent as bytes with its length, not as a text, so it does not matter which encoding
  // it has or whether it contains zero bytes.
  record.SetBytes(64, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(params.body.data()),
                                               params.body.size()));
  record.SetText(72, params.user_agent);
  // The colour is unsigned and the slot is signed. The cast keeps the 32 bits, and the stub casts
  // back: 0xFFFFFFFF travels as -1 and arrives as 0xFFFFFFFF.
  record.SetInt32(80, static_cast<int32_t>(params.base_background_color));
  WriteMediaValues(record, 88, params.media);
  record.SetText(104, params.preload_script_path);
  record.SetText(112, params.preload_script_source);
  Send(client_, std::move(builder));
}

void RendererProxy::DispatchBeforeUnload(int32_t routing_id, BoolCallback callback) {
  // The flag marks the message as one that wants an answer, matching the response in the method
  // table. The callback moves into the reader and runs when the answer arrives, not before this
  // method returns.
  Call(client_,
       RoutingIdMessage(kDispatchBeforeUnloadId, ::ipc::kMessageExpectsResponse, routing_id),
       base::BindOnce(
           [](BoolCallback callback, ::ipc::Message* answer) {
             std::move(callback).Run(RecordReader::ForPayload(answer).GetBool(8));
             return true;
           },
           std::move(callback)));
}

void RendererProxy::DispatchUnload(int32_t routing_id, base::OnceClosure callback) {
  // The answer has no content and its arrival is all that counts, so the reader ignores the
  // message and runs the closure.
  Call(client_, RoutingIdMessage(kDispatchUnloadId, ::ipc::kMessageExpectsResponse, routing_id),
       base::BindOnce(
           [](base::OnceClosure callback, ::ipc::Message*) {
             std::move(callback).Run();
             return true;
           },
           std::move(callback)));
}

void RendererProxy::ExecuteScript(int32_t routing_id,
                                  int32_t world_id,
                                  const std::string& script,
                                  ScriptResultCallback callback) {
  // The world id goes into the second integer, next to the routing id. The script is copied into
  // the message, so the caller's string is not needed while the answer is awaited.
  Call(client_,
       IdsAndTextMessage(kExecuteScriptId, ::ipc::kMessageExpectsResponse, routing_id, world_id,
                         script),
       base::BindOnce(
           [](ScriptResultCallback callback, ::ipc::Message* answer) {
             RecordReader record = RecordReader::ForPayload(answer);
             std::string json;
             // Read before the callback is run, so that it either gets a complete result or does
             // not run for this answer.
             if (!record.ReadText(16, &json))
               return false;
             std::move(callback).Run(record.GetBool(8), json);
             return true;
           },
           std::move(callback)));
}

void RendererProxy::SetPageHidden(int32_t routing_id, bool hidden) {
  MessageBuilder builder(kSetPageHiddenId, 0, kTwoInts.size);
  builder.payload().SetInt32(8, routing_id);
  // Written as 1 or 0, while the stub takes a value other than 0 as true.
  builder.payload().SetInt32(12, hidden ? 1 : 0);
  Send(client_, std::move(builder));
}

void RendererProxy::Ping(base::OnceClosure callback) {
  // A ping concerns no frame, so the record is the bare 8-byte header and no field has to be set.
  // The closure runs once the implementation on the other side has run the one it was given.
  Call(client_, MessageBuilder(kPingId, ::ipc::kMessageExpectsResponse, kEmpty.size),
       base::BindOnce(
           [](base::OnceClosure callback, ::ipc::Message*) {
             std::move(callback).Run();
             return true;
           },
           std::move(callback)));
}

void RendererProxy::GetAssociatedInterface(int32_t routing_id,
                                           const std::string& name,
                                           ::ipc::EndpointHandle handle) {
  // The endpoint is given away with the call: it goes into the message, and there is no answer
  // that would tell whether the receiver knew the name.
  Send(client_, AssociatedInterfaceMessage(kGetFrameAssociatedInterfaceId, routing_id, name,
                                           std::move(handle)));
}

void RendererProxy::UpdateVisualProperties(int32_t routing_id, bool fullscreen) {
  Send(client_, TwoIntsMessage(kUpdateVisualPropertiesId, routing_id, fullscreen ? 1 : 0));
}

void RendererProxy::UpdateMediaValues(int32_t routing_id, const MediaValues& media) {
  MessageBuilder builder(kUpdateMediaValuesId, 0, kMediaValuesRecord.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  // From 12 the values end at 28, which fits the record of 32 bytes. They start right behind the
  // routing id here, so they are not aligned to 8 as in CommitNavigation; their slots are 4 bytes
  // wide and need no more.
  WriteMediaValues(record, 12, media);
  Send(client_, std::move(builder));
}

void RendererProxy::PointerLockResponse(int32_t routing_id, int32_t result) {
  // The result is passed on as a bare integer. Neither the proxy nor the stub checks or translates
  // it, so both ends have to use the same numbering.
  Send(client_, TwoIntsMessage(kPointerLockResponseId, routing_id, result));
}

void RendererProxy::PointerLockLost(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kPointerLockLostId, 0, routing_id));
}

void RendererProxy::NotifyUserActivation(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kNotifyUserActivationId, 0, routing_id));
}

void RendererProxy::NavigationEndedWithoutCommit(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kNavigationEndedWithoutCommitId, 0, routing_id));
}

void RendererProxy::KeyboardLockResponse(int32_t routing_id, bool allowed) {
  Send(client_, TwoIntsMessage(kKeyboardLockResponseId, routing_id, allowed ? 1 : 0));
}

void RendererProxy::DispatchKeyboardEvent(int32_t routing_id,
                                          const KeyboardEventParams& event,
                                          BoolCallback callback) {
  MessageBuilder builder(kDispatchKeyboardEventId, ::ipc::kMessageExpectsResponse,
                         kKeyboardEvent.size);
  ::ipc::RecordWriter record = builder.payload();
  // Four integers fill 8 to 24 without a gap, and the text follows directly.
  record.SetInt32(8, routing_id);
  record.SetInt32(12, event.type);
  record.SetInt32(16, event.modifiers);
  record.SetInt32(20, event.windows_key_code);
  record.SetText16(24, event.text);
  Call(client_, std::move(builder), ReadBool(std::move(callback)));
}

void RendererProxy::DispatchWheelEvent(int32_t routing_id,
                                       int32_t modifiers,
                                       float delta_x,
                                       float delta_y,
                                       BoolCallback callback) {
  MessageBuilder builder(kDispatchWheelEventId, ::ipc::kMessageExpectsResponse, kWheelEvent.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, modifiers);
  // The two deltas are floats and have to be read with GetFloat. Reading the slot as an integer
  // would give the bits of the float as a number and raise no error.
  record.SetFloat(16, delta_x);
  record.SetFloat(20, delta_y);
  Call(client_, std::move(builder), ReadBool(std::move(callback)));
}

void RendererProxy::DispatchMouseEvent(int32_t routing_id,
                                       const MouseEventParams& event,
                                       BoolCallback callback) {
  MessageBuilder builder(kDispatchMouseEventId, ::ipc::kMessageExpectsResponse, kMouseEvent.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, event.type);
  record.SetInt32(16, event.button);
  // The position is in floats at 20 and 24, between integers on both sides, so the kinds of the
  // slots alternate and the stub has to follow the same order.
  record.SetFloat(20, event.x);
  record.SetFloat(24, event.y);
  record.SetInt32(28, event.modifiers);
  record.SetInt32(32, event.click_count);
  Call(client_, std::move(builder), ReadBool(std::move(callback)));
}

void RendererProxy::Find(int32_t routing_id, const FindParams& params) {
  MessageBuilder builder(kFindId, 0, kFind.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, params.request_id);
  // Three options in one integer: forward is 1, matching case is 2, a new session is 4. Searching
  // forward with case in a running session sends 3, and the same at the start of a session sends
  // 7.
  record.SetInt32(
      16, (params.forward ? 1 : 0) | (params.match_case ? 2 : 0) | (params.new_session ? 4 : 0));
  record.SetText16(24, params.text);
  Send(client_, std::move(builder));
}

void RendererProxy::StopFinding(int32_t routing_id, int32_t action) {
  Send(client_, TwoIntsMessage(kStopFindingId, routing_id, action));
}

void RendererProxy::ExecuteEditCommand(int32_t routing_id,
                                       const EditCommandParams& params,
                                       EditCommandCallback callback) {
  MessageBuilder builder(kExecuteEditCommandId, ::ipc::kMessageExpectsResponse, kEditCommand.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  // Sent as the enum's number; the stub refuses one above EditCommand::kLast. The two adjustments
  // behind it are plain signed integers.
  record.SetInt32(12, static_cast<int32_t>(params.command));
  record.SetInt32(16, params.start_adjust);
  record.SetInt32(20, params.end_adjust);
  record.SetText16(24, params.text);
  Call(client_, std::move(builder),
       base::BindOnce(
           [](EditCommandCallback callback, ::ipc::Message* answer) {
             RecordReader record = RecordReader::ForPayload(answer);
             std::u16string text;
             // The text is read before the callback runs, also when the boolean is false, so the
             // implementation has to send one in either case.
             if (!record.ReadText16(16, &text))
               return false;
             std::move(callback).Run(record.GetBool(8), text);
             return true;
           },
           std::move(callback)));
}

void RendererProxy::InsertStyleSheet(int32_t routing_id,
                                     const std::string& css,
                                     int32_t origin,
                                     StyleSheetKeyCallback callback) {
  Call(client_,
       IdsAndTextMessage(kInsertStyleSheetId, ::ipc::kMessageExpectsResponse, routing_id, origin,
                         css),
       base::BindOnce(
           [](StyleSheetKeyCallback callback, ::ipc::Message* answer) {
             std::string key;
             // The boolean of this record is not looked at. The stub writes true there each time,
             // and the key is the whole result.
             if (!RecordReader::ForPayload(answer).ReadText(16, &key))
               return false;
             std::move(callback).Run(key);
             return true;
           },
           std::move(callback)));
}

void RendererProxy::RemoveInsertedStyleSheet(int32_t routing_id, const std::string& key) {
  // The 0 fills the record's second integer, which the stub does not read for this id. The key is
  // the one InsertStyleSheet's callback was given.
  Send(client_, IdsAndTextMessage(kRemoveInsertedStyleSheetId, 0, routing_id, 0, key));
}

void RendererProxy::DeliverWindowMessage(int32_t routing_id, WindowMessage message) {
  // Moved all the way into the message, because the ports hold pipes that the sender gives up.
  Send(client_, WindowMessageBuilder(kDeliverWindowMessageId, routing_id, std::move(message)));
}

void RendererProxy::FetchResponseStarted(int32_t routing_id, const FetchResponseHead& head) {
  MessageBuilder builder(kFetchResponseStartedId, 0, kFetchHead.size);
  // Written apart from the head, since the same slot holds an error when WriteFetchHead is used
  // for the answer of FetchSync.
  builder.payload().SetInt32(8, routing_id);
  WriteFetchHead(builder.payload(), head);
  Send(client_, std::move(builder));
}

void RendererProxy::FetchBodyChunk(int32_t routing_id, int32_t fetch_id, std::string_view chunk) {
  MessageBuilder builder(kFetchBodyChunkId, 0, kFetchChunk.size);
  builder.payload().SetInt32(8, routing_id);
  // The fetch id is at 12 in this message, in FetchResponseStarted and in FetchFinished, so the
  // receiver can tell several fetches of one frame apart.
  builder.payload().SetInt32(12, fetch_id);
  builder.payload().SetBytes(
      16, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
  Send(client_, std::move(builder));
}

void RendererProxy::FetchFinished(int32_t routing_id, int32_t fetch_id, int32_t net_error) {
  MessageBuilder builder(kFetchFinishedId, 0, kThreeInts.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, fetch_id);
  // The third integer is the network error, at 16. It is sent with the end of the fetch and not
  // with the head, so a failure after the head can still be told.
  builder.payload().SetInt32(16, net_error);
  Send(client_, std::move(builder));
}

void RendererProxy::WebSocketEventReceived(int32_t routing_id, const WebSocketEvent& event) {
  Send(client_, WebSocketEventMessage(kWebSocketEventId, routing_id, event));
}

// RendererStub

bool RendererStub::Accept(Renderer* impl, ::ipc::Message* message) {
  RecordReader params = RecordReader::ForPayload(message);
  switch (message->name()) {
    case kCreateFrameId: {
      CreateFrameParams create;
      create.routing_id = params.GetInt32(8);
      create.parent_routing_id = params.GetInt32(12);
      create.frame_tree_node_id = params.GetInt32(16);
      create.hidden = params.GetBool(20);
      // The plain values above cannot report a failure, so the name alone decides whether the
      // message is accepted.
      if (!params.ReadText(24, &create.name))
        return false;
      impl->CreateFrame(create);
      return true;
    }
    case kDeleteFrameId:
      impl->DeleteFrame(params.GetInt32(8));
      return true;
    case kCommitNavigationId: {
      CommitNavigationParams commit;
      commit.http_status = params.GetInt32(12);
      commit.navigation_id = params.GetInt64(16);
      commit.net_error = params.GetInt32(24);
      commit.context_isolation = params.GetBool(28);
      commit.node_integration = params.GetBool(28, /*bit=*/1);
      commit.node_integration_in_sub_frames = params.GetBool(28, /*bit=*/2);
      commit.preload_script_read = params.GetBool(28, /*bit=*/3);
      commit.node_integration_in_worker = params.GetBool(28, /*bit=*/4);
      // Undoes the cast of the proxy, so the upper bit of the colour is not lost for values from
      // 0x80000000 on.
      commit.base_background_color = static_cast<uint32_t>(params.GetInt32(80));
      commit.media = ReadMediaValues(params, 88);
      std::span<const uint8_t> body;
      // One condition covers the whole set: a single unreadable field refuses the navigation. The
      // order of the reads does not matter, but each offset must be paired with the member the
      // proxy took it from.
      if (!params.ReadText(32, &commit.url) || !params.ReadText(40, &commit.origin) ||
          !params.ReadText(48, &commit.mime_type) || !params.ReadText(56, &commit.charset) ||
          !params.ReadBytesView(64, &body) || !params.ReadText(72, &commit.user_agent) ||
          !params.ReadText(104, &commit.preload_script_path) ||
          !params.ReadText(112, &commit.preload_script_source)) {
        return false;
      }
      // The body is copied after the texts have been read, so a message that is refused costs no
      // copy of what may be its largest part.
      commit.body.assign(reinterpret_cast<const char*>(body.data()), body.size());
      impl->CommitNavigation(params.GetInt32(8), commit);
      return true;
    }
    case kSetPageHiddenId:
      impl->SetPageHidden(params.GetInt32(8), params.GetInt32(12) != 0);
      return true;
    case kGetFrameAssociatedInterfaceId: {
      std::string name;
      ::ipc::EndpointHandle handle;
      // The endpoint is taken out of the message here and moves on to the implementation, which
      // then owns it.
      if (!ReadAssociatedInterface(params, &name, &handle))
        return false;
      impl->GetAssociatedInterface(params.GetInt32(8), name, std::move(handle));
      return true;
    }
    case kUpdateVisualPropertiesId:
      impl->UpdateVisualProperties(params.GetInt32(8), params.GetInt32(12) != 0);
      return true;
    case kUpdateMediaValuesId:
      impl->UpdateMediaValues(params.GetInt32(8), ReadMediaValues(params, 12));
      return true;
    case kPointerLockResponseId:
      impl->PointerLockResponse(params.GetInt32(8), params.GetInt32(12));
      return true;
    case kPointerLockLostId:
      impl->PointerLockLost(params.GetInt32(8));
      return true;
    case kNotifyUserActivationId:
      impl->NotifyUserActivation(params.GetInt32(8));
      return true;
    case kNavigationEndedWithoutCommitId:
      impl->NavigationEndedWithoutCommit(params.GetInt32(8));
      return true;
    case kKeyboardLockResponseId:
      impl->KeyboardLockResponse(params.GetInt32(8), params.GetInt32(12) != 0);
      return true;
    case kFindId: {
      FindParams find;
      find.request_id = params.GetInt32(12);
      // The proxy's options are taken apart again. 5 means forward in a new session without
      // matching case: bits & 4 gives 4, and the conversion to bool makes that true.
      const int32_t bits = params.GetInt32(16);
      find.forward = bits & 1;
      find.match_case = bits & 2;
      find.new_session = bits & 4;
      if (!params.ReadText16(24, &find.text))
        return false;
      impl->Find(params.GetInt32(8), find);
      return true;
    }
    case kStopFindingId:
      impl->StopFinding(params.GetInt32(8), params.GetInt32(12));
      return true;
    case kRemoveInsertedStyleSheetId: {
      std::string key;
      // The integer at 12 is passed over, as the proxy fills it with 0 for this message.
      if (!params.ReadText(16, &key))
        return false;
      impl->RemoveInsertedStyleSheet(params.GetInt32(8), key);
      return true;
    }
    case kDeliverWindowMessageId: {
      WindowMessage window_message;
      // On success the ports' pipes belong to `window_message`, which is why it is moved to the
      // implementation and not passed as a copy.
      if (!ReadWindowMessage(params, &window_message))
        return false;
      impl->DeliverWindowMessage(params.GetInt32(8), std::move(window_message));
      return true;
    }
    case kFetchResponseStartedId: {
      FetchResponseHead head;
      if (!ReadFetchHead(params, &head))
        return false;
      impl->FetchResponseStarted(params.GetInt32(8), head);
      return true;
    }
    case kFetchBodyChunkId: {
      // Read where the message holds it: a body's pieces are large.
      std::span<const uint8_t> chunk;
      if (!params.ReadBytesView(16, &chunk))
        return false;
      // The view points into the message and ends with it. An implementation that keeps the bytes
      // beyond this call has to copy them.
      impl->FetchBodyChunk(
          params.GetInt32(8), params.GetInt32(12),
          std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()));
      return true;
    }
    case kFetchFinishedId:
      impl->FetchFinished(params.GetInt32(8), params.GetInt32(12), params.GetInt32(16));
      return true;
    case kWebSocketEventId: {
      WebSocketEvent event;
      // Refuses an event whose kind is out of range, so the implementation can switch over the
      // enum without a value that it does not name.
      if (!ReadWebSocketEvent(params, &event))
        return false;
      impl->WebSocketEventReceived(params.GetInt32(8), event);
      return true;
    }
    default:
      return false;
  }
}

// Handles the calls that have an answer. True means that the call was passed on; the answer itself
// may be sent later, when the implementation runs its callback. The responder moves into that
// callback after the arguments have been read, so on a false return none has been built.
bool RendererStub::AcceptWithResponder(Renderer* impl,
                                       ::ipc::Message* message,
                                       ::ipc::Responder responder) {
  RecordReader params = RecordReader::ForPayload(message);
  switch (message->name()) {
    case kDispatchBeforeUnloadId:
      impl->DispatchBeforeUnload(params.GetInt32(8),
                                 base::BindOnce(
                                     [](::ipc::Responder responder, bool proceed) {
                                       MessageBuilder builder =
                                           responder.MakeResponseBuilder(kBool.size);
                                       // The offset and the record are those that the proxy's
                                       // reader for this call expects.
                                       builder.payload().SetBool(8, proceed);
                                       responder.Send(std::move(builder));
                                     },
                                     std::move(responder)));
      return true;
    case kDispatchUnloadId:
      impl->DispatchUnload(params.GetInt32(8),
                           base::BindOnce(
                               [](::ipc::Responder responder) {
                                 // Nothing is set in the record, because sending it is what tells
                                 // the proxy that the unload has been handled.
                                 responder.Send(responder.MakeResponseBuilder(kEmpty.size));
                               },
                               std::move(responder)));
      return true;
    case kExecuteScriptId: {
      std::string script;
      if (!params.ReadText(16, &script))
        return false;
      impl->ExecuteScript(params.GetInt32(8), params.GetInt32(12), script,
                          base::BindOnce(
                              [](::ipc::Responder responder, bool ok, const std::string& json) {
                                MessageBuilder builder =
                                    responder.MakeResponseBuilder(kScriptResult.size);
                                // Success and JSON are both sent in every answer. For a failed
                                // script the text is whatever the implementation passed, and the
                                // proxy hands on both.
                                builder.payload().SetBool(8, ok);
                                builder.payload().SetText(16, json);
                                responder.Send(std::move(builder));
                              },
                              std::move(responder)));
      return true;
    }
    case kInsertStyleSheetId: {
      std::string css;
      if (!params.ReadText(16, &css))
        return false;
      // The origin is the third argument but comes from the second integer at 12. The text and the
      // two integers have their places from the shared record and not from the order of the
      // parameters.
      impl->InsertStyleSheet(params.GetInt32(8), css, params.GetInt32(12),
                             base::BindOnce(
                                 [](::ipc::Responder responder, const std::string& key) {
                                   MessageBuilder builder =
                                       responder.MakeResponseBuilder(kScriptResult.size);
                                   // The implementation passes no success flag, so the slot gets a
                                   // fixed true to leave no field of the shared record unset.
                                   builder.payload().SetBool(8, true);
                                   builder.payload().SetText(16, key);
                                   responder.Send(std::move(builder));
                                 },
                                 std::move(responder)));
      return true;
    }
    case kExecuteEditCommandId: {
      const int32_t command = params.GetInt32(12);
      // Checked before the cast, so that no number without an enumerator gets in as an
      // EditCommand. kLast has to stay the greatest value for this to hold when commands are
      // added.
      if (command < 0 || command > static_cast<int32_t>(EditCommand::kLast))
        return false;
      EditCommandParams edit;
      edit.command = static_cast<EditCommand>(command);
      edit.start_adjust = params.GetInt32(16);
      edit.end_adjust = params.GetInt32(20);
      if (!params.ReadText16(24, &edit.text))
        return false;
      impl->ExecuteEditCommand(
          params.GetInt32(8), edit,
          base::BindOnce(
              [](::ipc::Responder responder, bool copied, const std::u16string& text) {
                MessageBuilder builder = responder.MakeResponseBuilder(kIdAndText16.size);
                // Offset 8 holds the boolean here. The same record has a routing id there when it
                // carries a title, so this is right for the answer only.
                builder.payload().SetBool(8, copied);
                builder.payload().SetText16(16, text);
                responder.Send(std::move(builder));
              },
              std::move(responder)));
      return true;
    }
    case kPingId:
      impl->Ping(base::BindOnce(
          [](::ipc::Responder responder) {
            responder.Send(responder.MakeResponseBuilder(kEmpty.size));
          },
          std::move(responder)));
      return true;
    case kDispatchKeyboardEventId: {
      KeyboardEventParams event;
      event.type = params.GetInt32(12);
      event.modifiers = params.GetInt32(16);
      event.windows_key_code = params.GetInt32(20);
      if (!params.ReadText16(24, &event.text))
        return false;
      // AnswerBool turns the responder into the callback. Key, wheel and mouse events all answer
      // with one boolean and share it.
      impl->DispatchKeyboardEvent(params.GetInt32(8), event, AnswerBool(std::move(responder)));
      return true;
    }
    case kDispatchWheelEventId:
      // The floats are read at 16 and 20, in the order in which the proxy wrote them: first x,
      // then y. Swapped offsets would turn the direction without any error.
      impl->DispatchWheelEvent(params.GetInt32(8), params.GetInt32(12), params.GetFloat(16),
                               params.GetFloat(20), AnswerBool(std::move(responder)));
      return true;
    case kDispatchMouseEventId: {
      MouseEventParams event;
      event.type = params.GetInt32(12);
      event.button = params.GetInt32(16);
      event.x = params.GetFloat(20);
      event.y = params.GetFloat(24);
      event.modifiers = params.GetInt32(28);
      event.click_count = params.GetInt32(32);
      impl->DispatchMouseEvent(params.GetInt32(8), event, AnswerBool(std::move(responder)));
      return true;
    }
    default:
      return false;
  }
}

// RendererHostProxy

void RendererHostProxy::RendererReady() {
  // Concerns the process and not a frame, so the record has the header only and no routing id.
  Send(client_, MessageBuilder(kRendererReadyId, 0, kEmpty.size));
}

void RendererHostProxy::FrameCreated(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kFrameCreatedId, 0, routing_id));
}

void RendererHostProxy::DidCommitNavigation(int32_t routing_id,
                                            int64_t navigation_id,
                                            const std::string& url) {
  MessageBuilder builder(kDidCommitNavigationId, 0, kDidCommit.size);
  builder.payload().SetInt32(8, routing_id);
  // Written at 16, not right behind the routing id at 12, because of its 64 bits. The stub has to
  // use GetInt64, as GetInt32 would return half of it.
  builder.payload().SetInt64(16, navigation_id);
  builder.payload().SetText(24, url);
  Send(client_, std::move(builder));
}

void RendererHostProxy::DocumentParsed(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kDocumentParsedId, 0, routing_id));
}

void RendererHostProxy::DidFinishLoad(int32_t routing_id, const std::string& url) {
  Send(client_, IdsAndTextMessage(kDidFinishLoadId, 0, routing_id, 0, url));
}

void RendererHostProxy::DidFailLoad(int32_t routing_id, const std::string& url, int32_t net_error) {
  // The same record as DidFinishLoad with the error as the second integer. The stub reads the two
  // messages in one branch and tells them apart by the id.
  Send(client_, IdsAndTextMessage(kDidFailLoadId, 0, routing_id, net_error, url));
}

void RendererHostProxy::UpdateTitle(int32_t routing_id, const std::u16string& title) {
  MessageBuilder builder(kUpdateTitleId, 0, kIdAndText16.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetText16(16, title);
  Send(client_, std::move(builder));
}

void RendererHostProxy::UpdateFaviconURLs(int32_t routing_id,
                                          const std::vector<std::string>& urls) {
  MessageBuilder builder(kUpdateFaviconURLsId, 0, kIdAndTextList.size);
  builder.payload().SetInt32(8, routing_id);
  ::ipc::ListWriter list = builder.payload().SetList(16, urls.size());
  // Element i is URL i, so the receiver sees them in the caller's order. With no URLs the loop
  // does nothing and a list of size 0 is sent.
  for (size_t i = 0; i < urls.size(); ++i)
    list.SetText(i, urls[i]);
  Send(client_, std::move(builder));
}

void RendererHostProxy::AddConsoleMessage(int32_t routing_id, const ConsoleMessage& message) {
  MessageBuilder builder(kAddConsoleMessageId, 0, kConsole.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, message.level);
  // The level goes to 12 and the line to 16. Both are integers, so an exchange of the two would
  // not be noticed when reading.
  builder.payload().SetInt32(16, message.line);
  builder.payload().SetText16(24, message.message);
  builder.payload().SetText16(32, message.source);
  Send(client_, std::move(builder));
}

void RendererHostProxy::UpdateUnloadHandlers(int32_t routing_id, bool before_unload, bool unload) {
  MessageBuilder builder(kUpdateUnloadHandlersId, 0, kTwoInts.size);
  builder.payload().SetInt32(8, routing_id);
  // Two facts in one integer: 1 for beforeunload, 2 for unload. A document with both sends 3, and
  // one that has lost its last handler sends 0, so each message tells the complete state.
  builder.payload().SetInt32(12, (before_unload ? 1 : 0) | (unload ? 2 : 0));
  Send(client_, std::move(builder));
}

void RendererHostProxy::CreateChildFrame(int32_t parent_routing_id,
                                         const std::string& name,
                                         bool fenced,
                                         ChildFrameCallback callback) {
  ChildFrame child;
  // Blocks until the host has answered, because the caller needs the new frame's ids to go on. If
  // no answer comes, `child` stays as it was constructed and is passed to the callback like that.
  CallSync(
      client_,
      IdsAndTextMessage(kCreateChildFrameId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                        parent_routing_id, fenced ? 1 : 0, name),
      base::BindOnce(
          [](ChildFrame* child, ::ipc::Message* answer) {
            RecordReader record = RecordReader::ForPayload(answer);
            // Read first, so that the ids are stored only together with a good text. A bad answer
            // leaves both ids at their initial values.
            if (!record.ReadText(16, &child->history_url))
              return false;
            child->routing_id = record.GetInt32(8);
            child->frame_tree_node_id = record.GetInt32(12);
            return true;
          },
          &child));
  // Runs in either case and before this method returns, so the caller may use references to its
  // own locals in the callback.
  std::move(callback).Run(child);
}

void RendererHostProxy::FrameDetached(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kFrameDetachedId, 0, routing_id));
}

void RendererHostProxy::BeginNavigation(int32_t routing_id,
                                        const std::string& url,
                                        bool replace,
                                        bool user_gesture) {
  // A replacing navigation without a gesture gives 1, one with a gesture that does not replace
  // gives 2. The bit for the parent's request is not set here.
  const int32_t flags =
      (replace ? kBeginNavigationReplace : 0) | (user_gesture ? kBeginNavigationUserGesture : 0);
  Send(client_, IdsAndTextMessage(kBeginNavigationId, 0, routing_id, flags, url));
}

void RendererHostProxy::BeginChildNavigation(int32_t child_routing_id, const std::string& url) {
  // Sent under BeginNavigation's id with the flag 4 alone. That flag is what makes the stub call
  // BeginChildNavigation, and the routing id names the child and not the parent that asked.
  Send(client_,
       IdsAndTextMessage(kBeginNavigationId, 0, child_routing_id, kBeginNavigationByParent, url));
}

void RendererHostProxy::DidNavigateSameDocument(int32_t routing_id,
                                                const std::string& url,
                                                bool replace) {
  Send(client_, IdsAndTextMessage(kDidNavigateSameDocumentId, 0, routing_id, replace ? 1 : 0, url));
}

void RendererHostProxy::GoToOffset(int32_t routing_id, int32_t offset) {
  MessageBuilder builder(kGoToOffsetId, 0, kTwoInts.size);
  builder.payload().SetInt32(8, routing_id);
  // Passed on as a signed number, so a step back keeps its sign.
  builder.payload().SetInt32(12, offset);
  Send(client_, std::move(builder));
}

void RendererHostProxy::RunScriptDialog(int32_t routing_id,
                                        DialogKind kind,
                                        const std::u16string& message,
                                        const std::u16string& default_prompt,
                                        DialogCallback callback) {
  MessageBuilder builder(kRunScriptDialogId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                         kDialog.size);
  builder.payload().SetInt32(8, routing_id);
  // Sent as the enum's number. The stub accepts values up to DialogKind::kPrompt, so a new kind
  // has to come before it or move that bound.
  builder.payload().SetInt32(12, static_cast<int32_t>(kind));
  builder.payload().SetText16(16, message);
  builder.payload().SetText16(24, default_prompt);
  // The values reported when no answer comes: the dialog did not succeed and there is no input. A
  // confirmation thus counts as declined on a broken channel.
  bool success = false;
  std::u16string input;
  CallSync(client_, std::move(builder),
           base::BindOnce(
               [](bool* success, std::u16string* input, ::ipc::Message* answer) {
                 RecordReader record = RecordReader::ForPayload(answer);
                 *success = record.GetBool(8);
                 return record.ReadText16(16, input);
               },
               &success, &input));
  std::move(callback).Run(success, input);
}

void RendererHostProxy::FetchResource(int32_t routing_id,
                                      const std::string& url,
                                      FetchCallback callback) {
  FetchedResource resource;
  // The result when there is no answer or it cannot be read. The reader replaces it only after the
  // MIME type and the body could be read.
  resource.net_error = -2;
  CallSync(
      client_,
      IdsAndTextMessage(kFetchResourceId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                        routing_id, 0, url),
      base::BindOnce(
          [](FetchedResource* resource, ::ipc::Message* answer) {
            RecordReader record = RecordReader::ForPayload(answer);
            std::span<const uint8_t> body;
            if (!record.ReadText(16, &resource->mime_type) || !record.ReadBytesView(24, &body)) {
              return false;
            }
            // The numbers are stored after the check, so a half-read answer cannot appear with the
            // network error of a completed fetch.
            resource->net_error = record.GetInt32(8);
            resource->http_status = record.GetInt32(12);
            resource->body.assign(reinterpret_cast<const char*>(body.data()), body.size());
            return true;
          },
          &resource));
  std::move(callback).Run(resource);
}

void RendererHostProxy::RequestClose(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kRequestCloseId, 0, routing_id));
}

void RendererHostProxy::GetAssociatedInterface(int32_t routing_id,
                                               const std::string& name,
                                               ::ipc::EndpointHandle handle) {
  Send(client_, AssociatedInterfaceMessage(kGetHostAssociatedInterfaceId, routing_id, name,
                                           std::move(handle)));
}

void RendererHostProxy::EnterFullscreen(int32_t routing_id,
                                        bool prefers_navigation_bar,
                                        int64_t display_id,
                                        BoolCallback callback) {
  MessageBuilder builder(kEnterFullscreenId, ::ipc::kMessageExpectsResponse, kFullscreen.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetBool(12, prefers_navigation_bar);
  builder.payload().SetInt64(16, display_id);
  // Sent through Call, so the renderer goes on while the host decides, unlike with the synchronous
  // calls of this class. The callback gets the answer later.
  Call(client_, std::move(builder), ReadBool(std::move(callback)));
}

void RendererHostProxy::ExitFullscreen(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kExitFullscreenId, 0, routing_id));
}

void RendererHostProxy::RequestPointerLock(int32_t routing_id,
                                           bool user_gesture,
                                           bool last_unlocked_by_target) {
  // Two booleans in the integer at 12: 1 for the user gesture, 2 for a last unlock by the target.
  // With both the value is 3, and the stub takes them apart with the same masks.
  Send(client_, TwoIntsMessage(kRequestPointerLockId, routing_id,
                               (user_gesture ? 1 : 0) | (last_unlocked_by_target ? 2 : 0)));
}

void RendererHostProxy::UnlockPointer(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kUnlockPointerId, 0, routing_id));
}

void RendererHostProxy::RequestKeyboardLock(int32_t routing_id, bool esc_key_locked) {
  Send(client_, TwoIntsMessage(kRequestKeyboardLockId, routing_id, esc_key_locked ? 1 : 0));
}

void RendererHostProxy::CancelKeyboardLock(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kCancelKeyboardLockId, 0, routing_id));
}

void RendererHostProxy::CreateNewWindow(int32_t routing_id,
                                        const CreateNewWindowParams& params,
                                        WindowIdCallback callback) {
  MessageBuilder builder(kCreateNewWindowId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                         kNewWindow.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  // The disposition is passed on as a bare number, and the stub does not check it against a range.
  record.SetInt32(12, params.disposition);
  record.SetBool(16, params.user_gesture);
  record.SetText(24, params.url);
  record.SetText(32, params.frame_name);
  record.SetText(40, params.features);
  // The call waits for the host and hands its answer to the callback at once. -1 stands for no
  // answer, when the channel broke.
  std::move(callback).Run(CallSyncForInt(client_, std::move(builder), -1));
}

void RendererHostProxy::RequestActivate(int32_t routing_id) {
  Send(client_, RoutingIdMessage(kRequestActivateId, 0, routing_id));
}

void RendererHostProxy::RequestMediaAccess(int32_t routing_id,
                                           const MediaAccessParams& params,
                                           MediaAccessCallback callback) {
  MessageBuilder builder(kRequestMediaAccessId, ::ipc::kMessageExpectsResponse, kMediaAccess.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, params.audio_type);
  record.SetInt32(16, params.video_type);
  record.SetBool(20, params.user_gesture);
  // Does not block the renderer, so the reader owns the callback by itself; nothing of this
  // method's locals is left when the answer comes.
  Call(client_, std::move(builder),
       base::BindOnce(
           [](MediaAccessCallback callback, ::ipc::Message* message) {
             RecordReader record = RecordReader::ForPayload(message);
             MediaAccessAnswer answer;
             answer.result = record.GetInt32(8);
             // Both lists have to be readable. If one is not, false is returned and the callback
             // does not run, although the result code has been read already.
             if (!ReadTextList(record, 16, &answer.devices) ||
                 !ReadTextList(record, 24, &answer.capture_handles)) {
               return false;
             }
             std::move(callback).Run(answer);
             return true;
           },
           std::move(callback)));
}

void RendererHostProxy::RunFileChooser(int32_t routing_id,
                                       const FileChooserRequest& request,
                                       FileChooserCallback callback) {
  MessageBuilder builder(kRunFileChooserId, ::ipc::kMessageExpectsResponse, kFileChooser.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, request.mode);
  record.SetText16(16, request.title);
  record.SetText(24, request.default_file_name);
  ::ipc::ListWriter list = record.SetList(32, request.accept_types.size());
  // Written in a loop of its own because WriteTextList takes 8-bit strings, and these are UTF-16.
  for (size_t i = 0; i < request.accept_types.size(); ++i)
    list.SetText16(i, request.accept_types[i]);
  Call(client_, std::move(builder),
       base::BindOnce(
           [](FileChooserCallback callback, ::ipc::Message* message) {
             RecordReader record = RecordReader::ForPayload(message);
             std::vector<std::string> files;
             // The files come back as 8-bit texts, so the shared list reader fits here. The
             // boolean is passed on beside them and is not derived from the list being empty.
             if (!ReadTextList(record, 16, &files))
               return false;
             std::move(callback).Run(record.GetBool(8), files);
             return true;
           },
           std::move(callback)));
}

void RendererHostProxy::FindReply(int32_t routing_id, const FindReplyParams& reply) {
  MessageBuilder builder(kFindReplyId, 0, kFindReply.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, reply.request_id);
  // The number of matches is at 16 and the ordinal of the active one at 20, followed by the
  // rectangle from 24 to 40 as x, y, width and height. These are all integers, so only the order
  // keeps them apart.
  record.SetInt32(16, reply.number_of_matches);
  record.SetInt32(20, reply.active_match_ordinal);
  record.SetInt32(24, reply.x);
  record.SetInt32(28, reply.y);
  record.SetInt32(32, reply.width);
  record.SetInt32(36, reply.height);
  record.SetBool(40, reply.final_update);
  Send(client_, std::move(builder));
}

void RendererHostProxy::GetHistoryLength(int32_t routing_id, LengthCallback callback) {
  // Reported if no answer comes: a length of 1 instead of 0, so a caller that treats the length as
  // a count with at least the current entry is not surprised.
  int32_t length = 1;
  CallSync(client_,
           RoutingIdMessage(kGetHistoryLengthId,
                            ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync, routing_id),
           base::BindOnce(
               [](int32_t* length, ::ipc::Message* answer) {
                 *length = RecordReader::ForPayload(answer).GetInt32(8);
                 return true;
               },
               &length));
  std::move(callback).Run(length);
}

void RendererHostProxy::PostWindowMessage(int32_t routing_id, WindowMessage message) {
  // Leaves with the ports' pipes, which the caller has moved into `message`. The call is one-way,
  // so the caller is not told whether the window was reached.
  Send(client_, WindowMessageBuilder(kPostWindowMessageId, routing_id, std::move(message)));
}

void RendererHostProxy::GetOpener(int32_t routing_id, WindowIdCallback callback) {
  std::move(callback).Run(CallSyncForInt(
      client_,
      RoutingIdMessage(kGetOpenerId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                       routing_id),
      -1));
}

void RendererHostProxy::GetRelatedWindow(int32_t routing_id,
                                         int32_t node_id,
                                         int32_t relation,
                                         WindowIdCallback callback) {
  MessageBuilder builder(kGetRelatedWindowId,
                         ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync, kThreeInts.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, node_id);
  // The relation is passed on as a bare integer, unchecked by the stub, so both ends have to share
  // its numbering.
  builder.payload().SetInt32(16, relation);
  std::move(callback).Run(CallSyncForInt(client_, std::move(builder), -1));
}

void RendererHostProxy::IsWindowClosed(int32_t routing_id, int32_t node_id, BoolCallback callback) {
  MessageBuilder builder(kIsWindowClosedId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                         kTwoInts.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, node_id);
  // The answer when the channel broke: the window counts as closed. The host's reply, if there is
  // one, replaces it.
  bool closed = true;
  CallSync(client_, std::move(builder),
           base::BindOnce(
               [](bool* closed, ::ipc::Message* answer) {
                 *closed = RecordReader::ForPayload(answer).GetBool(8);
                 return true;
               },
               &closed));
  std::move(callback).Run(closed);
}

void RendererHostProxy::CloseWindow(int32_t routing_id, int32_t node_id) {
  Send(client_, TwoIntsMessage(kCloseWindowId, routing_id, node_id));
}

void RendererHostProxy::FocusWindow(int32_t routing_id, int32_t node_id, bool user_gesture) {
  MessageBuilder builder(kFocusWindowId, 0, kThreeInts.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, node_id);
  // Sent as an integer because the record has three of them; the stub compares the slot with 0 to
  // get the boolean back.
  builder.payload().SetInt32(16, user_gesture ? 1 : 0);
  Send(client_, std::move(builder));
}

void RendererHostProxy::NavigateWindow(int32_t routing_id,
                                       int32_t node_id,
                                       const std::string& url,
                                       bool replace,
                                       bool user_gesture) {
  MessageBuilder builder(kNavigateWindowId, 0, kNavigateWindow.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, node_id);
  // BeginNavigation's two bits, but at 16, since the node id takes 12. A replacing navigation with
  // a gesture is 3 here too, and the stub tests the bits with the same constants.
  record.SetInt32(16, (replace ? kBeginNavigationReplace : 0) |
                          (user_gesture ? kBeginNavigationUserGesture : 0));
  record.SetText(24, url);
  Send(client_, std::move(builder));
}

void RendererHostProxy::OpenURL(int32_t routing_id,
                                const std::string& url,
                                int32_t disposition,
                                bool user_gesture) {
  MessageBuilder builder(kOpenURLId, 0, kOpenURL.size);
  ::ipc::RecordWriter record = builder.payload();
  record.SetInt32(8, routing_id);
  record.SetInt32(12, disposition);
  // A boolean field, while NavigateWindow has an integer of flags at this offset. The two messages
  // must each be read with the matching call.
  record.SetBool(16, user_gesture);
  record.SetText(24, url);
  Send(client_, std::move(builder));
}

void RendererHostProxy::DidChangeBackgroundColor(int32_t routing_id, uint32_t argb) {
  MessageBuilder builder(kDidChangeBackgroundColorId, 0, kTwoInts.size);
  builder.payload().SetInt32(8, routing_id);
  // Carries the unsigned colour in a signed slot, bit for bit; opaque black, 0xFF000000, goes over
  // as a negative number and is cast back by the stub.
  builder.payload().SetInt32(12, static_cast<int32_t>(argb));
  Send(client_, std::move(builder));
}

void RendererHostProxy::QueryPermissionStatus(int32_t routing_id,
                                              int32_t kind,
                                              StatusCallback callback) {
  // PermissionStatus::kDenied, should the channel break first.
  int32_t status = 1;
  MessageBuilder builder(kQueryPermissionStatusId,
                         ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync, kTwoInts.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, kind);
  CallSync(client_, std::move(builder),
           base::BindOnce(
               [](int32_t* status, ::ipc::Message* answer) {
                 *status = RecordReader::ForPayload(answer).GetInt32(8);
                 return true;
               },
               &status));
  std::move(callback).Run(status);
}

void RendererHostProxy::RegisterBlobURL(int32_t routing_id,
                                        const std::string& url,
                                        const std::string& type,
                                        const std::string& bytes) {
  // One-way: the renderer does not wait until the URL is known to the host. The message takes a
  // copy of the whole content, so `bytes` is free once this returns.
  MessageBuilder builder(kRegisterBlobURLId, 0, kBlobURL.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetText(16, url);
  builder.payload().SetText(24, type);
  builder.payload().SetBytes(
      32, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  Send(client_, std::move(builder));
}

void RendererHostProxy::StorageCall(int32_t routing_id,
                                    const StorageRequest& request,
                                    StorageCallback callback) {
  MessageBuilder builder(kStorageCallId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                         kStorageRequest.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, static_cast<int32_t>(request.kind));
  builder.payload().SetInt32(16, static_cast<int32_t>(request.operation));
  // The index is sent with each operation, and so are key and value. The stub reads them all and
  // leaves it to the implementation which of them the operation needs.
  builder.payload().SetInt32(20, request.index);
  builder.payload().SetText16(24, request.key);
  builder.payload().SetText16(32, request.value);
  StorageAnswer answer;
  CallSync(client_, std::move(builder),
           base::BindOnce(
               [](StorageAnswer* answer, ::ipc::Message* message) {
                 RecordReader record = RecordReader::ForPayload(message);
                 const int32_t status = record.GetInt32(8);
                 // The status must lie in the enum's range before it is cast, and the text must be
                 // readable. Otherwise status and number keep the values they were constructed
                 // with, and the callback gets those.
                 if (status < 0 || status > static_cast<int32_t>(StorageStatus::kUnavailable) ||
                     !record.ReadText16(16, &answer->text)) {
                   return false;
                 }
                 answer->status = static_cast<StorageStatus>(status);
                 answer->number = record.GetInt32(12);
                 return true;
               },
               &answer));
  std::move(callback).Run(answer);
}

void RendererHostProxy::RevokeBlobURL(int32_t routing_id, const std::string& url) {
  Send(client_, IdsAndTextMessage(kRevokeBlobURLId, 0, routing_id, 0, url));
}

void RendererHostProxy::StartFetch(int32_t routing_id, const FetchRequestParams& params) {
  // Returns without a result. The fetch id in the params is what CancelFetch has to name later to
  // stop this fetch.
  Send(client_, FetchRequestMessage(kStartFetchId, 0, routing_id, params));
}

void RendererHostProxy::WebSocketConnect(int32_t routing_id,
                                         int32_t socket_id,
                                         const std::string& url,
                                         const std::vector<std::string>& protocols) {
  MessageBuilder builder(kWebSocketConnectId, 0, kWebSocketConnect.size);
  builder.payload().SetInt32(8, routing_id);
  builder.payload().SetInt32(12, socket_id);
  builder.payload().SetText(16, url);
  // An empty list is sent as such, so connecting without a protocol needs no special case.
  WriteTextList(builder.payload(), 24, protocols);
  Send(client_, std::move(builder));
}

void RendererHostProxy::WebSocketSend(int32_t routing_id, const WebSocketEvent& event) {
  // Sends what the page does with the socket in the form of an event, so the kind has to be one
  // that ReadWebSocketEvent accepts.
  Send(client_, WebSocketEventMessage(kWebSocketSendId, routing_id, event));
}

void RendererHostProxy::CancelFetch(int32_t routing_id, int32_t fetch_id) {
  // Names the fetch by the frame and the fetch id together. No answer tells whether it was still
  // running.
  Send(client_, TwoIntsMessage(kCancelFetchId, routing_id, fetch_id));
}

void RendererHostProxy::FetchSync(int32_t routing_id,
                                  const FetchRequestParams& params,
                                  FetchSyncCallback callback) {
  // Prepared as a failure that names its fetch, so the callback gets a usable result even if the
  // channel breaks during the wait.
  FetchResult result;
  result.net_error = net::ERR_FAILED;
  result.head.fetch_id = params.fetch_id;
  CallSync(client_,
           FetchRequestMessage(kFetchSyncId, ::ipc::kMessageExpectsResponse | ::ipc::kMessageIsSync,
                               routing_id, params),
           base::BindOnce(
               [](FetchResult* result, ::ipc::Message* answer) {
                 RecordReader record = RecordReader::ForPayload(answer);
                 if (!ReadFetchHead(record, &result->head) || !ReadBody(record, 56, &result->body))
                   return false;
                 // Set last: a head or body that cannot be read leaves ERR_FAILED in place. Parts
                 // of the head may have been filled by then, so callers have to look at the error
                 // first.
                 result->net_error = record.GetInt32(8);
                 return true;
               },
               &result));
  std::move(callback).Run(result);
}

void RendererHostProxy::SetCaptureHandleConfig(int32_t routing_id,
                                               const CaptureHandleConfigParams& config) {
  MessageBuilder builder(kSetCaptureHandleConfigId, 0, kCaptureHandleConfig.size);
  builder.payload().SetInt32(8, routing_id);
  // The boolean takes the slot at 12 beside the routing id, where most of the other records have
  // an integer.
  builder.payload().SetBool(12, config.expose_origin);
  builder.payload().SetText16(16, config.capture_handle);
  WriteTextList(builder.payload(), 24, config.permitted_origins);
  Send(client_, std::move(builder));
}

void RendererHostProxy::GetBrowserInterface(int32_t routing_id,
                                            const std::string& name,
                                            ::ipc::MessagePipeHandle pipe) {
  // Hands over a message pipe of its own. It is the receiving end of a separate connection, and so
  // its messages have no fixed order against those of this channel.
  Send(client_, BrowserInterfaceMessage(kGetBrowserInterfaceId, routing_id, name, std::move(pipe)));
}

void RendererHostProxy::GetProcessAssociatedInterface(const std::string& name,
                                                      ::ipc::EndpointHandle handle) {
  // There is no frame to name, so kNoFrame fills the routing id. The stub calls a method without
  // that argument.
  Send(client_, AssociatedInterfaceMessage(kGetProcessAssociatedInterfaceId, kNoFrame, name,
                                           std::move(handle)));
}

void RendererHostProxy::BindHostReceiver(const std::string& name, ::ipc::MessagePipeHandle pipe) {
  // Like GetBrowserInterface for the process as a whole: the same record, but an id of its own,
  // since the stub has to choose a method that takes no frame.
  Send(client_, BrowserInterfaceMessage(kBindHostReceiverId, kNoFrame, name, std::move(pipe)));
}

// RendererHostStub

bool RendererHostStub::Accept(RendererHost* impl, ::ipc::Message* message) {
  RecordReader params = RecordReader::ForPayload(message);
  const int32_t routing_id = params.GetInt32(8);
  switch (message->name()) {
    case kRendererReadyId:
      impl->RendererReady();
      return true;
    case kFrameCreatedId:
      impl->FrameCreated(routing_id);
      return true;
    case kDidCommitNavigationId: {
      std::string url;
      if (!params.ReadText(24, &url))
        return false;
      impl->DidCommitNavigation(routing_id, params.GetInt64(16), url);
      return true;
    }
    case kDocumentParsedId:
      impl->DocumentParsed(routing_id);
      return true;
    // Four messages with the same record share one reading of the URL. A change to the layout of
    // one of them has to take it out of this group.
    case kDidFinishLoadId:
    case kDidFailLoadId:
    case kBeginNavigationId:
    case kDidNavigateSameDocumentId: {
      std::string url;
      if (!params.ReadText(16, &url))
        return false;
      const int32_t second = params.GetInt32(12);
      // The second integer is ignored, an error, a set of flags or a boolean, according to the id.
      // The test for a child's navigation has to come before the plain one, as both have the same
      // id: 4 goes to BeginChildNavigation, and 3 to BeginNavigation with both booleans true.
      if (message->name() == kDidFinishLoadId)
        impl->DidFinishLoad(routing_id, url);
      else if (message->name() == kDidFailLoadId)
        impl->DidFailLoad(routing_id, url, second);
      else if (message->name() == kBeginNavigationId && (second & kBeginNavigationByParent))
        impl->BeginChildNavigation(routing_id, url);
      else if (message->name() == kBeginNavigationId)
        impl->BeginNavigation(routing_id, url, (second & kBeginNavigationReplace) != 0,
                              (second & kBeginNavigationUserGesture) != 0);
      else
        impl->DidNavigateSameDocument(routing_id, url, second != 0);
      return true;
    }
    case kUpdateTitleId: {
      std::u16string title;
      if (!params.ReadText16(16, &title))
        return false;
      impl->UpdateTitle(routing_id, title);
      return true;
    }
    case kUpdateFaviconURLsId: {
      ::ipc::ListReader list;
      if (!params.ReadList(16, &list))
        return false;
      // Has its full size from the start, so that each URL is read into its place. One that cannot
      // be read refuses the message, and the implementation does not see the shorter list.
      std::vector<std::string> urls(list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        if (!list.ReadText(i, &urls[i]))
          return false;
      }
      impl->UpdateFaviconURLs(routing_id, urls);
      return true;
    }
    case kAddConsoleMessageId: {
      ConsoleMessage console;
      console.level = params.GetInt32(12);
      console.line = params.GetInt32(16);
      if (!params.ReadText16(24, &console.message) || !params.ReadText16(32, &console.source))
        return false;
      impl->AddConsoleMessage(routing_id, console);
      return true;
    }
    case kUpdateUnloadHandlersId: {
      // Bit 0 is beforeunload and bit 1 is unload. A value of 2 gives false and true, as the
      // masks' results convert to bool.
      const int32_t bits = params.GetInt32(12);
      impl->UpdateUnloadHandlers(routing_id, bits & 1, bits & 2);
      return true;
    }
    case kFrameDetachedId:
      impl->FrameDetached(routing_id);
      return true;
    case kGoToOffsetId:
      impl->GoToOffset(routing_id, params.GetInt32(12));
      return true;
    case kRequestCloseId:
      impl->RequestClose(routing_id);
      return true;
    case kGetHostAssociatedInterfaceId: {
      std::string name;
      ::ipc::EndpointHandle handle;
      if (!ReadAssociatedInterface(params, &name, &handle))
        return false;
      impl->GetAssociatedInterface(routing_id, name, std::move(handle));
      return true;
    }
    case kExitFullscreenId:
      impl->ExitFullscreen(routing_id);
      return true;
    case kRequestPointerLockId: {
      // The same masks as in the proxy: 1 for the gesture, 2 for the last unlock by the target.
      // Further bits would be ignored.
      const int32_t bits = params.GetInt32(12);
      impl->RequestPointerLock(routing_id, bits & 1, bits & 2);
      return true;
    }
    case kUnlockPointerId:
      impl->UnlockPointer(routing_id);
      return true;
    case kRequestKeyboardLockId:
      impl->RequestKeyboardLock(routing_id, params.GetInt32(12) != 0);
      return true;
    case kCancelKeyboardLockId:
      impl->CancelKeyboardLock(routing_id);
      return true;
    case kRequestActivateId:
      impl->RequestActivate(routing_id);
      return true;
    case kPostWindowMessageId: {
      WindowMessage window_message;
      // Takes the ports' pipes out of the message, so `window_message` has to be moved on for them
      // to reach the implementation.
      if (!ReadWindowMessage(params, &window_message))
        return false;
      impl->PostWindowMessage(routing_id, std::move(window_message));
      return true;
    }
    case kCloseWindowId:
      impl->CloseWindow(routing_id, params.GetInt32(12));
      return true;
    case kFocusWindowId:
      // Takes the gesture from the third integer, where a value other than 0 means true.
      impl->FocusWindow(routing_id, params.GetInt32(12), params.GetInt32(16) != 0);
      return true;
    case kOpenURLId: {
      std::string url;
      if (!params.ReadText(24, &url))
        return false;
      impl->OpenURL(routing_id, url, params.GetInt32(12), params.GetBool(16));
      return true;
    }
    case kNavigateWindowId: {
      std::string url;
      if (!params.ReadText(24, &url))
        return false;
      // The flags are at 16 in this record, not at 12 as for BeginNavigation; 12 holds the node id
      // of the window to navigate. The bit for a child's navigation is not tested here.
      const int32_t flags = params.GetInt32(16);
      impl->NavigateWindow(routing_id, params.GetInt32(12), url,
                           (flags & kBeginNavigationReplace) != 0,
                           (flags & kBeginNavigationUserGesture) != 0);
      return true;
    }
    case kDidChangeBackgroundColorId:
      // Brings the colour back to its unsigned form with all 32 bits intact.
      impl->DidChangeBackgroundColor(routing_id, static_cast<uint32_t>(params.GetInt32(12)));
      return true;
    case kRegisterBlobURLId: {
      std::string url;
      std::string type;
      std::span<const uint8_t> bytes;
      if (!params.ReadText(16, &url) || !params.ReadText(24, &type) ||
          !params.ReadBytesView(32, &bytes)) {
        return false;
      }
      // The content was only a view into the message until here; this makes the string that the
      // implementation gets.
      impl->RegisterBlobURL(routing_id, url, type,
                            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      return true;
    }
    case kRevokeBlobURLId: {
      std::string url;
      if (!params.ReadText(16, &url))
        return false;
      impl->RevokeBlobURL(routing_id, url);
      return true;
    }
    case kStartFetchId: {
      FetchRequestParams fetch;
      // The modes have been checked against their enums when this succeeds, and the headers have
      // been paired up again.
      if (!ReadFetchRequest(params, &fetch))
        return false;
      impl->StartFetch(routing_id, fetch);
      return true;
    }
    case kCancelFetchId:
      impl->CancelFetch(routing_id, params.GetInt32(12));
      return true;
    case kWebSocketConnectId: {
      std::string url;
      std::vector<std::string> protocols;
      // Both the URL and the whole list have to be readable. A list without elements is accepted
      // and gives an empty vector.
      if (!params.ReadText(16, &url) || !ReadTextList(params, 24, &protocols))
        return false;
      impl->WebSocketConnect(routing_id, params.GetInt32(12), url, protocols);
      return true;
    }
    case kWebSocketSendId: {
      WebSocketEvent event;
      if (!ReadWebSocketEvent(params, &event))
        return false;
      impl->WebSocketSend(routing_id, event);
      return true;
    }
    case kSetCaptureHandleConfigId: {
      CaptureHandleConfigParams config;
      config.expose_origin = params.GetBool(12);
      // The boolean above was read without a check, so these two decide whether the configuration
      // is accepted. The handle is UTF-16 and the origins are not.
      if (!params.ReadText16(16, &config.capture_handle) ||
          !ReadTextList(params, 24, &config.permitted_origins)) {
        return false;
      }
      impl->SetCaptureHandleConfig(routing_id, config);
      return true;
    }
    case kGetBrowserInterfaceId: {
      std::string name;
      ::ipc::MessagePipeHandle pipe;
      // Succeeds only with a valid pipe, which is then moved on and belongs to the implementation.
      if (!ReadBrowserInterface(params, &name, &pipe))
        return false;
      impl->GetBrowserInterface(routing_id, name, std::move(pipe));
      return true;
    }
    case kGetProcessAssociatedInterfaceId: {
      std::string name;
      ::ipc::EndpointHandle handle;
      if (!ReadAssociatedInterface(params, &name, &handle))
        return false;
      // The routing id is not passed on: it is kNoFrame for this message and would name nothing.
      impl->GetProcessAssociatedInterface(name, std::move(handle));
      return true;
    }
    case kBindHostReceiverId: {
      std::string name;
      ::ipc::MessagePipeHandle pipe;
      if (!ReadBrowserInterface(params, &name, &pipe))
        return false;
      impl->BindHostReceiver(name, std::move(pipe));
      return true;
    }
    case kFindReplyId: {
      FindReplyParams reply;
      reply.request_id = params.GetInt32(12);
      reply.number_of_matches = params.GetInt32(16);
      reply.active_match_ordinal = params.GetInt32(20);
      // The rectangle's four integers, read at 24 to 36 in the order in which FindReply wrote
      // them.
      reply.x = params.GetInt32(24);
      reply.y = params.GetInt32(28);
      reply.width = params.GetInt32(32);
      reply.height = params.GetInt32(36);
      reply.final_update = params.GetBool(40);
      impl->FindReply(routing_id, reply);
      return true;
    }
    default:
      return false;
  }
}

// Handles the calls that need an answer, whether the renderer waits for it or not; that makes no
// difference here. The sender of a synchronous call is blocked until the callback handed to the
// implementation is run, so holding on to it holds up the renderer.
bool RendererHostStub::AcceptWithResponder(RendererHost* impl,
                                           ::ipc::Message* message,
                                           ::ipc::Responder responder) {
  RecordReader params = RecordReader::ForPayload(message);
  const int32_t routing_id = params.GetInt32(8);
  switch (message->name()) {
    case kCreateChildFrameId: {
      std::string name;
      if (!params.ReadText(16, &name))
        return false;
      // The integer at 12 is the fenced flag on the way here. In the answer, which uses the same
      // record, 12 holds the new frame's tree node id and 8 its routing id.
      impl->CreateChildFrame(routing_id, name, params.GetInt32(12) != 0,
                             base::BindOnce(
                                 [](::ipc::Responder responder, const ChildFrame& child) {
                                   MessageBuilder builder =
                                       responder.MakeResponseBuilder(kIdsAndText.size);
                                   builder.payload().SetInt32(8, child.routing_id);
                                   builder.payload().SetInt32(12, child.frame_tree_node_id);
                                   builder.payload().SetText(16, child.history_url);
                                   responder.Send(std::move(builder));
                                 },
                                 std::move(responder)));
      return true;
    }
    case kStorageCallId: {
      StorageRequest request;
      const int32_t kind = params.GetInt32(12);
      const int32_t operation = params.GetInt32(16);
      // The numbers are tested first, so the two texts are read only for a kind and an operation
      // that exist. The casts below rely on this check.
      if (kind < 0 || kind > static_cast<int32_t>(StorageKind::kSession) || operation < 0 ||
          operation > static_cast<int32_t>(StorageOperation::kClear) ||
          !params.ReadText16(24, &request.key) || !params.ReadText16(32, &request.value)) {
        return false;
      }
      request.kind = static_cast<StorageKind>(kind);
      request.operation = static_cast<StorageOperation>(operation);
      request.index = params.GetInt32(20);
      impl->StorageCall(routing_id, request,
                        base::BindOnce(
                            [](::ipc::Responder responder, const StorageAnswer& answer) {
                              MessageBuilder builder =
                                  responder.MakeResponseBuilder(kIdAndText16.size);
                              builder.payload().SetInt32(8, static_cast<int32_t>(answer.status));
                              // Number and text are sent with each status, so the proxy reads one
                              // fixed record and need not know which operation it asked for.
                              builder.payload().SetInt32(12, answer.number);
                              builder.payload().SetText16(16, answer.text);
                              responder.Send(std::move(builder));
                            },
                            std::move(responder)));
      return true;
    }
    case kRunScriptDialogId: {
      std::u16string text;
      std::u16string default_prompt;
      const int32_t kind = params.GetInt32(12);
      // Kinds run from 0 to DialogKind::kPrompt. The cast in the call below is made only after
      // this test.
      if (kind < 0 || kind > static_cast<int32_t>(DialogKind::kPrompt) ||
          !params.ReadText16(16, &text) || !params.ReadText16(24, &default_prompt)) {
        return false;
      }
      impl->RunScriptDialog(
          routing_id, static_cast<DialogKind>(kind), text, default_prompt,
          base::BindOnce(
              [](::ipc::Responder responder, bool success, const std::u16string& input) {
                MessageBuilder builder = responder.MakeResponseBuilder(kDialogAnswer.size);
                // Sent with the text in the same answer. The input is passed as it is even if the
                // dialog was dismissed, so the implementation decides what it holds then.
                builder.payload().SetBool(8, success);
                builder.payload().SetText16(16, input);
                responder.Send(std::move(builder));
              },
              std::move(responder)));
      return true;
    }
    case kFetchResourceId: {
      std::string url;
      if (!params.ReadText(16, &url))
        return false;
      impl->FetchResource(
          routing_id, url,
          base::BindOnce(
              [](::ipc::Responder responder, const FetchedResource& resource) {
                MessageBuilder builder = responder.MakeResponseBuilder(kFetched.size);
                // The error goes where a request has its routing id. The proxy replaces its
                // prepared failure with this value, so the implementation has to set it for a
                // success as well.
                builder.payload().SetInt32(8, resource.net_error);
                builder.payload().SetInt32(12, resource.http_status);
                builder.payload().SetText(16, resource.mime_type);
                builder.payload().SetBytes(
                    24,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(resource.body.data()),
                                             resource.body.size()));
                responder.Send(std::move(builder));
              },
              std::move(responder)));
      return true;
    }
    case kFetchSyncId: {
      FetchRequestParams fetch;
      if (!ReadFetchRequest(params, &fetch))
        return false;
      impl->FetchSync(routing_id, fetch,
                      base::BindOnce(
                          [](::ipc::Responder responder, const FetchResult& result) {
                            MessageBuilder builder =
                                responder.MakeResponseBuilder(kFetchResult.size);
                            // The error takes the slot at 8, WriteFetchHead fills 12 to 56 behind
                            // it, and the body goes to 56. Together that is the complete record of
                            // 64 bytes.
                            builder.payload().SetInt32(8, result.net_error);
                            WriteFetchHead(builder.payload(), result.head);
                            builder.payload().SetBytes(56, BytesOf(result.body));
                            responder.Send(std::move(builder));
                          },
                          std::move(responder)));
      return true;
    }
    case kQueryPermissionStatusId:
      impl->QueryPermissionStatus(routing_id, params.GetInt32(12),
                                  base::BindOnce(
                                      [](::ipc::Responder responder, int32_t status) {
                                        MessageBuilder builder =
                                            responder.MakeResponseBuilder(kRoutingId.size);
                                        // The status goes out as a bare integer in the record of a
                                        // routing id, and the proxy reads it at the same offset.
                                        builder.payload().SetInt32(8, status);
                                        responder.Send(std::move(builder));
                                      },
                                      std::move(responder)));
      return true;
    case kGetHistoryLengthId:
      impl->GetHistoryLength(routing_id, base::BindOnce(
                                             [](::ipc::Responder responder, int32_t length) {
                                               MessageBuilder builder =
                                                   responder.MakeResponseBuilder(kRoutingId.size);
                                               // The length takes the place of the routing id in
                                               // this record. The proxy is waiting for it and
                                               // passes it to its callback unchanged.
                                               builder.payload().SetInt32(8, length);
                                               responder.Send(std::move(builder));
                                             },
                                             std::move(responder)));
      return true;
    case kEnterFullscreenId:
      // The boolean and the display id are read in the call itself, as neither can fail. The
      // display id needs the 64-bit read.
      impl->EnterFullscreen(routing_id, params.GetBool(12), params.GetInt64(16),
                            AnswerBool(std::move(responder)));
      return true;
    case kCreateNewWindowId: {
      CreateNewWindowParams window;
      window.disposition = params.GetInt32(12);
      window.user_gesture = params.GetBool(16);
      // The three texts are read in the proxy's order: URL at 24, frame name at 32, features at
      // 40.
      if (!params.ReadText(24, &window.url) || !params.ReadText(32, &window.frame_name) ||
          !params.ReadText(40, &window.features)) {
        return false;
      }
      impl->CreateNewWindow(routing_id, window, AnswerInt(std::move(responder)));
      return true;
    }
    case kGetOpenerId:
      impl->GetOpener(routing_id, AnswerInt(std::move(responder)));
      return true;
    case kIsWindowClosedId:
      // Answers with a boolean, while the three window lookups around it answer with an integer,
      // so the helper has to match the proxy's reader.
      impl->IsWindowClosed(routing_id, params.GetInt32(12), AnswerBool(std::move(responder)));
      return true;
    case kGetRelatedWindowId:
      impl->GetRelatedWindow(routing_id, params.GetInt32(12), params.GetInt32(16),
                             AnswerInt(std::move(responder)));
      return true;
    case kRequestMediaAccessId: {
      MediaAccessParams media;
      media.audio_type = params.GetInt32(12);
      media.video_type = params.GetInt32(16);
      media.user_gesture = params.GetBool(20);
      impl->RequestMediaAccess(routing_id, media,
                               base::BindOnce(
                                   [](::ipc::Responder responder, const MediaAccessAnswer& answer) {
                                     MessageBuilder builder =
                                         responder.MakeResponseBuilder(kMediaAnswer.size);
                                     builder.payload().SetInt32(8, answer.result);
                                     // Devices go to 16 and capture handles to 24. Both are lists
                                     // of texts, and the proxy can tell them apart only by these
                                     // offsets.
                                     WriteTextList(builder.payload(), 16, answer.devices);
                                     WriteTextList(builder.payload(), 24, answer.capture_handles);
                                     responder.Send(std::move(builder));
                                   },
                                   std::move(responder)));
      return true;
    }
    case kRunFileChooserId: {
      FileChooserRequest chooser;
      chooser.mode = params.GetInt32(12);
      ::ipc::ListReader accept;
      if (!params.ReadText16(16, &chooser.title) ||
          !params.ReadText(24, &chooser.default_file_name) || !params.ReadList(32, &accept)) {
        return false;
      }
      // Sized from the list before the loop, so each accept type is read into its own entry. An
      // empty list skips the loop and leaves no types.
      chooser.accept_types.resize(accept.size());
      for (size_t i = 0; i < accept.size(); ++i) {
        if (!accept.ReadText16(i, &chooser.accept_types[i]))
          return false;
      }
      impl->RunFileChooser(
          routing_id, chooser,
          base::BindOnce(
              [](::ipc::Responder responder, bool selected, const std::vector<std::string>& files) {
                MessageBuilder builder = responder.MakeResponseBuilder(kFileAnswer.size);
                // The implementation's own word on whether something was chosen goes along with
                // the list, which is also sent when it is empty.
                builder.payload().SetBool(8, selected);
                WriteTextList(builder.payload(), 16, files);
                responder.Send(std::move(builder));
              },
              std::move(responder)));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace content::mojom
