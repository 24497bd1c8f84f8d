/*
 * Checks the per-thread entry counting directly, then checks that tasks posted to both kinds of
 * COM runner see a single-threaded apartment.
 */
#include "winsys/com/apartment.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/waitable_event.h"
#include "winsys/com/com_task_runner.h"

namespace winsys {
namespace {

TEST(ApartmentTest, EntriesAreCountedPerThreadAndKindsDoNotMix) {
  // A new thread starts with no apartment and no entries, whatever the test runner's own thread
  // has done.
  std::thread([] {
    EXPECT_EQ(CurrentApartment(), Apartment::kNone);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
    CoUninitialize();
    EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
    CoUninitialize();
    EXPECT_EQ(CurrentApartment(), Apartment::kNone);
    {
      ScopedComInitializer multi(COINIT_MULTITHREADED);
      EXPECT_TRUE(multi.Succeeded());
      // The default flags ask for a single-threaded apartment, which is refused here, so this
      // object's destructor must not give up an entry.
      ScopedComInitializer single;
      EXPECT_FALSE(single.Succeeded());
      EXPECT_EQ(CurrentApartment(), Apartment::kMultiThreaded);
    }
    // `single` is destroyed first and leaves the count at 1; `multi` then takes it to 0.
    EXPECT_EQ(CurrentApartment(), Apartment::kNone);
  }).join();
}

TEST(ApartmentTest, RunnersRunTheirTasksInASingleThreadedApartment) {
  for (bool shared : {false, true}) {
    std::shared_ptr<base::SingleThreadTaskRunner> runner =
        shared ? CreateComSingleThreadTaskRunner() : CreateComStaTaskRunner("ApartmentTest");
    base::WaitableEvent ran;
    Apartment seen = Apartment::kNone;
    runner->PostTask(FROM_HERE, base::BindOnce(
                                    [](Apartment* seen, base::WaitableEvent* ran) {
                                      *seen = CurrentApartment();
                                      ran->Signal();
                                    },
                                    &seen, &ran));
    // The task writes to `seen` and `ran` on this stack, so the test must wait before reading the
    // result or leaving the scope.
    ran.Wait();
    EXPECT_EQ(seen, Apartment::kSingleThreaded) << shared;
  }
}

}  // namespace
}  // namespace winsys
