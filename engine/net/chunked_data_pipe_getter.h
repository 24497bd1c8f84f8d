// ChunkedDataPipeGetter: a request body that streams through a data pipe and learns its length
// only later (a page's stream body, a body that a script produces). Whoever reads the body asks
// the getter once for the total size and hands it the producer end of a data pipe to write into;
// the size may arrive before, during or after the writing.
//
// Readers reach a getter through remotes (ChunkedDataPipeGetterRemote): UploadData keeps one in
// the stream's element, and each reader clones its own. Calls through a remote are delivered in
// a posted task, as over a pipe; a call that arrives after the getter is gone is dropped with its
// callback unrun. Destroying the getter disconnects every remote: each bound remote's disconnect
// handler runs, in a posted task.
//
//   class Body : public net::ChunkedDataPipeGetter { ... };
//   net::ChunkedDataPipeGetterRemote remote = body.BindNewRemote();
//   remote.set_disconnect_handler(base::BindOnce(&OnGone));
//   remote.GetSize(base::BindOnce(&OnSize));
//   remote.StartReading(std::move(producer));
//
// Ownership: the getter's owner owns it; a remote does not keep it alive. Threading: the getter
// and its remotes on one sequence (the main thread of the main process).
#ifndef ENGINE_NET_CHUNKED_DATA_PIPE_GETTER_H_
#define ENGINE_NET_CHUNKED_DATA_PIPE_GETTER_H_

#include <cstdint>
#include <memory>

#include "engine/base/callback.h"
#include "engine/ipc/data_pipe.h"

namespace net {

class ChunkedDataPipeGetterRemote;

namespace internal {
struct ChunkedDataPipeGetterConnection;
}  // namespace internal

class ChunkedDataPipeGetter {
 public:
  // `status` is 0 (net::OK) with the body's total size, or a network error with size 0.
  using GetSizeCallback = base::OnceCallback<void(int32_t status, uint64_t size)>;

  ChunkedDataPipeGetter();
  ChunkedDataPipeGetter(const ChunkedDataPipeGetter&) = delete;
  ChunkedDataPipeGetter& operator=(const ChunkedDataPipeGetter&) = delete;
  // Disconnects every remote.
  virtual ~ChunkedDataPipeGetter();

  // Answers `callback` once, now or later.
  virtual void GetSize(GetSizeCallback callback) = 0;
  // Writes the body into `producer` (from its start, each time it is called), closing it at the
  // end or on failure.
  virtual void StartReading(ipc::DataPipeProducer producer) = 0;

  // A new remote connected to this getter.
  ChunkedDataPipeGetterRemote BindNewRemote();

 private:
  const std::shared_ptr<internal::ChunkedDataPipeGetterConnection> connection_;
};

class ChunkedDataPipeGetterRemote {
 public:
  // An unbound remote.
  ChunkedDataPipeGetterRemote();
  ChunkedDataPipeGetterRemote(ChunkedDataPipeGetterRemote&& other) noexcept;
  ChunkedDataPipeGetterRemote& operator=(ChunkedDataPipeGetterRemote&& other) noexcept;
  // Resets.
  ~ChunkedDataPipeGetterRemote();

  // Bound from BindNewRemote() or Clone() until reset(); a remote whose getter went stays bound
  // (its calls are dropped), as a pipe whose peer closed does.
  bool is_bound() const { return state_ != nullptr; }

  void GetSize(ChunkedDataPipeGetter::GetSizeCallback callback);
  void StartReading(ipc::DataPipeProducer producer);
  // Another remote to the same getter; unbound when this one is unbound.
  ChunkedDataPipeGetterRemote Clone() const;

  // Runs once, in a posted task, when the getter goes while this remote is bound. Replaces an
  // earlier handler.
  void set_disconnect_handler(base::OnceClosure handler);
  // Unbinds: no handler runs, and calls are no longer sent.
  void reset();

  // What the getter's connection knows of a remote (the implementation's own).
  struct State;

 private:
  friend class ChunkedDataPipeGetter;
  explicit ChunkedDataPipeGetterRemote(
      std::shared_ptr<internal::ChunkedDataPipeGetterConnection> connection);

  std::shared_ptr<State> state_;
};

}  // namespace net

#endif  // ENGINE_NET_CHUNKED_DATA_PIPE_GETTER_H_
