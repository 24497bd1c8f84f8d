/*
 * Exercises completion ports, events and processes through their public calls, with real threads,
 * a forked child and real shell programs in place of fakes. Each test creates the handles it
 * needs. Several checks depend on order: the last error is read straight after the call that set
 * it, and on the thread that made that call. Short sleeps give another thread or process time to
 * reach the state under test.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/kernel/completion_port.h"
#include "winsys/kernel/event.h"
#include "winsys/kernel/process.h"
#include "winsys/kernel/wait.h"
#include "winsys/testing/kernel_testing.h"

namespace winsys {
namespace {

// Passing INVALID_HANDLE_VALUE with no existing port asks for a new port that is tied to no file.
HANDLE NewPort(DWORD concurrency = 1) {
  return CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, concurrency);
}

TEST(CompletionPortTest, PacketsComeOutInOrderWithTheirValues) {
  HANDLE port = NewPort(2);
  ASSERT_NE(port, nullptr);
  DWORD concurrency = 0;
  ASSERT_TRUE(testing::GetCompletionPortConcurrency(port, &concurrency));
  EXPECT_EQ(concurrency, 2u);

  // The two structures serve only as distinct addresses; the test compares the pointers and never
  // reads the contents.
  OVERLAPPED first, second;
  ASSERT_TRUE(PostQueuedCompletionStatus(port, 7, 11, &first));
  ASSERT_TRUE(PostQueuedCompletionStatus(port, 0, 0, nullptr));
  ASSERT_TRUE(PostQueuedCompletionStatus(port, 9, 13, &second));
  EXPECT_EQ(testing::QueuedCompletionPacketCount(port), 3u);

  struct Expected {
    DWORD bytes;
    ULONG_PTR key;
    OVERLAPPED* overlapped;
  } const expected[] = {{7, 11, &first}, {0, 0, nullptr}, {9, 13, &second}};
  for (const Expected& e : expected) {
    // The outputs start with values that the middle packet does not carry. Its zeros and null
    // therefore show that the call wrote all three outputs, and that a packet with a null pointer
    // still counts as a success.
    DWORD bytes = 1234;
    ULONG_PTR key = 1234;
    OVERLAPPED* overlapped = &first;
    ASSERT_TRUE(GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, 0));
    EXPECT_EQ(bytes, e.bytes);
    EXPECT_EQ(key, e.key);
    EXPECT_EQ(overlapped, e.overlapped);
  }
  EXPECT_TRUE(CloseHandle(port));
}

TEST(CompletionPortTest, TimeoutClosedPortAndWrongHandlesFail) {
  HANDLE port = NewPort();
  DWORD bytes;
  ULONG_PTR key;
  OVERLAPPED dummy;
  // Starts non-null so that the check below shows a timed-out call clearing the pointer, which is
  // how callers tell an empty wait from a packet.
  OVERLAPPED* overlapped = &dummy;
  EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, 20));
  EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
  EXPECT_EQ(overlapped, nullptr);

  // Closing the port ends a wait that has no limit.
  std::thread waiter([port] {
    DWORD bytes;
    ULONG_PTR key;
    OVERLAPPED* overlapped;
    EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, INFINITE));
    // The last error is kept per thread, so it has to be checked here and not after the join.
    EXPECT_EQ(GetLastError(), ERROR_ABANDONED_WAIT_0);
  });
  // Gives the waiter time to block inside the port, so that the close ends a wait in progress. The
  // join must follow the close, since nothing else ends that wait.
  usleep(20000);
  EXPECT_TRUE(CloseHandle(port));
  waiter.join();

  EXPECT_FALSE(PostQueuedCompletionStatus(port, 0, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(port));
  // An event is a live handle of the wrong kind, and is refused just as a closed port is.
  HANDLE event = CreateEventW(nullptr, true, false, u"");
  EXPECT_FALSE(PostQueuedCompletionStatus(event, 0, 0, nullptr));
  EXPECT_EQ(CreateIoCompletionPort(event, nullptr, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

TEST(EventTest, ManualAndAutoReset) {
  HANDLE manual = CreateEventW(nullptr, true, false, u"");
  HANDLE automatic = CreateEventW(nullptr, false, true, u"");
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(manual));
  // Waiting twice shows that a wait does not use up a manual-reset event.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);

  // The automatic event was created signalled: the first wait takes that signal and the second
  // finds none.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);

  // The delay makes it likely that the main thread is already blocked. The result is the same if
  // the set comes first, because the signal stays until one wait takes it.
  std::thread setter([automatic] {
    usleep(10000);
    SetEvent(automatic);
  });
  EXPECT_EQ(WaitForSingleObject(automatic, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(manual);
  CloseHandle(automatic);
  // Handle values are never reused, so this closed value cannot name a newer object by chance.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(EventTest, NamedEventIsSharedWithAnotherProcessAndGoneAfterTheLastClose) {
  // The process id in the name keeps test runs going on at the same time from meeting on one
  // event.
  const std::u16string name =
      u"Local\\winsys-kernel-test-" + base::ASCIIToUTF16(std::to_string(getpid()));
  HANDLE event = CreateEventW(nullptr, true, false, name);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // A second handle on the same event in this process; both have to be closed before the name is
  // free again.
  HANDLE again = CreateEventW(nullptr, true, false, name);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens the event by name instead of using its forked copy of the handle, so the
    // lookup by name is what gets tested.
    HANDLE theirs = CreateEventW(nullptr, true, false, name);
    const bool opened = theirs && GetLastError() == ERROR_ALREADY_EXISTS;
    // _exit skips the exit handlers copied from the parent. Status 0 means that opening, setting
    // and closing all succeeded.
    _exit(opened && SetEvent(theirs) && CloseHandle(theirs) ? 0 : 1);
  }
  // The limit turns a child that never sets the event into a failure instead of a hang. As the
  // event is manual-reset, a set made before this wait begins is not lost.
  EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  CloseHandle(again);
  CloseHandle(event);

  // A new event under the name starts afresh.
  HANDLE fresh = CreateEventW(nullptr, true, false, name);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The child left the old event signalled, so a timeout here proves that none of its state
  // survived.
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
  CloseHandle(fresh);

  // 201 characters, one more than the limit of 200.
  EXPECT_EQ(CreateEventW(nullptr, true, false, std::u16string(kMaxEventNameLength + 1, u'x')),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ProcessTest, StartsARealProgramWaitsForItAndReadsItsExitCode) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const std::string out = dir.GetPath().Append("creator").value();
  // The double quotes make the whole script one argument for the shell, while the single quotes
  // pass through for the shell itself to read. The sleep keeps the program running during the
  // checks for STILL_ACTIVE and the two opens.
  const std::u16string line = u"/bin/sh -c \"echo $WINSYS_CREATOR_PROCESS_ID > '" +
                              base::UTF8ToUTF16(out) + u"'; sleep 0.2; exit 3\"";
  PROCESS_INFORMATION started;
  ASSERT_TRUE(CreateProcessW(line, &started));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(started.process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  // A second handle with only the right to wait, and one without it.
  HANDLE watcher = OpenProcess(SYNCHRONIZE, false, started.process_id);
  ASSERT_NE(watcher, nullptr);
  DWORD access = 0;
  ASSERT_TRUE(testing::GetProcessHandleAccess(watcher, &access));
  EXPECT_EQ(access, SYNCHRONIZE);
  HANDLE reader = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, false, started.process_id);
  // The missing right makes the wait fail at once, before the state of the process is looked at.
  EXPECT_EQ(WaitForSingleObject(reader, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_EQ(WaitForSingleObject(watcher, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(started.process, &code));
  EXPECT_EQ(code, 3u);
  std::string creator;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(out), &creator));
  EXPECT_EQ(creator, std::to_string(getpid()) + "\n");

  // An ended process can no longer be opened.
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, false, started.process_id), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  for (HANDLE handle : {watcher, reader, started.process})
    CloseHandle(handle);

  PROCESS_INFORMATION missing;
  EXPECT_FALSE(CreateProcessW(u"/nonexistent/program arg", &missing));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(ProcessTest, BasicInformationNamesTheCreator) {
  auto query = reinterpret_cast<NtQueryInformationProcessFunction>(
      GetNativeProcAddress("NtQueryInformationProcess"));
  ASSERT_NE(query, nullptr);
  PROCESS_BASIC_INFORMATION info;
  EXPECT_EQ(query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof(info), nullptr),
            STATUS_SUCCESS);
  EXPECT_EQ(info.inherited_from_unique_process_id, static_cast<ULONG_PTR>(getppid()));
  // Class 7 is not ProcessBasicInformation, and failing statuses are negative.
  EXPECT_LT(query(GetCurrentProcess(), 7, &info, sizeof(info), nullptr), 0);

  // The switch applies to the whole process, so it is turned back before the test ends.
  testing::SetNativeQueryHidden(true);
  EXPECT_EQ(GetNativeProcAddress("NtQueryInformationProcess"), nullptr);
  testing::SetNativeQueryHidden(false);
  EXPECT_EQ(GetNativeProcAddress("NtOtherThing"), nullptr);
}

TEST(ProcessTest, CommandLineParsingTable) {
  struct Case {
    std::u16string_view line;
    std::vector<std::u16string> arguments;
  } const cases[] = {
      {u"prog", {u"prog"}},
      {u"\"C:\\Program Files\\a.exe\" x", {u"C:\\Program Files\\a.exe", u"x"}},
      {u"p a  b\tc", {u"p", u"a", u"b", u"c"}},
      {u"p \"a b\"", {u"p", u"a b"}},
      {u"p a\\\\b", {u"p", u"a\\\\b"}},
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},
      {u"p a\\\"b", {u"p", u"a\"b"}},
      {u"p \"\"", {u"p", u""}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},
  };
  // The line is added to the message because a failure would not otherwise say which row it came
  // from.
  for (const Case& c : cases)
    EXPECT_EQ(CommandLineToArgvW(c.line), c.arguments) << base::UTF16ToUTF8(c.line);
}

}  // namespace
}  // namespace winsys
