/*
 * Gives a render process's connection a host object that carries the process id. The receiver owns
 * that object, so callers get no pointer back and have nothing to delete.
 */
#include "engine/content/spell_check_host.h"

#include <memory>
#include <utility>

#include "engine/ipc/self_owned_receiver.h"

namespace content {
namespace {

class ProcessSpellCheckHost : public SpellCheckHost {
 public:
  explicit ProcessSpellCheckHost(int process_id) : process_id_(process_id) {}
  int process_id() const { return process_id_; }

 private:
  const int process_id_;
};

}  // namespace

void SpellCheckHostBind(int process_id, ipc::PendingReceiver<SpellCheckHost> receiver) {
  ipc::MakeSelfOwnedReceiver<SpellCheckHost>(std::make_unique<ProcessSpellCheckHost>(process_id),
                                             std::move(receiver));
}

}  // namespace content
