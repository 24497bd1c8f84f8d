// SpellCheckHost: a renderer's spelling service in the main process: the dictionaries of the
// process's pages and the words their documents check. Served per render process, since a
// renderer asks for it once for all its frames. TODO: its methods, with the spelling dictionaries;
// until then the host keeps the connection and refuses every message.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_SPELL_CHECK_HOST_H_
#define ENGINE_CONTENT_SPELL_CHECK_HOST_H_

#include "engine/ipc/methodless_interface.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {

class SpellCheckHost : public ipc::MethodlessInterface<SpellCheckHost> {
 public:
  static constexpr char Name_[] = "brindlex.engine.SpellCheckHost";
};

// A host for render process `process_id`, living as long as the connection.
void SpellCheckHostBind(int process_id, ipc::PendingReceiver<SpellCheckHost> receiver);

}  // namespace content

#endif  // ENGINE_CONTENT_SPELL_CHECK_HOST_H_
