// The native records that the runtime's own interfaces carry besides texts, numbers and
// serialised values: a page's draggable regions and the start parameters of a utility process's
// script service.
//
// Ownership: every record owns what it holds (handles and pipes included) and is moved, never
// copied. A UtilityScriptParams is filled by the utility-process launcher, moved into the
// StartScriptService call and destroyed by whoever holds it last: the launcher when the call is
// not made, the proxy once the message is written, the stub when it cannot read it, the service
// after use.
//
// Threading: plain values.
#ifndef SRC_IPC_INTERFACE_RECORDS_H_
#define SRC_IPC_INTERFACE_RECORDS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_port_descriptor.h"

namespace brindlex {

// One rectangle of a page that drags its window (or, when not draggable, is cut out of the
// region that does). Coordinates are in the page's pixels.
struct DraggableRegion {
  bool draggable = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  bool operator==(const DraggableRegion&) const = default;
};

// The end of an interface whose type the receiver knows (the network service's loader factory
// and network context): one end of a pipe and the interface version it speaks. The receiver
// wraps it into a typed pending remote.
struct PendingInterfaceEndpoint {
  PendingInterfaceEndpoint() = default;
  PendingInterfaceEndpoint(ipc::MessagePipeHandle pipe, uint32_t version)
      : pipe(std::move(pipe)), version(version) {}
  PendingInterfaceEndpoint(PendingInterfaceEndpoint&&) noexcept = default;
  PendingInterfaceEndpoint& operator=(PendingInterfaceEndpoint&&) noexcept = default;

  bool is_valid() const { return pipe.is_valid(); }

  ipc::MessagePipeHandle pipe;
  uint32_t version = 0;
};

// What a utility process needs to run the application's script.
struct UtilityScriptParams {
  UtilityScriptParams() = default;
  UtilityScriptParams(UtilityScriptParams&&) noexcept = default;
  UtilityScriptParams& operator=(UtilityScriptParams&&) noexcept = default;
  UtilityScriptParams(const UtilityScriptParams&) = delete;
  UtilityScriptParams& operator=(const UtilityScriptParams&) = delete;
  ~UtilityScriptParams() = default;

  // The script to run, as 16-bit code units.
  std::u16string script_path;
  // The arguments the script sees.
  std::vector<std::string> script_arguments;
  // Options for the script runtime of the process.
  std::vector<std::string> runtime_option_arguments;
  // The child's end of the channel to its parent.
  ipc::MessagePortDescriptor parent_port;
  // The network service's URL loader factory for the process.
  PendingInterfaceEndpoint url_loader_factory;
  // The network context that the process resolves hosts through.
  PendingInterfaceEndpoint network_context;
};

}  // namespace brindlex

#endif  // SRC_IPC_INTERFACE_RECORDS_H_
