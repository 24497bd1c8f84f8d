/*
 * Checks that a snapshot file is complete, parseable JSON and that failures are reported. Where
 * the engine's snapshot count is checked it must be 0 afterwards, whether writing succeeded,
 * failed or never began.
 */
#include "src/bindings/heap_snapshot.h"

#include <gtest/gtest.h>
#include <v8-profiler.h>

#include <string>

#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class HeapSnapshotTest : public v8_helpers::testing::V8Test {
 protected:
  int SnapshotCount() { return isolate()->GetHeapProfiler()->GetSnapshotCount(); }
};

TEST_F(HeapSnapshotTest, WritesTheWholeSnapshotAsJson) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().Append("heap.heapsnapshot");
  // The long property name is a marker searched for in the file, proving that this heap was
  // captured.
  RunScript("globalThis.recognisable = {markerPropertyOfThisTest: 'x'.repeat(100000)};");
  {
    // The inner scope closes the file before it is read back.
    base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
    ASSERT_TRUE(WriteHeapSnapshotToFile(isolate(), &file));
  }
  // The snapshot was only for the file.
  EXPECT_EQ(SnapshotCount(), 0);

  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(path, &contents));
  // More than one chunk, and complete: it parses.
  EXPECT_GT(contents.size(), static_cast<size_t>(kHeapSnapshotChunkSize));
  std::optional<base::Value::Dict> snapshot = base::JSONReader::ReadDict(contents);
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->FindDict("snapshot"));
  EXPECT_NE(contents.find("markerPropertyOfThisTest"), std::string::npos);
}

TEST_F(HeapSnapshotTest, InvalidFileTakesNoSnapshot) {
  // A default-constructed file was never opened, so it fails the validity check just as the null
  // pointer does.
  base::File closed;
  EXPECT_FALSE(WriteHeapSnapshotToFile(isolate(), &closed));
  EXPECT_FALSE(WriteHeapSnapshotToFile(isolate(), nullptr));
  EXPECT_EQ(SnapshotCount(), 0);
}

TEST_F(HeapSnapshotTest, ShortWriteFails) {
  // Every write to this device fails with "no space left".
  base::File full(base::FilePath("/dev/full"), base::File::FLAG_OPEN | base::File::FLAG_WRITE);
  // The device opens normally, so the failure below must come from writing and not from the
  // validity check.
  ASSERT_TRUE(full.IsValid());
  EXPECT_FALSE(WriteHeapSnapshotToFile(isolate(), &full));
  EXPECT_EQ(SnapshotCount(), 0);

  // A file opened for reading only.
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().Append("read-only");
  ASSERT_TRUE(base::WriteFile(path, ""));
  base::File read_only(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  ASSERT_TRUE(read_only.IsValid());
  // The handle is valid but refuses writes, so this too fails at the first chunk.
  EXPECT_FALSE(WriteHeapSnapshotToFile(isolate(), &read_only));
}

}  // namespace
}  // namespace brindlex
