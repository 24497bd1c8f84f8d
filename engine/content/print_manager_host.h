// PrintManagerHost: what a frame's document tells the print manager of its page (window.print(),
// the pages it laid out, a print that failed), on the frame's channel. The embedder serves it
// with one print manager per page. TODO: its methods, with printing; until then a manager keeps
// the connections and refuses every message.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PRINT_MANAGER_HOST_H_
#define ENGINE_CONTENT_PRINT_MANAGER_HOST_H_

#include "engine/ipc/methodless_interface.h"

namespace content {

class PrintManagerHost : public ipc::MethodlessInterface<PrintManagerHost> {
 public:
  static constexpr char Name_[] = "brindlex.engine.PrintManagerHost";
};

}  // namespace content

#endif  // ENGINE_CONTENT_PRINT_MANAGER_HOST_H_
