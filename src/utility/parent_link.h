// ParentLink: a utility process's end of its message channel to the main process, one per
// process. The main process's utility-process object holds the other end; the two speak the port
// message of src/ipc/message_port_message.h, as message ports do.
//
//   const parent = process._linkedBinding('brindlex_utility_parent_port').getParentChannel();
//   parent.on('message', ({ data, ports }) => parent.postMessage(data));
//   parent.start();
//
// The link is connected (paused) when the script service starts, before the script runs, so
// messages the parent sends early wait in the channel; start() delivers them, in order, and every
// later one, as kMessagePortMessageEvent with the value under kMessagePortDataKey and the ports the
// parent transferred (new, not started MessagePortObjects) under kMessagePortPortsKey. pause()
// holds delivery again. The parent's end closing (or a message that cannot be read) closes the
// link for good, silently; posting on a closed link does nothing. A value that cannot be cloned
// throws in the script, and nothing is sent.
//
// Ownership: made on first use and never destroyed while the process runs: its wrapper is held
// strongly (listeners keep hearing messages whatever the script keeps), and the wrapper owns it.
// Threading: the utility process's main thread, in its script engine instance.
#ifndef SRC_UTILITY_PARENT_LINK_H_
#define SRC_UTILITY_PARENT_LINK_H_

#include <v8.h>

#include <string_view>

#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_port_endpoint.h"
#include "engine/v8/arguments.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kParentLinkTypeName[] = "ParentPort";
// The module's one function: the link's wrapper.
inline constexpr std::string_view kParentLinkGetFunction = "getParentChannel";
// The link's methods.
inline constexpr std::string_view kParentLinkPostMethod = "postMessage";
inline constexpr std::string_view kParentLinkStartMethod = "start";
inline constexpr std::string_view kParentLinkPauseMethod = "pause";
static_assert(kParentLinkGetFunction.size() == 16);

class ParentLink final : public WrappedNativeObject, private ipc::MessagePortEndpoint::Client {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kParentLinkTypeName};

  // The process's link, made when there is none.
  static ParentLink* Get();

  ~ParentLink() override;

  // Takes `descriptor`'s pipe as the channel (replacing an earlier one), delivery paused.
  void Connect(ipc::MessagePortDescriptor descriptor);
  bool closed() const { return endpoint_.closed(); }

  // The wrapper, made in the current context of `isolate` on the first call.
  v8::Local<v8::Object> GetOrCreateWrapper(v8::Isolate* isolate);

  // Script methods. Post: (value).
  void Post(v8_helpers::Arguments* arguments);
  void Start();
  void Pause();

 private:
  ParentLink();

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // ipc::MessagePortEndpoint::Client:
  bool OnPortMessage(ipc::Message* message) override;
  void OnPortClosed() override {}
  void OnPortPinChanged(bool pinned) override {}

  v8::Global<v8::Object> pin_;
  ipc::MessagePortEndpoint endpoint_{this};
};

// The module's initialiser: kParentLinkGetFunction on `exports`.
void InitializeParentLinkModule(v8::Local<v8::Object> exports,
                                v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context,
                                void* priv);

}  // namespace brindlex

#endif  // SRC_UTILITY_PARENT_LINK_H_
