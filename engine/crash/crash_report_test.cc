/*
 * Tests the report writer, the maps parser, the upload list and the crash handler. The first three
 * are checked by giving fixed input and comparing the result, with reports read back from disk
 * through ReadReport(). The handler test runs RunCrashHandler() on a thread of its own and plays
 * the clients over a local socket, message by message. There the order matters: the socket listens
 * before anyone connects, the client waits for the handler's answer before looking for the file,
 * and the initial connection is closed before the thread is joined.
 */
#include "engine/crash/crash_report.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/values.h"
#include "engine/crash/crash_handler.h"
#include "engine/crash/crash_handler_protocol.h"
#include "engine/crash/crash_upload_list.h"

namespace crash_kit {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a file that does
// not parse is recorded as a failure and gives an empty dictionary.
base::Value::Dict ReadReport(const base::FilePath& file) {
  std::string text;
  EXPECT_TRUE(base::ReadFileToString(file, &text));
  std::optional<base::Value> value = base::JSONReader::Read(text);
  EXPECT_TRUE(value && value->is_dict()) << text;
  return value && value->is_dict() ? std::move(value->GetDict()) : base::Value::Dict();
}

TEST(CrashReportTest, WritesEveryPartOfACrashAndOnlyTheBasicsWithout) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  CrashReport report;
  report.product = "Product";
  report.version = "1.0";
  report.process_type = "renderer";
  report.pid = 42;
  report.annotations = {{"process_type", "renderer"}, {"user", "ada"}};
  report.extras = {{"prod", "Product"}};

  // The folder "made" does not exist yet, so this also covers its creation.
  const std::optional<base::FilePath> plain =
      WriteCrashReport(report, temp.GetPath().Append("made"), "plain.json");
  ASSERT_TRUE(plain);
  base::Value::Dict dict = ReadReport(*plain);
  EXPECT_EQ(*dict.FindString(kReportProcessTypeKey), "renderer");
  EXPECT_EQ(*dict.FindDict(kReportAnnotationsKey)->FindString("user"), "ada");
  EXPECT_EQ(*dict.FindDict(kReportExtrasKey)->FindString("prod"), "Product");
  EXPECT_FALSE(dict.Find(kReportSignalKey));
  EXPECT_FALSE(dict.Find(kReportStackKey));

  CrashState crash;
  crash.signal_number = 11;
  // Wider than 32 bits, to show that the address is not cut; the registers below cover the two
  // ends of the range, all bits set and zero.
  crash.fault_address = 0xdeadbeef00ull;
  crash.thread_id = 43;
  crash.registers = {{"rip", 0xffffffffffffffffull}, {"rsp", 0}};
  crash.stack_start = 0x7ffc0000;
  // The length is given because the first byte is NUL: built from the literal alone, the string
  // would be empty.
  crash.stack_bytes = std::string("\x00\x01\xab\xff", 4);
  crash.modules = {{"/usr/bin/x", 0x1000, 0x2000, 0x10}};
  report.crash = crash;
  const std::optional<base::FilePath> crashed = WriteCrashReport(report, temp.GetPath(), "c.json");
  ASSERT_TRUE(crashed);
  dict = ReadReport(*crashed);
  EXPECT_EQ(dict.FindInt(kReportSignalKey), 11);
  EXPECT_EQ(*dict.FindString(kReportFaultAddressKey), "0xdeadbeef00");
  EXPECT_EQ(*dict.FindDict(kReportRegistersKey)->FindString("rip"), "0xffffffffffffffff");
  EXPECT_EQ(*dict.FindDict(kReportRegistersKey)->FindString("rsp"), "0x0");
  const base::Value::Dict* stack = dict.FindDict(kReportStackKey);
  ASSERT_TRUE(stack);
  EXPECT_EQ(*stack->FindString(kReportStackStartKey), "0x7ffc0000");
  EXPECT_EQ(stack->FindInt(kReportStackSizeKey), 4);
  EXPECT_EQ(*stack->FindString(kReportStackBytesKey), "0001abff");
  const base::Value::List* modules = dict.FindList(kReportModulesKey);
  ASSERT_TRUE(modules && modules->size() == 1);
  EXPECT_EQ(*(*modules)[0].GetDict().FindString(kReportModulePathKey), "/usr/bin/x");
  EXPECT_EQ(*(*modules)[0].GetDict().FindString(kReportModuleOffsetKey), "0x10");

  // A folder below a file cannot be made: nothing is written.
  ASSERT_TRUE(base::WriteFile(temp.GetPath().Append("file"), "x"));
  // The path's parent is the plain file written above, so creating the directory has to fail.
  EXPECT_FALSE(WriteCrashReport(report, temp.GetPath().Append("file/below"), "c.json"));
  EXPECT_FALSE(WriteCrashReport(report, base::FilePath(), "c.json"));
}

TEST(CrashReportTest, ModulesAreTheExecutableFileMappings) {
  // Two of the seven lines remain. The first lacks x, [vdso] has no slash, the rw-p line has only
  // five fields, "garbage line" has two, and "zz-yy" is not hexadecimal.
  const std::vector<CrashModule> modules = ModulesFromMaps(
      "55d0c0000000-55d0c0001000 r--p 00000000 08:01 123 /usr/bin/app\n"
      "55d0c0001000-55d0c0005000 r-xp 00001000 08:01 123 /usr/bin/app\n"
      "7f0000000000-7f0000001000 r-xp 00000000 00:00 0 [vdso]\n"
      "7f0000002000-7f0000003000 rw-p 00000000 00:00 0\n"
      "7f0000004000-7f0000005000 r-xp 00002000 08:01 9 /opt/a lib/with space.so\n"
      "garbage line\n"
      "zz-yy r-xp 0 0 0 /bad\n");
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].path, "/usr/bin/app");
  EXPECT_EQ(modules[0].start, 0x55d0c0001000ull);
  EXPECT_EQ(modules[0].end, 0x55d0c0005000ull);
  EXPECT_EQ(modules[0].offset, 0x1000ull);
  // Splitting at spaces breaks this path into several fields, so the parser has to take it from
  // the line itself.
  EXPECT_EQ(modules[1].path, "/opt/a lib/with space.so");
}

TEST(CrashUploadListTest, NewestFirstAndBadLinesSkipped) {
  // Skipped are ",noid" (no time), "abc,bad" (not a number) and "200," (no id). That leaves 100
  // and 300, which come back in reverse.
  const std::vector<UploadedCrashReport> reports =
      ParseCrashUploadList("100,old\n,noid\nabc,bad\n200,\n300,new\n");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].upload_id, "new");
  EXPECT_EQ(reports[0].upload_time.InSecondsFSinceUnixEpoch(), 300);
  EXPECT_EQ(reports[1].upload_id, "old");
  EXPECT_TRUE(LoadCrashUploadList(base::FilePath("/nonexistent")).empty());
}

// A handler on a thread, and a client that speaks the protocol by hand.
class CrashHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    // This socket type keeps message boundaries, so one send() arrives as one message and the
    // protocol needs no length field to separate them.
    listen_fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(listen_fd_, 0);
    address_.sun_family = AF_UNIX;
    // The process id keeps test runs that go on at the same time from binding the same name.
    const std::string name = "crash-handler-test-" + std::to_string(::getpid());
    // The first byte of sun_path stays NUL, which on Linux puts the name in the abstract
    // namespace: no file appears and none has to be removed.
    std::memcpy(address_.sun_path + 1, name.data(), name.size());
    // Every byte within the length belongs to an abstract name, so the length ends right after the
    // name; passing the full structure size would make the padding part of it.
    length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ASSERT_EQ(::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address_), length_), 0);
    // From here on connect() succeeds even before the handler thread runs, since the connection
    // waits in the queue.
    ASSERT_EQ(::listen(listen_fd_, 8), 0);
  }

  int Connect() {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address_), length_), 0);
    return fd;
  }

  // The message is the four bytes of the kind in the machine's own order, then the body as it is,
  // without a terminator.
  static void Send(int fd, uint32_t kind, std::string_view body = {}) {
    std::string message(sizeof(kind), '\0');
    std::memcpy(message.data(), &kind, sizeof(kind));
    message.append(body);
    // ASSERT is allowed here because the function returns void; MSG_NOSIGNAL turns a closed peer
    // into an error instead of a SIGPIPE that would end the test.
    ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
  }

  base::ScopedTempDir temp_;
  int listen_fd_ = -1;
  sockaddr_un address_ = {};
  socklen_t length_ = 0;
};

TEST_F(CrashHandlerTest, WritesAToldCrashDropsABrokenPeerAndEndsWithTheInitialClient) {
  CrashHandlerOptions options;
  options.listen_fd = listen_fd_;
  options.initial_client = ::getpid();
  options.product = "Product";
  options.dump_directory = temp_.GetPath();
  options.extras = {{"ver", "1"}};
  // The initial client's connection comes first, as the main process's does.
  const int initial = Connect();
  int result = -1;
  // The thread writes result by reference, so it may be read only after join().
  std::thread handler([&] { result = RunCrashHandler(std::move(options)); });

  // A peer that sends an annotation before any crash has begun breaks the protocol.
  const int broken = Connect();
  // A NUL parts name and value, hence the explicit length: one byte, the NUL, one byte.
  Send(broken, protocol::kCrashAnnotation, std::string("k\0v", 3));
  char byte = 0;
  // A return of 0 means the handler has closed its end; the call also waits until that has
  // happened.
  EXPECT_EQ(::recv(broken, &byte, 1, 0), 0);
  ::close(broken);

  const int client = Connect();
  protocol::CrashBeginMessage begin;
  begin.signal_number = 6;
  begin.thread_id = 7;
  begin.register_count = 2;
  begin.registers[0] = 0x10;
  std::strcpy(begin.process_type, "utility");
  // This structure is sent whole as one message and not through Send(), which would put a separate
  // kind in front of it.
  ASSERT_EQ(::send(client, &begin, sizeof(begin), MSG_NOSIGNAL),
            static_cast<ssize_t>(sizeof(begin)));
  // Nine bytes: three for "key", one for the NUL and five for "value".
  Send(client, protocol::kCrashAnnotation, std::string("key\0value", 9));
  Send(client, protocol::kCrashStack, "abcd");
  Send(client, protocol::kCrashEnd);
  // Waits for the handler's one-byte answer; looking into the folder before it arrives would race
  // with the writing of the report.
  ASSERT_EQ(::recv(client, &byte, 1, 0), 1);
  EXPECT_EQ(byte, protocol::kCrashWritten);
  ::close(client);

  std::vector<base::DirectoryEntry> entries;
  ASSERT_TRUE(base::EnumerateDirectory(temp_.GetPath(), &entries));
  // Exactly one file: the peer that broke the protocol left none, and dropping it did not stop the
  // handler from serving the next.
  ASSERT_EQ(entries.size(), 1u);
  base::Value::Dict report = ReadReport(entries[0].path);
  EXPECT_EQ(*report.FindString(kReportProcessTypeKey), "utility");
  // The test puts no process id into its messages; the client lives in this very process, so its
  // own id is expected.
  EXPECT_EQ(report.FindInt(kReportPidKey), static_cast<int>(::getpid()));
  EXPECT_EQ(report.FindInt(kReportSignalKey), 6);
  EXPECT_EQ(*report.FindDict(kReportAnnotationsKey)->FindString("key"), "value");
  EXPECT_EQ(*report.FindDict(kReportExtrasKey)->FindString("ver"), "1");
  // The characters a, b, c and d are the bytes 61, 62, 63 and 64.
  EXPECT_EQ(*report.FindDict(kReportStackKey)->FindString(kReportStackBytesKey), "61626364");
  // The client sent no modules, so the handler must have found them by itself.
  EXPECT_FALSE(report.FindList(kReportModulesKey)->empty());

  ::close(initial);
  // Relies on the close just above: the handler returns once the initial client is gone, and
  // without it join() would wait for ever.
  handler.join();
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace crash_kit
