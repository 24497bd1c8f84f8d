/*
 * Drives the factory with a probe service that writes its life into a shared log. The fixture's
 * runner keeps raw pointers to the probes it makes, so a test can end each by hand. Running the
 * loop until idle then lets the posted deletion happen, and the order of the log shows when it
 * did.
 */
#include "engine/content/utility_service_factory.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/ipc/message_pipe.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// Only one end leaves this function; the probe's maker drops its receiver unread, so no peer is
// needed.
ipc::MessagePipeHandle AnyPipe() {
  ipc::MessagePipe pipe;
  return std::move(pipe.handle0);
}

struct Probe {
  static constexpr char Name_[] = "brindlex.test.Probe";
};

// A service that ends when told, and records its own deletion.
class ProbeService : public UtilityService {
 public:
  ProbeService(base::OnceClosure ended, std::vector<std::string>* log)
      : ended_(std::move(ended)), log_(log) {}
  ~ProbeService() override { log_->push_back("deleted"); }
  void End() {
    log_->push_back("ended");
    std::move(ended_).Run();
    // Still alive here: the factory deletes it from a task of its own.
    log_->push_back("returned");
  }

 private:
  base::OnceClosure ended_;
  std::vector<std::string>* const log_;
};

class UtilityServiceFactoryTest : public testing::Test {
 protected:
  UtilityServiceFactoryTest()
      : factory_(base::BindOnce([](std::vector<std::string>* log) { log->push_back("all ended"); },
                                &log_)) {
    factory_.Add<Probe>([this](ipc::PendingReceiver<Probe> receiver, base::OnceClosure ended) {
      auto service = std::make_unique<ProbeService>(std::move(ended), &log_);
      // Good only until the factory deletes the probe: once services_[0] has ended and the loop
      // has run, that entry must not be used.
      services_.push_back(service.get());
      return service;
    });
  }

  base::SingleThreadTaskExecutor executor_;
  std::vector<std::string> log_;
  std::vector<ProbeService*> services_;
  // Declared last and so destroyed first: probes still running then write "deleted" to log_, which
  // has to exist.
  UtilityServiceFactory factory_;
};

TEST_F(UtilityServiceFactoryTest, RunsOnlyTheServicesItHas) {
  EXPECT_TRUE(factory_.HasService(Probe::Name_));
  EXPECT_FALSE(factory_.RunService("brindlex.test.Other", AnyPipe()));
  EXPECT_EQ(factory_.running_count(), 0u);
}

TEST_F(UtilityServiceFactoryTest, AnEndedServiceGoesLaterAndTheLastOneEndsTheFactory) {
  ASSERT_TRUE(factory_.RunService(Probe::Name_, AnyPipe()));
  ASSERT_TRUE(factory_.RunService(Probe::Name_, AnyPipe()));
  ASSERT_EQ(services_.size(), 2u);

  services_[0]->End();
  base::RunLoop().RunUntilIdle();
  // "returned" before "deleted" shows that End() finished first; "all ended" is absent because the
  // second probe still runs.
  EXPECT_EQ(log_, (std::vector<std::string>{"ended", "returned", "deleted"}));
  EXPECT_EQ(factory_.running_count(), 1u);

  log_.clear();
  services_[1]->End();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"ended", "returned", "deleted", "all ended"}));
}

}  // namespace
}  // namespace content
