/*
 * Connects a getter with its remotes through a shared connection object that outlives the getter.
 * Each remote owns a State holding that connection and its disconnect handler, and the connection
 * keeps weak pointers back to the States, so neither side keeps the other alive. Calls travel as
 * posted tasks that look up the getter only when they run. When the getter is destroyed it clears
 * the connection's pointer and posts the handlers of the remotes still registered.
 */
#include "engine/net/chunked_data_pipe_getter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"

namespace net {

// Held strongly by its remote alone, so a weak pointer to it expires once the remote is reset or
// destroyed. Moving a remote moves this object's ownership and leaves the registration valid.
struct ChunkedDataPipeGetterRemote::State {
  std::shared_ptr<internal::ChunkedDataPipeGetterConnection> connection;
  base::OnceClosure disconnect_handler;
};

namespace internal {

struct ChunkedDataPipeGetterConnection {
  // Null once the getter is gone.
  ChunkedDataPipeGetter* getter = nullptr;
  // Weak, because a State holds the connection strongly; strong pointers both ways would form a
  // cycle that is never freed.
  std::vector<std::weak_ptr<ChunkedDataPipeGetterRemote::State>> remotes;
};

}  // namespace internal

namespace {

using Connection = internal::ChunkedDataPipeGetterConnection;

// Delivers `call` to the getter from a posted task, as a message on a pipe would arrive; dropped
// (with whatever it holds) when the getter has gone by then.
void PostCall(std::shared_ptr<Connection> connection,
              base::OnceCallback<void(ChunkedDataPipeGetter*)> call) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](std::shared_ptr<Connection> connection,
                        base::OnceCallback<void(ChunkedDataPipeGetter*)> call) {
                       // Tested when the task runs, not when it is posted: the getter may be
                       // destroyed in between.
                       if (connection->getter)
                         std::move(call).Run(connection->getter);
                     },
                     std::move(connection), std::move(call)));
}

}  // namespace

ChunkedDataPipeGetter::ChunkedDataPipeGetter()
    : connection_(std::make_shared<internal::ChunkedDataPipeGetterConnection>()) {
  connection_->getter = this;
}

ChunkedDataPipeGetter::~ChunkedDataPipeGetter() {
  // Cleared first, so calls already posted find no getter and are dropped.
  connection_->getter = nullptr;
  for (const std::weak_ptr<ChunkedDataPipeGetterRemote::State>& weak : connection_->remotes) {
    if (weak.expired())
      continue;
    // Posted rather than run here, so no handler runs inside the destructor or changes the list
    // during this loop.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](std::weak_ptr<ChunkedDataPipeGetterRemote::State> weak) {
                         // Fails when the remote was reset or destroyed after the post, which is
                         // how reset() also cancels a pending disconnect. The locked pointer keeps
                         // the State alive while the handler runs.
                         std::shared_ptr<ChunkedDataPipeGetterRemote::State> state = weak.lock();
                         if (!state || !state->disconnect_handler)
                           return;
                         // The handler may destroy the remote, and with it `state`'s owner.
                         base::OnceClosure handler = std::move(state->disconnect_handler);
                         std::move(handler).Run();
                       },
                       weak));
  }
  connection_->remotes.clear();
}

ChunkedDataPipeGetterRemote ChunkedDataPipeGetter::BindNewRemote() {
  return ChunkedDataPipeGetterRemote(connection_);
}

ChunkedDataPipeGetterRemote::ChunkedDataPipeGetterRemote() = default;

ChunkedDataPipeGetterRemote::ChunkedDataPipeGetterRemote(
    std::shared_ptr<internal::ChunkedDataPipeGetterConnection> connection)
    : state_(std::make_shared<State>()) {
  state_->connection = std::move(connection);
  // A clone made after the getter has gone is bound but not registered: its calls are dropped and
  // its disconnect handler is not run.
  if (state_->connection->getter)
    state_->connection->remotes.push_back(state_);
}

ChunkedDataPipeGetterRemote::ChunkedDataPipeGetterRemote(
    ChunkedDataPipeGetterRemote&& other) noexcept = default;

ChunkedDataPipeGetterRemote& ChunkedDataPipeGetterRemote::operator=(
    ChunkedDataPipeGetterRemote&& other) noexcept {
  // Resetting first takes the old State off its connection's list. On self-assignment that would
  // discard the very State to be kept, hence the test.
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
  }
  return *this;
}

ChunkedDataPipeGetterRemote::~ChunkedDataPipeGetterRemote() {
  reset();
}

void ChunkedDataPipeGetterRemote::GetSize(ChunkedDataPipeGetter::GetSizeCallback callback) {
  // On an unbound remote the callback is destroyed without being run.
  if (!state_)
    return;
  PostCall(
      state_->connection,
      base::BindOnce([](ChunkedDataPipeGetter::GetSizeCallback callback,
                        ChunkedDataPipeGetter* getter) { getter->GetSize(std::move(callback)); },
                     std::move(callback)));
}

void ChunkedDataPipeGetterRemote::StartReading(ipc::DataPipeProducer producer) {
  if (!state_)
    return;
  PostCall(state_->connection,
           base::BindOnce(
               [](ipc::DataPipeProducer producer, ChunkedDataPipeGetter* getter) {
                 getter->StartReading(std::move(producer));
               },
               std::move(producer)));
}

ChunkedDataPipeGetterRemote ChunkedDataPipeGetterRemote::Clone() const {
  if (!state_)
    return ChunkedDataPipeGetterRemote();
  // Shares the connection but gets a State of its own, so the disconnect handler is not carried
  // over and resetting one remote leaves the other bound.
  return ChunkedDataPipeGetterRemote(state_->connection);
}

void ChunkedDataPipeGetterRemote::set_disconnect_handler(base::OnceClosure handler) {
  if (state_)
    state_->disconnect_handler = std::move(handler);
}

void ChunkedDataPipeGetterRemote::reset() {
  if (!state_)
    return;
  std::vector<std::weak_ptr<State>>& remotes = state_->connection->remotes;
  // Sweeps out expired entries along with this remote's own. The list is already empty when the
  // getter has gone.
  std::erase_if(remotes, [this](const std::weak_ptr<State>& weak) {
    return weak.expired() || weak.lock() == state_;
  });
  state_.reset();
}

}  // namespace net
