/*
 * Checks how exit callbacks are ordered, nested and refused: each callback appends one letter to a
 * string, so the finished string is the running order. The strings are declared before the
 * managers because the callbacks hold raw pointers to them and may run in a manager's destructor.
 * The tests before the last use a shadowing manager, which can be made whether or not the process
 * already has one.
 */
#include "engine/base/at_exit.h"

#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

void AppendMark(void* log) {
  static_cast<std::string*>(log)->push_back('c');
}

TEST(AtExitManagerTest, RunsCallbacksNewestFirstWhenDestroyed) {
  std::string log;
  {
    ShadowingAtExitManager manager;
    EXPECT_TRUE(AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'a'; }, &log)));
    EXPECT_TRUE(AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'b'; }, &log)));
    EXPECT_TRUE(AtExitManager::RegisterCallback(&AppendMark, &log));
    EXPECT_EQ(log, "");
  }
  EXPECT_EQ(log, "cba");
}

TEST(AtExitManagerTest, CallbackRegisteredWhileProcessingRunsNext) {
  std::string log;
  {
    ShadowingAtExitManager manager;
    AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'a'; }, &log));
    // The list starts as a, b. Running b appends n behind a, so n is popped next and a last.
    AtExitManager::RegisterTask(BindOnce(
        [](std::string* log) {
          *log += 'b';
          AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'n'; }, log));
        },
        &log));
  }
  EXPECT_EQ(log, "bna");
}

TEST(AtExitManagerTest, ProcessCallbacksNowRunsThemOnce) {
  std::string log;
  ShadowingAtExitManager manager;
  AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'a'; }, &log));
  AtExitManager::ProcessCallbacksNow();
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(log, "a");
}

TEST(AtExitManagerTest, ShadowingManagerKeepsTheOuterCallbacksForTheOuterOne) {
  std::string log;
  {
    ShadowingAtExitManager outer;
    AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'o'; }, &log));
    {
      ShadowingAtExitManager inner;
      AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'i'; }, &log));
    }
    // Destroying inner drains only its own list; o waits for outer.
    EXPECT_EQ(log, "i");
  }
  EXPECT_EQ(log, "io");
}

TEST(AtExitManagerTest, ProcessWideManagerAndRegisteringWithoutOne) {
  std::string log;
  {
    // The plain constructor CHECKs that no manager exists, so this test needs a process without
    // one.
    AtExitManager manager;
    AtExitManager::RegisterTask(BindOnce([](std::string* log) { *log += 'a'; }, &log));
  }
  EXPECT_EQ(log, "a");
  // With no manager the callback is refused, not silently lost.
  EXPECT_FALSE(AtExitManager::RegisterTask(BindOnce([] {})));
}

}  // namespace
}  // namespace base
