// ContentsUtilityIpc: what a renderer frame reports to its page's contents object in the main
// process: the first non-empty layout, the page's draggable regions, a temporary zoom level, and
// the synchronous question of the page's zoom level. Associated with the frame's channel.
//
// Methods (ordinal, id, kind; parameter record; answer record):
//   0 NotifyFirstNonEmptyLayout  0x6ffe7c6c no answer    8: no fields
//   1 NotifyDraggableRegions     0x5dd28961 no answer    16: 8 regions (list of DraggableRegion)
//   2 SetTemporaryZoom           0x1fd13ae4 no answer    16: 8 level (64-bit float)
//   3 GetZoomLevel               0x613240dd synchronous  8: no fields; answer 16: 8 level
//
// Implemented by the main process's per-frame contents utility handler; called by the
// renderer's layout observer and frame script API (GetZoomLevel through the out-parameter form).
//
// Threading: proxy and stub run on the sequence their endpoint is bound on.
#ifndef SRC_IPC_CONTENTS_UTILITY_IPC_H_
#define SRC_IPC_CONTENTS_UTILITY_IPC_H_

#include <cstdint>
#include <vector>

#include "engine/base/callback.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "src/ipc/interface_records.h"
#include "src/ipc/interface_support.h"

namespace brindlex {

class ContentsUtilityIpcProxy;
class ContentsUtilityIpcStub;

class ContentsUtilityIpc {
 public:
  static constexpr char Name_[] = "brindlex.ipc.ContentsUtilityIpc";
  static const ipc::InterfaceInfo& Info_();
  static MethodHashRoutine MessageToMethodInfo_(uint32_t message_id);
  using Proxy_ = ContentsUtilityIpcProxy;
  using Stub_ = ContentsUtilityIpcStub;

  enum MessageId : uint32_t {
    kNotifyFirstNonEmptyLayoutId = 0x6ffe7c6c,
    kNotifyDraggableRegionsId = 0x5dd28961,
    kSetTemporaryZoomId = 0x1fd13ae4,
    kGetZoomLevelId = 0x613240dd,
  };

  using GetZoomLevelCallback = base::OnceCallback<void(double level)>;

  virtual ~ContentsUtilityIpc() = default;

  virtual void NotifyFirstNonEmptyLayout() = 0;
  virtual void NotifyDraggableRegions(std::vector<DraggableRegion> regions) = 0;
  virtual void SetTemporaryZoom(double level) = 0;
  // What implementations override: answer through `callback`.
  virtual void GetZoomLevel(GetZoomLevelCallback callback) = 0;
  // What callers use: blocks until the answer is read into `level` (true) or the connection
  // closes (false, `level` untouched). Only proxies implement it.
  virtual bool GetZoomLevel(double* level);
};

class ContentsUtilityIpcProxy : public ContentsUtilityIpc {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit ContentsUtilityIpcProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void NotifyFirstNonEmptyLayout() override;
  void NotifyDraggableRegions(std::vector<DraggableRegion> regions) override;
  void SetTemporaryZoom(double level) override;
  void GetZoomLevel(GetZoomLevelCallback callback) override;
  bool GetZoomLevel(double* level) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class ContentsUtilityIpcStub {
 public:
  // As every stub: false for an id that is not the interface's (or not of this kind), or a
  // record that cannot be read (a region with a negative width or height among them); nothing
  // is dispatched then.
  static bool Accept(ContentsUtilityIpc* impl, ipc::Message* message);
  static bool AcceptWithResponder(ContentsUtilityIpc* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace brindlex

#endif  // SRC_IPC_CONTENTS_UTILITY_IPC_H_
