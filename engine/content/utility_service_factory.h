// UtilityServiceFactory: the services a utility process can run, by interface name, and the ones
// it runs. The utility main asks the client to fill it (ContentUtilityClient), then runs the one
// service its channel was started for.
//
//   void MyClient::RegisterMainThreadServices(content::UtilityServiceFactory& services) {
//     services.Add<mojom::Echo>(base::BindRepeating(
//         [](ipc::PendingReceiver<mojom::Echo> receiver, base::OnceClosure ended) {
//           return std::make_unique<EchoService>(std::move(receiver), std::move(ended));
//         }));
//   }
//
// A running service owns its receiver and calls `ended` once its connection is over (closed by
// either side, with or without a reason); the factory then deletes it, from a task of its own, so
// that a service may say so from inside its own call. When the last running service has gone the
// factory's `all_ended` closure runs (the utility main's loop quits).
//
// Ownership: the utility main owns the factory; the factory owns the running services.
// Threading: the utility process's main thread.
#ifndef ENGINE_CONTENT_UTILITY_SERVICE_FACTORY_H_
#define ENGINE_CONTENT_UTILITY_SERVICE_FACTORY_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {

// What a running service is to the factory: something to delete.
class UtilityService {
 public:
  virtual ~UtilityService() = default;
};

class UtilityServiceFactory {
 public:
  // Makes a service on `pipe`; `ended` is for the service to run once its connection is over.
  using Runner =
      base::RepeatingCallback<std::unique_ptr<UtilityService>(ipc::MessagePipeHandle pipe,
                                                              base::OnceClosure ended)>;

  explicit UtilityServiceFactory(base::OnceClosure all_ended);
  UtilityServiceFactory(const UtilityServiceFactory&) = delete;
  UtilityServiceFactory& operator=(const UtilityServiceFactory&) = delete;
  ~UtilityServiceFactory();

  // A service for receivers of `Interface`; `make` takes the typed receiver.
  template <typename Interface, typename Make>
  void Add(Make make) {
    AddRunner(Interface::Name_,
              base::BindRepeating(
                  [](Make make, ipc::MessagePipeHandle pipe, base::OnceClosure ended) {
                    return std::unique_ptr<UtilityService>(
                        make(ipc::PendingReceiver<Interface>(std::move(pipe)), std::move(ended)));
                  },
                  make));
  }
  // A second runner under one name replaces the first.
  void AddRunner(std::string_view interface_name, Runner runner);

  bool HasService(std::string_view interface_name) const;
  // Runs the service `interface_name` on `pipe`; false (and the pipe closed) when there is none.
  bool RunService(std::string_view interface_name, ipc::MessagePipeHandle pipe);

  size_t running_count() const { return running_.size(); }

 private:
  void OnServiceEnded(int id);

  std::map<std::string, Runner, std::less<>> runners_;
  std::map<int, std::unique_ptr<UtilityService>> running_;
  int last_id_ = 0;
  base::OnceClosure all_ended_;
  base::WeakPtrFactory<UtilityServiceFactory> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_UTILITY_SERVICE_FACTORY_H_
