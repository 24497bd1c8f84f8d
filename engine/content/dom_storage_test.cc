#include "engine/content/dom_storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "gtest/gtest.h"

namespace content {
namespace {

constexpr char kOrigin[] = "https://a.example";

mojom::StorageAnswer Call(DomStorageArea* area,
                          mojom::StorageOperation operation,
                          std::u16string key = u"",
                          std::u16string value = u"",
                          int32_t index = 0) {
  mojom::StorageRequest request;
  request.operation = operation;
  request.key = std::move(key);
  request.value = std::move(value);
  request.index = index;
  bool changed = false;
  return RunStorageOperation(area, request, &changed);
}

// The operations a page calls, in the order of the keys; a set past the quota changes nothing.
TEST(DomStorageTest, AnAreaAnswersThePagesCallsWithinItsQuota) {
  DomStorageArea area;
  using Operation = mojom::StorageOperation;
  EXPECT_EQ(Call(&area, Operation::kGetItem, u"b").status, mojom::StorageStatus::kNone);
  EXPECT_EQ(Call(&area, Operation::kSetItem, u"b", u"2").status, mojom::StorageStatus::kOk);
  EXPECT_EQ(Call(&area, Operation::kSetItem, u"a", u"1").status, mojom::StorageStatus::kOk);
  EXPECT_EQ(Call(&area, Operation::kLength).number, 2);
  EXPECT_EQ(Call(&area, Operation::kKey, u"", u"", 0).text, u"a");
  EXPECT_EQ(Call(&area, Operation::kKey, u"", u"", 2).status, mojom::StorageStatus::kNone);
  EXPECT_EQ(Call(&area, Operation::kKey, u"", u"", -1).status, mojom::StorageStatus::kNone);
  // A lone surrogate is kept as it came.
  const std::u16string lone(1, static_cast<char16_t>(0xD800));
  Call(&area, Operation::kSetItem, lone, lone);
  EXPECT_EQ(Call(&area, Operation::kGetItem, lone).text, lone);

  const std::u16string huge(DomStorageArea::kQuotaBytes / 2, u'x');
  EXPECT_EQ(Call(&area, Operation::kSetItem, u"huge", huge).status,
            mojom::StorageStatus::kQuotaExceeded);
  EXPECT_EQ(Call(&area, Operation::kGetItem, u"huge").status, mojom::StorageStatus::kNone);
  // Replacing a value frees what the old one took.
  const std::u16string half(DomStorageArea::kQuotaBytes / 4, u'x');
  EXPECT_TRUE(area.SetItem(u"half", half));
  EXPECT_TRUE(area.SetItem(u"half", half));
  Call(&area, Operation::kRemoveItem, u"b");
  EXPECT_EQ(Call(&area, Operation::kLength).number, 3);
  Call(&area, Operation::kClear);
  EXPECT_EQ(Call(&area, Operation::kLength).number, 0);
  EXPECT_TRUE(area.SetItem(u"h", std::u16string(DomStorageArea::kQuotaBytes / 2 - 2, u'x')));
}

// What a context on disk writes, the next one reads; a file that is no database goes aside and
// the next context starts empty; one that cannot be opened is neither read nor replaced.
TEST(DomStorageTest, LocalStorageOnDiskOutlivesItsContextAndSurvivesDamage) {
  base::SingleThreadTaskExecutor executor;
  base::ScopedTempDir folder;
  ASSERT_TRUE(folder.CreateUniqueTempDir());
  {
    LocalStorageContext context(folder.GetPath());
    ASSERT_TRUE(context.OpenArea(kOrigin)->SetItem(u"key", u"value"));
    context.AreaChanged(kOrigin);
  }
  const base::FilePath database =
      folder.GetPath().Append(kLocalStorageFolderName).Append(kLocalStorageFileName);
  struct stat info = {};
  ASSERT_EQ(stat(database.value().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  {
    LocalStorageContext context(folder.GetPath());
    EXPECT_EQ(context.OpenArea(kOrigin)->GetItem(u"key"), u"value");
    EXPECT_EQ(context.OpenArea("https://b.example")->length(), 0u);
    context.Delete(std::string(kOrigin));
  }
  {
    LocalStorageContext context(folder.GetPath());
    EXPECT_EQ(context.OpenArea(kOrigin)->length(), 0u);
  }

  ASSERT_TRUE(base::WriteFile(database, std::string(2048, 'j')));
  {
    LocalStorageContext context(folder.GetPath());
    EXPECT_EQ(context.OpenArea(kOrigin)->length(), 0u);
  }
  EXPECT_TRUE(base::PathExists(base::FilePath(database.value() + ".bad")));

  // A link in the database's place is not followed: the pages' calls fail and the target stays.
  ASSERT_TRUE(base::DeleteFile(database));
  const base::FilePath target = folder.GetPath().Append("elsewhere");
  ASSERT_TRUE(base::WriteFile(target, "kept"));
  ASSERT_EQ(symlink(target.value().c_str(), database.value().c_str()), 0);
  {
    LocalStorageContext context(folder.GetPath());
    EXPECT_EQ(context.OpenArea(kOrigin), nullptr);
  }
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(target, &contents));
  EXPECT_EQ(contents, "kept");
}

// An in-memory partition's context never writes.
TEST(DomStorageTest, AnInMemoryContextWritesNothing) {
  base::SingleThreadTaskExecutor executor;
  LocalStorageContext context{base::FilePath()};
  ASSERT_TRUE(context.OpenArea(kOrigin)->SetItem(u"key", u"value"));
  context.AreaChanged(kOrigin);
  context.Flush();
  EXPECT_TRUE(context.database_path().empty());
  EXPECT_EQ(context.OpenArea(kOrigin)->GetItem(u"key"), u"value");
}

}  // namespace
}  // namespace content
