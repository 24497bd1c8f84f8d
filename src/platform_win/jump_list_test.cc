#include "src/platform_win/jump_list.h"

#include <gtest/gtest.h>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/utf_string_conversions.h"
#include "src/platform_win/application_identity.h"
#include "src/platform_win/registry_key.h"
#include "winsys/testing/jump_list_testing.h"
#include "winsys/testing/registry_testing.h"

namespace brindlex {
namespace {

// Both resets run before and after a test, so neither leftovers from elsewhere nor a test that
// stopped at a failed ASSERT can affect the next one.
class JumpListTest : public testing::Test {
 protected:
  void SetUp() override {
    winsys::testing::ResetDestinationLists();
    winsys::testing::ResetRegistry();
    // A fatal failure here keeps the test body from running, so the tests can rely on document_
    // naming an existing file.
    ASSERT_TRUE(folder_.CreateUniqueTempDir());
    document_ = folder_.GetPath().Append("notes.txt");
    ASSERT_TRUE(base::WriteFile(document_, "notes"));
  }
  void TearDown() override {
    winsys::testing::ResetDestinationLists();
    winsys::testing::ResetRegistry();
  }

  // Leaves the type at JumpListItem's default, unlike File() and Separator(). Path and arguments
  // are fixed; the "--new" is what the user task test looks for in the committed link.
  static JumpListItem Task(std::string title, std::string description = "") {
    JumpListItem item;
    item.path = base::FilePath("/usr/bin/editor");
    item.arguments = "--new";
    item.title = std::move(title);
    item.description = std::move(description);
    return item;
  }

  // Not static like the other factories, because the item points at this test's own document_.
  JumpListItem File() const {
    JumpListItem item;
    item.type = JumpListItemType::kFile;
    item.path = document_;
    return item;
  }

  static JumpListItem Separator() {
    JumpListItem item;
    item.type = JumpListItemType::kSeparator;
    return item;
  }

  static JumpListCategory Category(JumpListCategoryType type,
                                   std::string name,
                                   std::vector<JumpListItem> items) {
    return JumpListCategory{type, std::move(name), std::move(items)};
  }

  // Creating the key is enough to count as a registration here; no value is written. The ASSERT
  // leaves only this helper, so a caller carries on after a failure, although the test is marked
  // failed.
  static void RegisterFileType(std::u16string_view extension) {
    RegistryKey key;
    ASSERT_EQ(
        key.Create(winsys::HKEY_CURRENT_USER, u"Software\\Classes\\" + std::u16string(extension),
                   winsys::KEY_ALL_ACCESS),
        winsys::ERROR_SUCCESS);
  }

  static void TurnRecentDocumentsOff() {
    RegistryKey key;
    ASSERT_EQ(
        key.Create(winsys::HKEY_CURRENT_USER, winsys::kExplorerAdvancedKey, winsys::KEY_ALL_ACCESS),
        winsys::ERROR_SUCCESS);
    key.WriteBytes(winsys::kTrackDocsValueName, winsys::REG_DWORD, {0, 0, 0, 0});
  }

  // Gives an empty vector both when nothing is committed and when the committed list has no
  // categories. Tests that must tell the two apart call CommittedDestinationList() themselves.
  static std::vector<winsys::DestinationListCategory> Committed() {
    auto list = winsys::testing::CommittedDestinationList(GetApplicationUserModelId());
    return list ? *list : std::vector<winsys::DestinationListCategory>();
  }

  base::ScopedTempDir folder_;
  base::FilePath document_;
};

// Four categories go in and three come out in the order given, because the empty custom one is
// skipped without spoiling the result.
TEST_F(JumpListTest, CategoriesAndTasksAreCommittedAsTheShellShowsThem) {
  // The extension is that of document_. Without this registration the file item would end in
  // kMissingFileTypeRegistrationError, as a row of the next test shows.
  RegisterFileType(u".txt");
  const JumpListReplacement replacement = ReplaceJumpList({
      Category(JumpListCategoryType::kTasks, "", {Task("New"), Separator(), Task("Open")}),
      Category(JumpListCategoryType::kCustom, "Pinned", {File()}),
      Category(JumpListCategoryType::kRecent, "", {}),
      // Nothing to show: skipped, and still a success.
      Category(JumpListCategoryType::kCustom, "Empty", {}),
  });
  EXPECT_TRUE(replacement.began);
  EXPECT_EQ(replacement.append_result, 0);
  EXPECT_TRUE(replacement.committed);
  const std::vector<winsys::DestinationListCategory> list = Committed();
  // Fatal, as the lines below index into the list: 0 holds the tasks, 1 is "Pinned" and 2 the
  // recent category.
  ASSERT_EQ(list.size(), 3u);
  ASSERT_TRUE(list[0].user_tasks);
  ASSERT_EQ(list[0].objects.size(), 3u);
  winsys::PROPVARIANT value;
  // A separator is committed as a link that carries this property, so it takes a place among the
  // objects and "Open" sits at index 2.
  list[0].objects[1].link->GetValue(winsys::PKEY_AppUserModel_IsDestListSeparator, &value);
  EXPECT_TRUE(value.boolVal);
  list[0].objects[2].link->GetValue(winsys::PKEY_Title, &value);
  EXPECT_EQ(value.pwszVal, u"Open");
  EXPECT_EQ(list[1].name, u"Pinned");
  EXPECT_EQ(list[1].objects[0].item->path(), base::UTF8ToUTF16(document_.value()));
  EXPECT_EQ(list[2].known_category, winsys::KDC_RECENT);

  EXPECT_TRUE(DeleteJumpList());
  // After a delete there is no list at all, which differs from a committed list without
  // categories.
  EXPECT_FALSE(winsys::testing::CommittedDestinationList(GetApplicationUserModelId()));
}

// Drives a JumpList directly, so that the combined result of AppendCategories() can be checked
// without committing anything.
TEST_F(JumpListTest, TheMostSpecificResultOfTheCategoriesIsReported) {
  // 261 characters, one more than the limit, so a task with this description is left out.
  const std::string long_text(kMaxTaskDescriptionLength + 1, 'd');
  // Each row gives the registry setting, the categories and the one result expected for all of
  // them. A generic error gives way to a later specific one, so "a failure, then access denied"
  // ends in access denied, while between two specific results the earlier stays. The last row
  // expects success, since a category that has lost its only item counts like an empty one.
  const struct {
    const char* label;
    bool track_documents;
    std::vector<JumpListCategory> categories;
    JumpListResult result;
  } cases[] = {
      {"a separator in a custom category, beside an item that goes in",
       true,
       {Category(JumpListCategoryType::kCustom, "Mixed", {Task("A"), Separator()})},
       JumpListResult::kCustomCategorySeparatorError},
      {"a task whose description is too long",
       true,
       {Category(JumpListCategoryType::kTasks, "", {Task("A"), Task("B", long_text)})},
       JumpListResult::kGenericError},
      // The first specific result holds.
      {"a file type nobody handles, then a misplaced separator",
       true,
       {Category(JumpListCategoryType::kCustom, "Files", {File()}),
        Category(JumpListCategoryType::kCustom, "Mixed", {Task("A"), Separator()})},
       JumpListResult::kMissingFileTypeRegistrationError},
      {"a failure, then access denied",
       false,
       {Category(JumpListCategoryType::kTasks, "", {Task("A"), Task("B", long_text)}),
        Category(JumpListCategoryType::kCustom, "Tasks", {Task("C")})},
       JumpListResult::kCustomCategoryAccessDeniedError},
      {"every item of a category failing",
       true,
       {Category(JumpListCategoryType::kCustom, "Bad", {Task("B", long_text)})},
       JumpListResult::kSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears a tracking setting left by an earlier row. It also keeps ".txt" unregistered, which
    // the missing registration row depends on.
    winsys::testing::ResetRegistry();
    if (!c.track_documents)
      TurnRecentDocumentsOff();
    JumpList list(GetApplicationUserModelId());
    // Passing null for both also covers the case of a caller that wants neither value.
    ASSERT_TRUE(list.Begin(nullptr, nullptr));
    EXPECT_EQ(list.AppendCategories(c.categories), c.result);
    // Ends the update uncommitted before the next row begins its own for the same id.
    EXPECT_TRUE(list.Abort());
  }
}

// Three removed destinations are planted and two are expected back, in the same order, each turned
// into the item type that fits it.
TEST_F(JumpListTest, SettingsReportWhatTheUserRemovedAndDefaultsWhenTheShellRefuses) {
  auto link = std::make_shared<winsys::ShellLink>();
  link->SetPath(u"/usr/bin/editor");
  link->SetArguments(u"--open x");
  // The title is a property of the link and separate from its description, so the two get
  // different texts to show that they are not mixed up.
  link->SetValue(winsys::PKEY_Title, {winsys::VT_LPWSTR, false, u"Open X"});
  link->SetDescription(u"Opens X");
  // A link the shell cannot resolve is not reported; a file is.
  auto unresolved = std::make_shared<winsys::ShellLink>();
  auto file = std::make_shared<winsys::ShellItem>(base::UTF8ToUTF16(document_.value()));
  // Each entry holds a shell item first and a link second, with just one of them set; that decides
  // whether a file or a task is reported.
  winsys::testing::SetRemovedDestinations(
      GetApplicationUserModelId(), {{nullptr, link}, {nullptr, unresolved}, {file, nullptr}});
  int min_slots = 0;
  std::vector<JumpListItem> removed;
  ASSERT_TRUE(ReadJumpListSettings(&min_slots, &removed));
  EXPECT_EQ(min_slots, static_cast<int>(winsys::kDefaultMinSlots));
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].type, JumpListItemType::kTask);
  EXPECT_EQ(removed[0].title, "Open X");
  EXPECT_EQ(removed[0].arguments, "--open x");
  EXPECT_EQ(removed[0].description, "Opens X");
  EXPECT_EQ(removed[1].type, JumpListItemType::kFile);
  EXPECT_EQ(removed[1].path, document_);
  // Reading changed nothing.
  EXPECT_FALSE(winsys::testing::CommittedDestinationList(GetApplicationUserModelId()));

  // From here on each operation has to report the refusal in its own way: ReplaceJumpList()
  // through `began`, the others through their return value.
  winsys::testing::SetShellListsAvailable(false);
  EXPECT_FALSE(ReadJumpListSettings(&min_slots, &removed));
  EXPECT_FALSE(ReplaceJumpList({}).began);
  EXPECT_FALSE(DeleteJumpList());
  EXPECT_FALSE(ReplaceUserTasks({Task("A")}));
}

TEST_F(JumpListTest, UserTasksReplaceTheListAndAnEmptyListCommitsNone) {
  // The second description has 261 characters against a limit of 260. That task is dropped, yet
  // the call still succeeds with the first one.
  ASSERT_TRUE(ReplaceUserTasks({Task("New window"), Task("Too long", std::string(261, 'x'))}));
  std::vector<winsys::DestinationListCategory> list = Committed();
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].objects.size(), 1u);
  std::u16string arguments;
  list[0].objects[0].link->GetArguments(&arguments);
  EXPECT_EQ(arguments, u"--new");

  // An empty list is committed as such and does not delete the destination list. Committed() is
  // empty in either case, so only the direct lookup proves that a commit took place.
  ASSERT_TRUE(ReplaceUserTasks({}));
  EXPECT_TRUE(Committed().empty());
  EXPECT_TRUE(winsys::testing::CommittedDestinationList(GetApplicationUserModelId()));
}

}  // namespace
}  // namespace brindlex
