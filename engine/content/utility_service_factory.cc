/*
 * Keeps runners by interface name and live services by id. RunService() hands a runner the pipe
 * and an `ended` closure and stores the service it returns; that closure later posts a task to
 * OnServiceEnded(), which deletes the service. Ending therefore needs a current default task
 * runner on the thread.
 */
#include "engine/content/utility_service_factory.h"

#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"

namespace content {

UtilityServiceFactory::UtilityServiceFactory(base::OnceClosure all_ended)
    : all_ended_(std::move(all_ended)) {}

UtilityServiceFactory::~UtilityServiceFactory() {
  // Goes first, so that a service that ends inside its own destructor finds no factory to call
  // back while running_ is being cleared.
  weak_factory_.InvalidateWeakPtrs();
  running_.clear();
}

void UtilityServiceFactory::AddRunner(std::string_view interface_name, Runner runner) {
  runners_[std::string(interface_name)] = std::move(runner);
}

bool UtilityServiceFactory::HasService(std::string_view interface_name) const {
  return runners_.find(interface_name) != runners_.end();
}

bool UtilityServiceFactory::RunService(std::string_view interface_name,
                                       ipc::MessagePipeHandle pipe) {
  const auto it = runners_.find(interface_name);
  if (it == runners_.end())
    return false;
  const int id = ++last_id_;
  auto ended = base::BindOnce(
      [](UtilityServiceFactory* factory, int id) {
        // Deleted from a task of its own: the service may be inside one of its own calls.
        base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
            FROM_HERE, base::BindOnce([](UtilityServiceFactory* factory,
                                         int id) { factory->OnServiceEnded(id); },
                                      factory->weak_factory_.GetWeakPtr(), id));
      },
      weak_factory_.GetWeakPtr(), id);
  std::unique_ptr<UtilityService> service = it->second.Run(std::move(pipe), std::move(ended));
  if (!service)
    return false;
  // Storing after Run() is early enough even for a service that ends while being made, since its
  // closure only posts.
  running_.emplace(id, std::move(service));
  return true;
}

void UtilityServiceFactory::OnServiceEnded(int id) {
  // Moved out first: the service's destructor may end more of the process's work.
  auto it = running_.find(id);
  if (it == running_.end())
    return;
  std::unique_ptr<UtilityService> service = std::move(it->second);
  running_.erase(it);
  service.reset();
  // Tested after the deletion, so a service started by that destructor counts as running.
  if (running_.empty() && all_ended_)
    std::move(all_ended_).Run();
}

}  // namespace content
