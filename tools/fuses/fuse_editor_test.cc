/*
 * Tests the fuse editor on byte strings in memory first and then on a temporary file. Blocks are
 * built from the layout constants, so most bad inputs are a good block with one thing changed,
 * such as its version, its length or its end. Tests that write to an existing file compare its
 * whole contents afterwards, so a change outside the named fuses would show.
 */
#include "tools/fuses/fuse_editor.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gtest/gtest.h"

namespace brindlex::fuses {
namespace {

// The length argument sets only the length byte and does not change how many fuses follow, so a
// test that claims one more fuse must append it itself. The leftmost character of fuses is fuse 0.
std::string Block(uint8_t version = kFuseBlockVersion,
                  uint8_t length = kFuseCount,
                  std::string_view fuses = "1011000") {
  std::string block(kFuseSentinel);
  block.push_back(static_cast<char>(version));
  block.push_back(static_cast<char>(length));
  block.append(fuses);
  return block;
}

TEST(FuseEditorTest, FindFuseBlock) {
  // The filler must not contain the sentinel. Its 100 bytes also give the expected offset of 100.
  const std::string padding(100, '\x7f');
  const std::string good = Block();
  // The stray sentinel has no block after it and still causes a refusal: a second occurrence is
  // enough.
  struct Case {
    const char* name;
    std::string file;
    bool found;
    // Compared only when found is true.
    size_t offset;
  } cases[] = {
      {"block alone", good, true, 0},
      {"block inside other bytes", padding + good + padding, true, padding.size()},
      {"block at the very end", padding + good, true, padding.size()},
      {"empty file", "", false, 0},
      {"no sentinel", padding, false, 0},
      {"sentinel minus its last byte", padding + good.substr(0, kFuseSentinel.size() - 1), false,
       0},
      {"sentinel twice", good + padding + good, false, 0},
      {"a stray second sentinel", good + std::string(kFuseSentinel), false, 0},
      {"block cut off before the last fuse", padding + good.substr(0, kFuseBlockSize - 1), false,
       0},
      {"sentinel without version and length", padding + std::string(kFuseSentinel), false, 0},
      {"unknown version", Block(kFuseBlockVersion + 1), false, 0},
      {"version zero", Block(0), false, 0},
      {"more fuses than known", Block(kFuseBlockVersion, kFuseCount + 1) + "0", false, 0},
      {"fewer fuses than known", Block(kFuseBlockVersion, kFuseCount - 1), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FuseBlockView block;
    std::string error;
    EXPECT_EQ(FindFuseBlock(c.file, &block, &error), c.found) << error;
    if (c.found) {
      EXPECT_EQ(block.offset, c.offset);
      // The default fuses are "1011000", so these lines check the first, the second and the last.
      EXPECT_EQ(block.fuses[0], kFuseOn);
      EXPECT_EQ(block.fuses[1], kFuseOff);
      EXPECT_EQ(block.fuses[6], kFuseOff);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(FuseEditorTest, ParseFuseAssignment) {
  // The values 0x31 and 0x30 are the characters '1' and '0'. "7=on" is the first number past the
  // end, and "0=0x1" and "0=0x100" sit on either side of the required two digits.
  struct Case {
    const char* text;
    bool parses;
    size_t fuse;
    uint8_t value;
  } cases[] = {
      {"0=on", true, 0, 0x31},   {"6=off", true, 6, 0x30},
      {"3=0x32", true, 3, 0x32}, {"2=0x00", true, 2, 0x00},
      {"5=0xff", true, 5, 0xff}, {"5=0xFF", true, 5, 0xff},
      {"7=on", false, 0, 0},     {"-1=on", false, 0, 0},
      {"=on", false, 0, 0},      {"0", false, 0, 0},
      {"0=", false, 0, 0},       {"0=ON", false, 0, 0},
      {"0=1", false, 0, 0},      {"0=0x1", false, 0, 0},
      {"0=0x100", false, 0, 0},  {"0=0xg1", false, 0, 0},
      {"1x=on", false, 0, 0},    {"99999999999999999999=on", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FuseAssignment assignment;
    std::string error;
    // ASSERT ends the test at the first wrong answer, before an assignment that was never filled
    // in is compared.
    ASSERT_EQ(ParseFuseAssignment(c.text, &assignment, &error), c.parses) << error;
    if (c.parses) {
      EXPECT_EQ(assignment.fuse, c.fuse);
      EXPECT_EQ(assignment.value, c.value);
    }
  }
}

class FuseFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/fuse_editor_test_XXXXXX";
    // mkstemp creates the file and replaces the X characters in name itself, so name must be a
    // writable array and is copied to path_ only afterwards.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = name;
  }
  // The result of unlink is ignored, so a test may remove the file early and let this run again.
  void TearDown() override { unlink(path_.c_str()); }

  void WriteFile(const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the editor opens the file.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadFile() {
    std::ifstream file(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string path_;
};

TEST_F(FuseFileTest, WriteChangesOnlyTheNamedFuseBytes) {
  const std::string head(64, 'h');
  const std::string tail(64, 't');
  WriteFile(head + Block() + tail);
  FuseBlockView before;
  std::string error;
  // The requests are deliberately out of order. From "1011000", fuse 0 becomes '0', fuse 6 becomes
  // '1' and fuse 3 becomes '2', which gives "0012001".
  ASSERT_TRUE(WriteFuseFile(path_, {{0, kFuseOff}, {6, kFuseOn}, {3, 0x32}}, &before, &error))
      << error;
  EXPECT_EQ(before.fuses[0], kFuseOn);
  EXPECT_EQ(ReadFile(), head + Block(kFuseBlockVersion, kFuseCount, "0012001") + tail);

  FuseBlockView after;
  ASSERT_TRUE(ReadFuseFile(path_, &after, &error)) << error;
  // The block starts right after the 64 bytes of head.
  EXPECT_EQ(after.offset, head.size());
  EXPECT_EQ(after.fuses[3], 0x32);
}

TEST_F(FuseFileTest, RefusedWritesLeaveTheFileAlone) {
  // The first four cases fail because of the file, the last two because of the requests, although
  // their block is good.
  struct Case {
    const char* name;
    std::string file;
    std::vector<FuseAssignment> assignments;
  } cases[] = {
      {"no block", std::string(64, 'x'), {{0, kFuseOff}}},
      {"two blocks", Block() + Block(), {{0, kFuseOff}}},
      {"unknown version", Block(2), {{0, kFuseOff}}},
      {"block cut off", Block().substr(0, kFuseBlockSize - 2), {{0, kFuseOff}}},
      {"fuse named twice", Block(), {{1, kFuseOn}, {1, kFuseOff}}},
      {"fuse out of range", Block(), {{kFuseCount, kFuseOn}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.file);
    std::string error;
    // The null pointer also covers callers that do not want the old values.
    EXPECT_FALSE(WriteFuseFile(path_, c.assignments, nullptr, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(), c.file);
  }
}

TEST_F(FuseFileTest, MissingFileIsRefused) {
  // Removes the file that SetUp made, leaving path_ as a name with nothing behind it.
  TearDown();
  FuseBlockView block;
  std::string error;
  EXPECT_FALSE(ReadFuseFile(path_, &block, &error));
  EXPECT_FALSE(WriteFuseFile(path_, {{0, kFuseOn}}, nullptr, &error));
  // Opening an input stream does not create a file, so this check cannot disturb what it looks
  // for.
  std::ifstream file(path_);
  EXPECT_FALSE(file.is_open()) << "a write must not create the file";
}

}  // namespace
}  // namespace brindlex::fuses
