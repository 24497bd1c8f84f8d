/*
 * Runs the record converters against values made by real scripts in a V8 context. Readers get the
 * result of a script snippet, and their fields or their refusal are checked; writers have their
 * result put into a global variable and turned into JSON by the script engine, so key names, key
 * order and omitted keys are all compared. Most reader tests are tables of snippets, in which
 * neighbouring rows differ by the one key that decides the outcome.
 */
#include "src/browser/application_record_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class ApplicationRecordConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // Each call replaces the global "value", so scripts run later in the same test see the latest
  // one.
  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("value", value);
    return RunScriptToString("JSON.stringify(value)");
  }
  // The Utf8Value is a temporary that owns the characters; the returned std::string copies them
  // before it is destroyed.
  std::string Text(v8::Local<v8::String> text) { return *v8::String::Utf8Value(isolate(), text); }
};

TEST_F(ApplicationRecordConverterTest, LoginItemOptions) {
  LoginItemSettings settings;
  // The raw literal hands both backslashes to the script, whose own string syntax makes one of
  // each pair; the C++ literal below likewise stands for single backslashes.
  ASSERT_TRUE(LoginItemSettingsFromValue(isolate(), RunScript(R"(({
      openAtLogin: true, openAsHidden: true, path: 'C:\\app\\run.exe', args: ['--hidden', 'x y'],
      enabled: false, name: 'Run'}))"),
                                         &settings));
  EXPECT_TRUE(settings.open_at_login);
  EXPECT_TRUE(settings.open_as_hidden);
  EXPECT_EQ(settings.path, u"C:\\app\\run.exe");
  EXPECT_EQ(settings.args, (std::vector<std::u16string>{u"--hidden", u"x y"}));
  EXPECT_FALSE(settings.enabled);
  EXPECT_EQ(settings.name, u"Run");

  // Keys that are not given must keep the defaults of the struct, and "enabled" is the one whose
  // default is true, so false shows that it was read.
  LoginItemSettings only_enabled;
  ASSERT_TRUE(
      LoginItemSettingsFromValue(isolate(), RunScript("({enabled: false})"), &only_enabled));
  EXPECT_FALSE(only_enabled.open_at_login);
  EXPECT_FALSE(only_enabled.open_as_hidden);
  EXPECT_FALSE(only_enabled.enabled);

  LoginItemSettings empty;
  // A path of the wrong type is skipped and the settings stay equal to fresh ones; only a value
  // that is no object, like the string below, is refused.
  ASSERT_TRUE(LoginItemSettingsFromValue(isolate(), RunScript("({path: 7})"), &empty));
  EXPECT_EQ(empty, LoginItemSettings());
  EXPECT_FALSE(LoginItemSettingsFromValue(isolate(), RunScript("'open'"), &empty));
}

TEST_F(ApplicationRecordConverterTest, LoginItemSettingsCopyDeeply) {
  LoginItemSettings settings;
  settings.launch_items = {LaunchEntry{u"a", u"p", u"s", {u"1"}, true},
                           LaunchEntry{u"b", u"q", u"t", {u"2", u"3"}, false}};
  LoginItemSettings copy = settings;
  // Changes a list nested two levels down in the copy; the original would show 3 arguments if the
  // two shared it.
  copy.launch_items[1].args.push_back(u"4");
  EXPECT_EQ(settings.launch_items[1].args.size(), 2u);
  EXPECT_TRUE(LaunchEntry().enabled);
  EXPECT_TRUE(LoginItemSettings().enabled);
  EXPECT_FALSE(LoginItemSettings().restore_state);
}

TEST_F(ApplicationRecordConverterTest, LoginItemSettingsReadBackKeepTheOptionsOutOfTheTop) {
  LoginItemSettings settings;
  settings.open_at_login = true;
  settings.executable_will_launch_at_login = true;
  // Set only to show that it does not appear: the sole "path" in the expected text is that of the
  // launch entry.
  settings.path = u"/given";
  settings.launch_items = {{u"Entry", u"/bin/app", u"user", {u"--a", u"b c"}, false}};
  EXPECT_EQ(
      Json(LoginItemSettingsToScript(isolate(), settings)),
      R"({"openAtLogin":true,"openAsHidden":false,"restoreState":false,)"
      R"("wasOpenedAtLogin":false,"wasOpenedAsHidden":false,"launchItems":[{"path":"/bin/app",)"
      R"("name":"Entry","args":["--a","b c"],"scope":"user","enabled":false}],)"
      R"("executableWillLaunchAtLogin":true})");
  // Without entries the key must still be there as [], so scripts can loop over it without a
  // check.
  settings.launch_items.clear();
  SetGlobal("value", LoginItemSettingsToScript(isolate(), settings));
  EXPECT_EQ(RunScriptToString("JSON.stringify(value.launchItems)"), "[]");
}

TEST_F(ApplicationRecordConverterTest, UserTasksAreTakenWholeWithTheirIconIndexWhenAnIconIsNamed) {
  // The row with program: null and description: 5 passes, because null is taken as a path and a
  // bad description is ignored. In the row with two tasks the first is valid, so its refusal shows
  // that one bad element fails the list.
  const struct {
    const char* tasks;
    bool accepted;
  } cases[] = {
      {"[]", true},
      {"[{program: null, title: 't', description: 5}]", true},
      {"[{program: '/p', title: 't', iconPath: '/i', iconIndex: 2, arguments: '-x'}]", true},
      {"[{program: '/p', title: 't', iconPath: null}]", false},
      {"[{program: '/p', title: 't'}, {title: 'no program'}]", false},
      {"[{program: '/p'}]", false},
      {"[5]", false},
      {"({program: '/p', title: 't'})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tasks);
    // Starts with one element, so that a refused list that cleared or extended the vector would be
    // noticed.
    std::vector<JumpListItem> tasks = {JumpListItem()};
    EXPECT_EQ(UserTaskListFromScriptArray(isolate(), RunScript(c.tasks), &tasks), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(tasks.size(), 1u) << "a refused list leaves the destination as it was";
    }
  }
  std::vector<JumpListItem> tasks;
  ASSERT_TRUE(UserTaskListFromScriptArray(
      isolate(),
      RunScript("[{program: '/p', title: 't', iconPath: '/i', iconIndex: 2, arguments: '-x', "
                "args: 'not read', workingDirectory: '/w'}]"),
      &tasks));
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].arguments, "-x");
  EXPECT_EQ(tasks[0].icon_index, 2);
  EXPECT_EQ(tasks[0].working_dir.value(), "/w");
}

TEST_F(ApplicationRecordConverterTest, JumpListCategories) {
  // The defaults for type and items let the refused rows leave them out; the loop does not compare
  // them for those rows.
  struct Case {
    const char* category;
    bool converts;
    JumpListCategoryType type = JumpListCategoryType::kTasks;
    size_t items = 0;
  };
  // {name: 'Work'} and the same with items: [] differ only in the array: the type is custom in
  // both, but a custom category without items is refused.
  const Case kCases[] = {
      {"({items: [{type: 'separator'}]})", true, JumpListCategoryType::kTasks, 1},
      {"({name: 'Work', items: []})", true, JumpListCategoryType::kCustom, 0},
      {"({name: 'Work'})", false},
      {"({})", false},
      {"({type: 'recent'})", true, JumpListCategoryType::kRecent},
      {"({type: 'frequent', items: 5})", true, JumpListCategoryType::kFrequent},
      {"({name: '', type: 'recent'})", false},
      {"({type: 'tasks', items: [{type: 'file', path: '/a'}, {type: 'bogus'}]})", false},
      {"({type: 'nope', name: 'N', items: []})", true, JumpListCategoryType::kCustom},
      {"'tasks'", false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.category);
    JumpListCategory category;
    ASSERT_EQ(JumpListCategoryFromValue(isolate(), RunScript(test_case.category), &category),
              test_case.converts);
    // After a refusal the category may be partly filled, so its fields say nothing.
    if (!test_case.converts)
      continue;
    EXPECT_EQ(category.type, test_case.type);
    EXPECT_EQ(category.items.size(), test_case.items);
  }
}

TEST_F(ApplicationRecordConverterTest, AListIsTakenWholeOrNotAtAll) {
  std::vector<JumpListCategory> categories = {JumpListCategory()};
  // The first category is valid and the second fails for its empty name; the checks below show
  // that the first was not kept on its own.
  EXPECT_FALSE(JumpListCategoriesFromScriptArray(
      isolate(), RunScript("[{type: 'recent'}, {name: ''}]"), &categories));
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_TRUE(categories[0].items.empty());
  ASSERT_TRUE(JumpListCategoriesFromScriptArray(
      isolate(), RunScript("[{type: 'recent'}, {name: 'N', items: [{type: 'separator'}]}]"),
      &categories));
  // Two and not three: a list that is accepted replaces what the vector held.
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[1].name, "N");
}

TEST_F(ApplicationRecordConverterTest, JumpListItems) {
  struct Case {
    const char* item;
    bool converts;
  };
  // The rows with an icon show that the path and the index go together, even when the path is
  // null. The last two show that a type is needed and that an array around a valid item is not
  // itself an item.
  const Case kCases[] = {
      {"({type: 'task', program: '/bin/app', title: 'New'})", true},
      {"({type: 'task', program: '/bin/app'})", false},
      {"({type: 'task', title: 'New'})", false},
      {"({type: 'task', program: '/bin/app', title: 'New', iconPath: '/i.ico'})", false},
      {"({type: 'task', program: '/bin/app', title: 'New', iconPath: '/i.ico', iconIndex: 2})",
       true},
      {"({type: 'task', program: '/bin/app', title: 'New', iconPath: null})", false},
      {"({type: 'task', program: '/bin/app', title: 'New', iconPath: null, iconIndex: 0})", true},
      {"({type: 'file', path: '/doc.txt', program: 7})", true},
      {"({type: 'file'})", false},
      {"({type: 'separator'})", true},
      {"({program: '/bin/app', title: 'New'})", false},
      {"[{type: 'separator'}]", false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.item);
    JumpListItem item;
    EXPECT_EQ(JumpListItemFromValue(isolate(), RunScript(test_case.item), &item),
              test_case.converts);
  }
}

TEST_F(ApplicationRecordConverterTest, ItemsWrittenBack) {
  // The type is not set, because a new JumpListItem is a task already, as the expected
  // "type":"task" confirms.
  JumpListItem task;
  task.path = base::FilePath("/bin/app");
  task.arguments = "--new";
  task.title = "New";
  task.icon_path = base::FilePath("/i.ico");
  task.icon_index = 3;
  task.description = "Opens one";
  task.working_dir = base::FilePath("/home");
  JumpListItem separator;
  separator.type = JumpListItemType::kSeparator;
  JumpListItem file;
  file.type = JumpListItemType::kFile;
  file.path = base::FilePath("/doc.txt");
  // A file item has no title in its script form, so this text must be missing from the JSON.
  file.title = "not written";
  EXPECT_EQ(Json(JumpListItemsToScriptArray(isolate(), {task, separator, file})),
            R"([{"type":"task","program":"/bin/app","args":"--new","title":"New",)"
            R"("iconPath":"/i.ico","iconIndex":3,"description":"Opens one",)"
            R"("workingDirectory":"/home"},{"type":"separator"},)"
            R"({"type":"file","path":"/doc.txt"}])");
  // What was written reads back as it was.
  std::vector<JumpListItem> read_back;
  SetGlobal("written", JumpListItemsToScriptArray(isolate(), {task, separator, file}));
  ASSERT_TRUE(JumpListItemVectorFromScriptArray(isolate(), RunScript("written"), &read_back));
  // The title was never written, so it cannot come back; it is cleared here to make the original
  // comparable with what was read.
  file.title.clear();
  EXPECT_EQ(read_back, (std::vector<JumpListItem>{task, separator, file}));
}

TEST_F(ApplicationRecordConverterTest, IntegrityAndTerminationTexts) {
  std::string levels;
  // Seven values from -1 to 5: both ends lie outside the table and give "unknown", as does 0,
  // which is the level of that name.
  for (int level = -1; level <= 5; ++level)
    levels += Text(EnumToScriptString4(isolate(), static_cast<ProcessIntegrityLevel>(level))) + ",";
  EXPECT_EQ(levels, "unknown,unknown,untrusted,low,medium,high,unknown,");

  std::string statuses;
  // Status 8 is the first without a text, so the expected string ends in two commas, with the
  // empty text between them.
  for (int status = 0; status <= 8; ++status)
    statuses += Text(StatusCodeToText(isolate(), status)) + ",";
  EXPECT_EQ(statuses,
            "clean-exit,abnormal-exit,killed,crashed,still-running,launch-failed,oom,"
            "integrity-failure,,");
}

}  // namespace
}  // namespace brindlex
