// SuggestionPopupIpc: a renderer's form element asks the main process to show the popup of
// suggestions under it, or to hide it. Associated with the frame's channel.
//
// Methods (ordinal, id, kind; parameter record):
//   0 ShowSuggestionPopup  0x63a0fa3c no answer  32: 8 bounds (float rectangle), 16 values,
//                                                24 labels (lists of 16-bit texts)
//   1 HideSuggestionPopup  0x6df135e7 no answer  8: no fields
//
// Implemented by the main process's per-frame autofill driver; called by the renderer's form
// suggestion helper.
//
// Threading: proxy and stub run on the sequence their endpoint is bound on.
#ifndef SRC_IPC_SUGGESTION_POPUP_IPC_H_
#define SRC_IPC_SUGGESTION_POPUP_IPC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "engine/ui/geometry.h"
#include "src/ipc/interface_support.h"

namespace brindlex {

class SuggestionPopupIpcProxy;
class SuggestionPopupIpcStub;

class SuggestionPopupIpc {
 public:
  static constexpr char Name_[] = "brindlex.ipc.SuggestionPopupIpc";
  // Has no answer layouts: every answer arriving for this interface is refused.
  static const ipc::InterfaceInfo& Info_();
  static MethodHashRoutine MessageToMethodInfo_(uint32_t message_id);
  using Proxy_ = SuggestionPopupIpcProxy;
  using Stub_ = SuggestionPopupIpcStub;

  enum MessageId : uint32_t {
    kShowSuggestionPopupId = 0x63a0fa3c,
    kHideSuggestionPopupId = 0x6df135e7,
  };

  virtual ~SuggestionPopupIpc() = default;

  // `bounds`: the form element, in the page's coordinates; `values` and `labels` pair up.
  virtual void ShowSuggestionPopup(const gfx::RectF& bounds,
                                   const std::vector<std::u16string>& values,
                                   const std::vector<std::u16string>& labels) = 0;
  virtual void HideSuggestionPopup() = 0;
};

class SuggestionPopupIpcProxy : public SuggestionPopupIpc {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit SuggestionPopupIpcProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void ShowSuggestionPopup(const gfx::RectF& bounds,
                           const std::vector<std::u16string>& values,
                           const std::vector<std::u16string>& labels) override;
  void HideSuggestionPopup() override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class SuggestionPopupIpcStub {
 public:
  // As every stub: false for an id that is not the interface's (or not of this kind), or a
  // record that cannot be read (bounds with a negative width or height among them); nothing is
  // dispatched then.
  static bool Accept(SuggestionPopupIpc* impl, ipc::Message* message);
  static bool AcceptWithResponder(SuggestionPopupIpc* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace brindlex

#endif  // SRC_IPC_SUGGESTION_POPUP_IPC_H_
