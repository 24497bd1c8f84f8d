/*
 * Checks when task observers hear about the tasks a thread's loop runs. Tasks and observers append
 * to one shared journal, so a single comparison proves both which notifications came and where
 * they fell around the task bodies. Two tests run the loop on the test's own thread with RunLoop;
 * the last one uses a second Thread and posts its CurrentThread calls there, because those calls
 * act on the loop of whichever thread makes them.
 */
#include "engine/base/current_thread.h"

#include <string>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread.h"
#include "engine/base/waitable_event.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// Writes every notification into a shared journal, beside what the tasks write there.
class JournalObserver : public TaskObserver {
 public:
  // The name prefixes the entries, which tells two observers of one journal apart. The journal is
  // borrowed and must outlive the observer. Appends take no lock, so a journal filled on another
  // thread is read only after that thread has been stopped.
  JournalObserver(std::string name, std::vector<std::string>* journal)
      : name_(std::move(name)), journal_(journal) {}

  void WillProcessTask() override { journal_->push_back(name_ + " will"); }
  void DidProcessTask() override { journal_->push_back(name_ + " did"); }

 private:
  const std::string name_;
  std::vector<std::string>* const journal_;
};

TEST(CurrentThreadTest, ObserversBracketEveryTaskOfTheLoop) {
  SingleThreadTaskExecutor executor;
  std::vector<std::string> journal;
  JournalObserver observer("observer", &journal);
  ASSERT_TRUE(CurrentThread::IsSet());
  CurrentThread::AddTaskObserver(&observer);
  // The tasks run later, after this loop has ended. Binding `task` is fine then because it points
  // at a string literal, and `journal` lives until the end of the test.
  for (const char* task : {"first", "second"}) {
    executor.task_runner()->PostTask(FROM_HERE,
                                     BindOnce([](std::vector<std::string>* journal,
                                                 const char* name) { journal->push_back(name); },
                                              &journal, task));
  }
  // Posting only queues the tasks; both run inside this call, so the observer must already be
  // added by now and must stay until it returns.
  RunLoop().RunUntilIdle();
  CurrentThread::RemoveTaskObserver(&observer);
  EXPECT_EQ(journal, (std::vector<std::string>{"observer will", "first", "observer did",
                                               "observer will", "second", "observer did"}));

  // Emptied so that the last check sees only what is written after the removal.
  journal.clear();
  executor.task_runner()->PostTask(FROM_HERE, BindOnce([] {}));
  RunLoop().RunUntilIdle();
  EXPECT_TRUE(journal.empty()) << "a removed observer is told nothing";
}

TEST(CurrentThreadTest, ChangesDuringATask) {
  SingleThreadTaskExecutor executor;
  std::vector<std::string> journal;
  JournalObserver added("added", &journal);
  JournalObserver removed("removed", &journal);
  CurrentThread::AddTaskObserver(&removed);
  // `removed` is registered before the task starts and hears its beginning, then leaves before its
  // end. `added` arrives in the middle and hears only the end. The one task thus yields exactly
  // one entry from each.
  executor.task_runner()->PostTask(FROM_HERE, BindOnce(
                                                  [](TaskObserver* added, TaskObserver* removed) {
                                                    CurrentThread::AddTaskObserver(added);
                                                    CurrentThread::RemoveTaskObserver(removed);
                                                  },
                                                  &added, &removed));
  RunLoop().RunUntilIdle();
  // `added` is still registered after the loop has gone idle, and it has to be taken off before it
  // is destroyed at the end of the test.
  CurrentThread::RemoveTaskObserver(&added);
  EXPECT_EQ(journal, (std::vector<std::string>{"removed will", "added did"}));
}

TEST(CurrentThreadTest, EachThreadHasItsOwnLoop) {
  EXPECT_FALSE(CurrentThread::IsSet());
  Thread thread("Observed");
  ASSERT_TRUE(thread.Start());
  std::vector<std::string> journal;
  JournalObserver observer("thread", &journal);
  WaitableEvent done;
  // Adds the observer from inside a task, so the first thing it can hear is the end of this same
  // task: "thread did".
  thread.task_runner()->PostTask(FROM_HERE, BindOnce(
                                                [](TaskObserver* observer) {
                                                  EXPECT_TRUE(CurrentThread::IsSet());
                                                  CurrentThread::AddTaskObserver(observer);
                                                },
                                                &observer));
  // The observer hears this second task begin, "thread will", and is then removed, so no second
  // "did" follows. That is why the expected journal has "did" before "will".
  thread.task_runner()->PostTask(FROM_HERE, BindOnce(
                                                [](TaskObserver* observer, WaitableEvent* done) {
                                                  CurrentThread::RemoveTaskObserver(observer);
                                                  done->Signal();
                                                },
                                                &observer, &done));
  // Returns once the second task has removed the observer. The explicit Stop() comes before the
  // journal is read and before the observer and the journal, declared after `thread`, are
  // destroyed.
  done.Wait();
  thread.Stop();
  EXPECT_EQ(journal, (std::vector<std::string>{"thread did", "thread will"}));
  EXPECT_FALSE(CurrentThread::IsSet()) << "the other thread's loop is not this thread's";
}

}  // namespace
}  // namespace base
