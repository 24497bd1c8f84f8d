/*
 * Builds archives from raw header bytes or with ArchiveWriter, opens them with ArchiveReader and
 * checks what parses, what is logged and which paths and bytes come back. The base fixture owns a
 * temporary folder and writes test bytes into it; the derived one adds a writer-built archive with
 * packed, empty, unpacked and linked entries, plus a parsed reader. Log expectations rely on a
 * capture object that swaps the process-wide handler, so it has to exist before the call whose
 * output is checked. Checks for fatal failures and for clean-up at exit run in a child process,
 * because the code under test ends it.
 */
#include "src/archive/archive_reader.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/string_util.h"
#include "gtest/gtest.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_integrity.h"
#include "src/archive/archive_writer.h"

namespace brindlex {
namespace {

// Shifting takes the lowest byte first whatever the host's byte order: 20 becomes 14 00 00 00 in
// hex.
std::string LittleEndian32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// A header assembled field by field, for the broken ones: size frame payload size, N, index
// frame payload size, text length, then the text as given (no padding added).
std::string RawHeader(uint32_t size_payload,
                      uint32_t index_frame_size,
                      uint32_t index_payload,
                      int32_t text_length,
                      std::string_view text) {
  // Four 4-byte fields make 16 bytes ahead of the text. Nothing checks them against each other, so
  // a test can make exactly one of them lie.
  return LittleEndian32(size_payload) + LittleEndian32(index_frame_size) +
         LittleEndian32(index_payload) + LittleEndian32(static_cast<uint32_t>(text_length)) +
         std::string(text);
}

// Every log line at WARNING or above, while alive.
class ScopedLogCapture {
 public:
  // The handler is a plain function without an object, so it finds its capture through the static
  // pointer. Only one capture may be alive at a time, and the pointer is set before the handler
  // can run.
  ScopedLogCapture() {
    lines_ = &captured_;
    base::logging::SetLogMessageHandler(&Collect);
  }
  // The handler goes first, so it is no longer installed when the pointer to this object's lines
  // is cleared. It is reset to none, not to whatever was installed before the capture.
  ~ScopedLogCapture() {
    base::logging::SetLogMessageHandler(nullptr);
    lines_ = nullptr;
  }
  const std::vector<std::string>& lines() const { return captured_; }

 private:
  static bool Collect(int severity, const char*, int, size_t start, const std::string& line) {
    // The reader's verbose messages fall below this threshold, which is why failures that it only
    // reports with VLOG count as silent in the tests.
    if (severity >= base::logging::LOGGING_WARNING && lines_) {
      // Cutting at `start` drops the logger's prefix, so a captured line begins with the message
      // itself and can be compared with the kArchive texts.
      std::string message = line.substr(start);
      if (!message.empty() && message.back() == '\n')
        message.pop_back();
      lines_->push_back(std::move(message));
    }
    return true;
  }

  static inline std::vector<std::string>* lines_ = nullptr;
  std::vector<std::string> captured_;
};

class ArchiveReaderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }

  // The write is checked with EXPECT because gtest's ASSERT macros need a function that returns
  // void.
  base::FilePath WriteBytes(std::string_view name, std::string_view bytes) {
    const base::FilePath path = temp_dir_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, bytes));
    return path;
  }

  // Parses `bytes` as an archive; the reader stays alive for further look-ups.
  std::unique_ptr<ArchiveReader> Parse(std::string_view bytes, bool* parsed) {
    // Each call writes the same file name, so callers let go of the reader from one call before
    // they make the next.
    auto reader = std::make_unique<ArchiveReader>(WriteBytes("test.vesk", bytes));
    *parsed = reader->ArchiveParseHeader();
    return reader;
  }

  // Declared in the base fixture, so it is destroyed after the members of a derived fixture: a
  // reader there closes its file and drops its copies before the folder goes.
  base::ScopedTempDir temp_dir_;
};

// The expected message shows which stage refused the bytes: the size frame silently, then N
// against the file length, then the index frame, then the JSON. A case that fails at the wrong
// stage is therefore caught too.
TEST_F(ArchiveReaderTest, HeaderFrameRules) {
  struct HeaderCase {
    const char* name;
    std::string bytes;
    bool parses;
    std::string_view logged;  // empty: nothing is logged
  };
  const std::string index = R"({"files":{}})";  // 12 bytes: no padding needed
  // For the 12-byte index the consistent values are payload 4 + 12 = 16 and N = 4 + 16 = 20. N of
  // 21 is refused because only 20 bytes follow the size frame, while N of 0 passes that check and
  // fails when no text can be read. The extra "x" puts a further byte in the file, so a text
  // length of 13 overruns the frame and not the file.
  const HeaderCase cases[] = {
      {"written by the writer", ArchiveHeaderBytes(index), true, {}},
      {"final padding missing", RawHeader(4, 10, 6, 2, "{}"), true, {}},
      // A file that does not even start like an archive is an ordinary file, silently.
      {"empty file", "", false, {}},
      {"cut inside the size frame", std::string("\x04\0\0", 3), false, {}},
      {"size frame payload too large", RawHeader(8, 20, 16, 12, index), false, {}},
      {"size frame payload empty", RawHeader(0, 20, 16, 12, index), false, {}},
      {"text", "just some text that happens to end in .vesk\n", false, {}},
      {"N beyond the file", RawHeader(4, 21, 16, 12, index), false, kArchiveIndexFrameReadFailed},
      {"N of 4 GiB", RawHeader(4, 0xffffffff, 16, 12, index), false, kArchiveIndexFrameReadFailed},
      {"N of zero", RawHeader(4, 0, 16, 12, index), false, kArchiveIndexFrameInvalid},
      {"index frame claims more than N", RawHeader(4, 20, 17, 12, index + "x"), false,
       kArchiveIndexFrameInvalid},
      {"negative text length", RawHeader(4, 20, 16, -1, index), false, kArchiveIndexFrameInvalid},
      {"text length beyond the frame", RawHeader(4, 20, 16, 13, index + "x"), false,
       kArchiveIndexFrameInvalid},
      {"text is not JSON", ArchiveHeaderBytes("{files"), false, kArchiveIndexInvalid},
      {"root is not an object", ArchiveHeaderBytes("[]"), false, kArchiveIndexInvalid},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    bool parsed = false;
    std::unique_ptr<ArchiveReader> reader = Parse(c.bytes, &parsed);
    EXPECT_EQ(parsed, c.parses);
    if (c.logged.empty()) {
      // The streamed line is evaluated only when the expectation fails, and then there is at least
      // one line to index.
      EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    } else {
      ASSERT_EQ(log.lines().size(), 1u);
      // Searching backwards from position 0 can match only at position 0, which makes this a
      // prefix test.
      EXPECT_EQ(log.lines()[0].rfind(c.logged, 0), 0u) << log.lines()[0];
      // Every message but the index one names the archive.
      if (c.logged != kArchiveIndexInvalid) {
        EXPECT_NE(log.lines()[0].find(reader->path().value()), std::string::npos);
      }
    }
    // A failed parse leaves no index behind, so even the archive root cannot be looked up.
    if (!c.parses) {
      ArchiveStats stats;
      EXPECT_FALSE(reader->ArchiveStat(base::FilePath(), &stats));
    }
  }
}

// Offsets count from N + 8 even when the index frame holds more than its text.
TEST_F(ArchiveReaderTest, ContentsStartAfterTheWholeIndexFrame) {
  const std::string index = R"({"files":{"f":{"size":3,"offset":"1"}}})";
  // The length is written into the header by hand below, so a change to the text has to change 39,
  // 48 and 52 with it.
  ASSERT_EQ(index.size(), 39u);
  // The index frame: 4 + 48 bytes, of which the text takes 4 + 39.
  const std::string bytes = RawHeader(4, 52, 48, 39, index) + std::string(5, '\0') + "xabc";
  bool parsed = false;
  std::unique_ptr<ArchiveReader> reader = Parse(bytes, &parsed);
  ASSERT_TRUE(parsed);
  // N is 52, plus 8 for the size frame. The 16 bytes of fields and 39 of text end at 55, and the
  // five zero bytes fill the frame up to 60.
  EXPECT_EQ(reader->header_size(), 60u);
  ArchiveFileEntry entry;
  ASSERT_TRUE(reader->ArchiveEntryInfo(base::FilePath("f"), &entry));
  // The recorded offset "1" is relative: 60 + 1 = 61, just past the "x". Counting from the end of
  // the text would give 56, inside the zero bytes.
  EXPECT_EQ(entry.offset, 61u);
  std::string contents;
  ASSERT_TRUE(reader->ArchiveReadPackedEntry(entry, &contents));
  EXPECT_EQ(contents, "abc");
}

TEST_F(ArchiveReaderTest, IndexJsonLeniency) {
  struct JsonCase {
    const char* name;
    std::string text;
    const char* file;  // looked up when the text parses
    bool parses;
  };
  // The object around the brackets adds one level, so 191 levels must parse and 211 must not; the
  // exact limit between them is left open. The missing "files" key is not what fails the deep
  // case, as an index of "{}" parses.
  const std::string deep_open(210, '[');
  const std::string deep_close(210, ']');
  const std::string nested_open(190, '[');
  const std::string nested_close(190, ']');
  const JsonCase cases[] = {
      {"comments", "/* lead */ {\"files\": {\"a\": {\"size\": 0, \"offset\": \"0\"}}} // tail", "a",
       true},
      {"raw control character", "{\"files\": {\"a\tb\": {\"size\": 0, \"offset\": \"0\"}}}", "a\tb",
       true},
      {"vertical-tab escape", R"({"files": {"a\vb": {"size": 0, "offset": "0"}}})", "a\vb", true},
      {"x escape", R"({"files": {"\x41": {"size": 0, "offset": "0"}}})", "A", true},
      {"byte order mark", "\xEF\xBB\xBF{\"files\": {}}", nullptr, true},
      {"nested within the limit", "{\"x\": " + nested_open + nested_close + ", \"files\": {}}",
       nullptr, true},
      {"trailing comma", R"({"files": {},})", nullptr, false},
      {"lone surrogate", R"({"files": {"\ud800": {"size": 0, "offset": "0"}}})", nullptr, false},
      {"invalid UTF-8", "{\"files\": {\"\xff\": {\"size\": 0, \"offset\": \"0\"}}}", nullptr,
       false},
      {"nested beyond the limit", "{\"x\": " + deep_open + deep_close + "}", nullptr, false},
  };
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    bool parsed = false;
    std::unique_ptr<ArchiveReader> reader = Parse(ArchiveHeaderBytes(c.text), &parsed);
    ASSERT_EQ(parsed, c.parses);
    if (!c.parses) {
      ASSERT_EQ(log.lines().size(), 1u);
      // Compared whole, not as a prefix, because this message carries no path.
      EXPECT_EQ(log.lines()[0], kArchiveIndexInvalid);
    } else if (c.file) {
      ArchiveFileEntry entry;
      // Looking the name up shows that the escape was decoded and not merely tolerated: "\x41" has
      // to be found as "A".
      EXPECT_TRUE(reader->ArchiveEntryInfo(base::FilePath(c.file), &entry));
    }
  }
}

TEST_F(ArchiveReaderTest, MissingArchiveFailsSilently) {
  ScopedLogCapture log;
  ArchiveReader reader(temp_dir_.GetPath().Append("missing.vesk"));
  // The file is opened by the constructor, so the descriptor already tells the outcome before any
  // parse.
  EXPECT_EQ(reader.ArchiveGetDescriptor(), -1);
  EXPECT_FALSE(reader.ArchiveParseHeader());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ArchiveReaderTest, UnopenableArchiveIsLogged) {
  // A file where a folder should be: the open fails with something other than "not found".
  const base::FilePath path = WriteBytes("plain", "x").Append("app.vesk");
  ScopedLogCapture log;
  ArchiveReader reader(path);
  EXPECT_FALSE(reader.ArchiveParseHeader());
  ASSERT_EQ(log.lines().size(), 1u);
  // The system's error text follows this start and is not compared.
  const std::string expected_start =
      std::string(kArchiveOpenFailed) + path.value() + std::string(kArchiveOpenFailedSeparator);
  EXPECT_EQ(log.lines()[0].rfind(expected_start, 0), 0u) << log.lines()[0];
}

// A FIFO would make the open wait for a writer, and a device would stream without end: only a
// regular file is an archive, and the answer comes at once.
TEST_F(ArchiveReaderTest, WhatIsNoRegularFileIsNoArchive) {
  const base::FilePath fifo = temp_dir_.GetPath().Append("fifo.vesk");
  ASSERT_EQ(mkfifo(fifo.value().c_str(), 0600), 0);
  const base::FilePath device = temp_dir_.GetPath().Append("zero.vesk");
  // The link makes the rule apply to what the path leads to, not to the link itself.
  ASSERT_TRUE(base::CreateSymbolicLink(base::FilePath("/dev/zero"), device));
  for (const base::FilePath& path : {fifo, device}) {
    SCOPED_TRACE(path.value());
    ScopedLogCapture log;
    // The open happens here, so a reader that waited for a writer would hang on this line and not
    // in the parse.
    ArchiveReader reader(path);
    EXPECT_EQ(reader.ArchiveGetDescriptor(), -1);
    EXPECT_FALSE(reader.ArchiveParseHeader());
    // Unlike a missing archive, this refusal is reported, with one line.
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

TEST_F(ArchiveReaderTest, SecondParseIsAFatalError) {
  bool parsed = false;
  std::unique_ptr<ArchiveReader> reader = Parse(ArchiveHeaderBytes("{}"), &parsed);
  ASSERT_TRUE(parsed);
  EXPECT_GE(reader->ArchiveGetDescriptor(), 0);
  // The reader marks the header as parsed before it looks at the file, so a second call dies even
  // when the first one failed.
  EXPECT_DEATH(reader->ArchiveParseHeader(), "parsed once");
}

class ArchiveCopyOutTest : public ArchiveReaderTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the folder the archive is written into.
    ArchiveReaderTest::SetUp();
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("lib/addon.node", "native code"));
    ASSERT_TRUE(writer.AddFile("lib/empty.txt", ""));
    ASSERT_TRUE(writer.AddFile("lib/big.bin", "unpacked bytes", {.unpacked = true}));
    // The link gives "lib" a second name, so "current/big.bin" and "lib/big.bin" reach the same
    // entry.
    ASSERT_TRUE(writer.AddLink("current", "lib"));
    archive_path_ = temp_dir_.GetPath().Append("app.vesk");
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(archive_path_, &error)) << error;
    reader_ = std::make_unique<ArchiveReader>(archive_path_);
    ASSERT_TRUE(reader_->ArchiveParseHeader());
  }

  base::FilePath CopyOut(std::string_view inner_path) {
    // On failure the returned path stays empty, since the reader sets its output only on success.
    base::FilePath out;
    EXPECT_TRUE(reader_->ArchiveCopyFileOut(base::FilePath(inner_path), &out)) << inner_path;
    return out;
  }

  std::string Contents(const base::FilePath& path) {
    std::string contents;
    EXPECT_TRUE(base::ReadFileToString(path, &contents)) << path;
    return contents;
  }

  base::FilePath archive_path_;
  std::unique_ptr<ArchiveReader> reader_;
};

TEST_F(ArchiveCopyOutTest, PackedEntryIsCopiedOncePerSpelling) {
  const base::FilePath copy = CopyOut("lib/addon.node");
  EXPECT_EQ(Contents(copy), "native code");
  // The copy keeps the extension, so that the system loader accepts it.
  EXPECT_EQ(copy.FinalExtension(), ".node");
  EXPECT_TRUE(GetArchiveTemporaryDirectory().IsParent(copy));

  EXPECT_EQ(CopyOut("lib/addon.node"), copy);
  // Another spelling of the same entry is another key: a second copy.
  const base::FilePath backslash_copy = CopyOut("lib\\addon.node");
  EXPECT_NE(backslash_copy, copy);
  EXPECT_EQ(Contents(backslash_copy), "native code");
  // An entry of size 0 skips the read but still gets a file of its own.
  EXPECT_EQ(Contents(CopyOut("lib/empty.txt")), "");

  // Destroying the reader destroys its map of temporary copies, and each copy deletes its file.
  reader_.reset();
  EXPECT_FALSE(base::PathExists(copy));
  EXPECT_FALSE(base::PathExists(backslash_copy));
}

TEST_F(ArchiveCopyOutTest, UnpackedEntryLivesInTheSiblingFolder) {
  const base::FilePath sibling = archive_path_.AddExtension(kArchiveUnpackedExtension);
  EXPECT_EQ(sibling.BaseName().value(), "app.vesk.unpacked");
  EXPECT_EQ(CopyOut("lib/big.bin"), sibling.Append("lib/big.bin"));
  // Through a link and with dots, the entry's own location is used.
  EXPECT_EQ(CopyOut("current/big.bin"), sibling.Append("lib/big.bin"));
  // The walk goes up from "lib" to the root, follows "current" back to "lib" and ignores the
  // single dot.
  EXPECT_EQ(CopyOut("lib/../current/./big.bin"), sibling.Append("lib/big.bin"));
  EXPECT_EQ(Contents(CopyOut("current/big.bin")), "unpacked bytes");

  // The file's existence is not checked.
  ASSERT_TRUE(base::DeletePathRecursively(sibling));
  // Unpacked paths are not kept in the map of copies: each request is worked out from the index,
  // which also accepts the backslash as a separator.
  EXPECT_EQ(CopyOut("lib\\big.bin"), sibling.Append("lib/big.bin"));
}

TEST_F(ArchiveCopyOutTest, NonFilesAreNotCopied) {
  base::FilePath out;
  // In turn a folder, a link to a folder, an absent name, a path that climbs above the root, and
  // the root itself.
  for (const char* inner_path : {"lib", "current", "missing", "../app.vesk", ""}) {
    SCOPED_TRACE(inner_path);
    EXPECT_FALSE(reader_->ArchiveCopyFileOut(base::FilePath(inner_path), &out));
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(ArchiveCopyOutTest, ConcurrentRequestsShareOneCopy) {
  constexpr int kThreads = 8;
  // Sized in advance so that each thread writes its own element; nothing is shared between them
  // and the vector never reallocates.
  std::vector<base::FilePath> copies(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([this, &copies, i] {
      reader_->ArchiveCopyFileOut(base::FilePath("lib/addon.node"), &copies[i]);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // Without this, eight failed requests would leave eight equal empty paths and the comparison
  // below would pass.
  ASSERT_FALSE(copies[0].empty());
  for (int i = 1; i < kThreads; ++i)
    EXPECT_EQ(copies[i], copies[0]);
  EXPECT_EQ(Contents(copies[0]), "native code");
}

// Copies outlive their readers (the cache keeps readers for the whole process), so the folder
// that holds them must go when the process ends.
TEST_F(ArchiveCopyOutTest, CopiesAreRemovedWhenTheProcessExits) {
  // Re-executing (rather than forking) gives the child a folder of its own to make and remove.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's temporary folder goes under this test's folder, where it can be looked for.
  base::ScopedEnvironmentVariableOverride temp_override("TMPDIR", temp_dir_.GetPath().value());
  // std::exit does not destroy the fixture, so the reader's destructor never runs in the child and
  // the copy has to be removed by the clean-up at process exit. Exit code 0 shows that the copy
  // did exist beforehand; otherwise finding none later would prove nothing.
  EXPECT_EXIT(
      {
        base::FilePath copy;
        const bool copied = reader_->ArchiveCopyFileOut(base::FilePath("lib/addon.node"), &copy);
        std::exit(copied && base::PathExists(copy) && copy.FinalExtension() == ".node" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // The child ran this test's set-up again under the same TMPDIR: look for any copy left there.
  std::vector<base::FilePath> pending = {temp_dir_.GetPath()};
  while (!pending.empty()) {
    std::vector<base::DirectoryEntry> entries;
    ASSERT_TRUE(base::EnumerateDirectory(pending.back(), &entries));
    // Removed only after the enumeration has used it, and before subfolders are pushed, or the pop
    // would take one of those instead.
    pending.pop_back();
    for (const base::DirectoryEntry& entry : entries) {
      // The archive's only ".node" entry is packed, so a file on disk with that extension can only
      // be a temporary copy.
      EXPECT_NE(entry.path.FinalExtension(), ".node") << entry.path;
      if (entry.is_directory)
        pending.push_back(entry.path);
    }
  }
}

TEST(ArchiveIntegrityTest, MatchingBytesPass) {
  ArchiveIntegrity integrity;
  // The well-known SHA-256 digest of "abc", written out so that the hash function is checked
  // against a fixed value and not against itself.
  integrity.hash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(ArchiveSha256Hex("abc"), integrity.hash);
  // Returning at all is the pass: a mismatch would end the process.
  ValidateArchiveIntegrity("abc", 3, integrity);
}

TEST(ArchiveIntegrityTest, FailedChecksEndTheProcess) {
  ArchiveIntegrity integrity;
  integrity.hash = std::string(64, '0');
  // The message gives the recorded digest first and the computed one second, so "ba7816bf" is the
  // start of the digest of "abc".
  EXPECT_DEATH(ValidateArchiveIntegrity("abc", 3, integrity),
               std::string(kArchiveIntegrityMismatchPrefix) + integrity.hash + " vs ba7816bf");
  // Upper-case digits are not the recorded form.
  integrity.hash = base::ToUpperASCII(ArchiveSha256Hex("abc"));
  EXPECT_DEATH(ValidateArchiveIntegrity("abc", 3, integrity), "integrity check failed");
  // The right digest is restored so that only the algorithm can cause the next death.
  integrity.hash = ArchiveSha256Hex("abc");
  integrity.algorithm = static_cast<ArchiveIntegrityAlgorithm>(1);
  EXPECT_DEATH(ValidateArchiveIntegrity("abc", 3, integrity),
               std::string(kArchiveIntegrityUnsupportedAlgorithm.substr(0, 30)));
}

TEST_F(ArchiveCopyOutTest, EntryBytesAreCheckedAgainstAnIntegrityRecord) {
  ArchiveFileEntry entry;
  ASSERT_TRUE(reader_->ArchiveEntryInfo(base::FilePath("lib/addon.node"), &entry));
  // The entry is the caller's own copy, so adding a record here leaves the reader's index as it
  // was.
  entry.integrity.emplace();
  entry.integrity->hash = ArchiveSha256Hex("native code");
  std::string contents;
  ASSERT_TRUE(reader_->ArchiveReadPackedEntry(entry, &contents));
  EXPECT_EQ(contents, "native code");
  entry.integrity->hash = ArchiveSha256Hex("other code");
  // The check comes before the bytes are moved into `contents`, so a caller never receives bytes
  // that failed it.
  EXPECT_DEATH(reader_->ArchiveReadPackedEntry(entry, &contents), "integrity check failed");
}

}  // namespace
}  // namespace brindlex
