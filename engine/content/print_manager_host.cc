/*
 * Carries the one-way print request over IPC: the proxy turns the call into a message without
 * fields, and the stub turns a message with that id back into a call on the implementation.
 */
#include "engine/content/print_manager_host.h"

#include <utility>

#include "engine/ipc/message_builder.h"

namespace content {
namespace {

constexpr ipc::RecordLayout kEmptyParams{.size = 8};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "ScriptedPrint", .id = PrintManagerHost::kScriptedPrintId, .params = &kEmptyParams},
};
constexpr ipc::InterfaceInfo kInfo{.name = PrintManagerHost::Name_, .methods = kMethods};

}  // namespace

const ipc::InterfaceInfo& PrintManagerHost::Info_() {
  return kInfo;
}

void PrintManagerHostProxy::ScriptedPrint() {
  ipc::Message message = ipc::MessageBuilder(kScriptedPrintId, 0, kEmptyParams.size).Finish();
  client_->SendMessage(&message);
}

bool PrintManagerHostStub::Accept(PrintManagerHost* impl, ipc::Message* message) {
  switch (message->name()) {
    case PrintManagerHost::kScriptedPrintId:
      impl->ScriptedPrint();
      return true;
    // An unknown id calls nothing and is reported as not accepted.
    default:
      return false;
  }
}

bool PrintManagerHostStub::AcceptWithResponder(PrintManagerHost* impl,
                                               ipc::Message* message,
                                               ipc::Responder responder) {
  // The interface's one method has no answer, so a message that expects one is refused here.
  return false;
}

}  // namespace content
