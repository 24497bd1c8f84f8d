/*
 * Feeds script object literals to the option readers and compares the records they fill, then
 * writes the file-dialog record back and compares its JSON text. Window objects are played by two
 * small functions that the fixture installs as the lookup before each test and removes afterwards,
 * because the lookup is shared state outside the records. One test removes it early to see the
 * converter work without it. Cases about skipped keys first fill the record with marker values, so
 * that a field left alone can be told from one that was written.
 */
#include "src/browser/dialog_settings_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

// Two windows stand in for the window module: script objects {testWindow: 1} and
// {testWindow: 2} are their script objects.
HostWindow* const kWindowOne = reinterpret_cast<HostWindow*>(0x1000);
// Both pointers are made-up addresses that this code only returns and compares; dereferencing
// either would be invalid.
HostWindow* const kWindowTwo = reinterpret_cast<HostWindow*>(0x2000);

// Matches the tag by strict equality, so an object such as {testWindow: 3} is a valid object but
// no window and yields null, just as the number 42 does.
HostWindow* WindowFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!value->IsObject())
    return nullptr;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> tag;
  // The cast is valid only after the object check above. Get() comes back empty when the property
  // read throws; a merely absent property reads as undefined, which passes here and then matches
  // neither number.
  if (!value.As<v8::Object>()
           ->Get(context, v8_helpers::StringToV8(isolate, "testWindow"))
           .ToLocal(&tag)) {
    return nullptr;
  }
  if (tag->StrictEquals(v8::Integer::New(isolate, 1)))
    return kWindowOne;
  if (tag->StrictEquals(v8::Integer::New(isolate, 2)))
    return kWindowTwo;
  return nullptr;
}

// Answers with a string instead of an object, so that the window shows up readably in JSON.
// Whatever is not kWindowOne becomes "window two".
v8::Local<v8::Value> WindowToScript(v8::Isolate* isolate, HostWindow* window) {
  return v8_helpers::StringToV8(isolate, window == kWindowOne ? "window one" : "window two");
}

class DialogSettingsConverterTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // Installed after the base class's SetUp() and removed before its TearDown(), so the lookup is
    // in place only while the base environment is up.
    SetDialogWindowLookup({&WindowFromScript, &WindowToScript});
  }
  void TearDown() override {
    SetDialogWindowLookup({});
    V8Test::TearDown();
  }

  // Goes through a script global, which the next call overwrites. JSON.stringify keeps the order
  // in which string keys were added and drops undefined values, so the text shows both key order
  // and missing keys.
  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("value", value);
    return RunScriptToString("JSON.stringify(value)");
  }
};

TEST_F(DialogSettingsConverterTest, DialogOptionSets) {
  FileDialogSettings settings;
  // The outer parentheses in the script make the braces an object literal; a script that began
  // with a bare brace would be parsed as a block.
  ASSERT_TRUE(ScriptToDialogOptions(isolate(), RunScript(R"(({
      window: {testWindow: 1}, title: 'Open', message: 'Pick one', buttonLabel: 'Take',
      nameFieldLabel: 'Name', defaultPath: '/tmp/a.txt',
      filters: [{name: 'Text', extensions: ['txt', 'md']}, {name: 'All', extensions: ['*']}],
      properties: 5, showsTagField: false, securityScopedBookmarks: true}))"),
                                    &settings));
  EXPECT_EQ(settings.parent_window, kWindowOne);
  EXPECT_EQ(settings.title, "Open");
  EXPECT_EQ(settings.message, "Pick one");
  EXPECT_EQ(settings.button_label, "Take");
  EXPECT_EQ(settings.name_field_label, "Name");
  EXPECT_EQ(settings.default_path.value(), "/tmp/a.txt");
  EXPECT_EQ(settings.filters,
            (std::vector<FileDialogFilter>{{"Text", {"txt", "md"}}, {"All", {"*"}}}));
  EXPECT_EQ(settings.properties, 5);
  // The field is true by default, so false here proves that the key was read.
  EXPECT_FALSE(settings.shows_tag_field);
  EXPECT_TRUE(settings.security_scoped_bookmarks);

  // An exact text comparison: it fixes the order of the keys and shows that "properties" is absent
  // although the record holds 5.
  EXPECT_EQ(Json(DialogOptionsToScript(isolate(), settings)),
            R"({"window":"window one","title":"Open","message":"Pick one","buttonLabel":"Take",)"
            R"("nameFieldLabel":"Name","defaultPath":"/tmp/a.txt","filters":[{"name":"Text",)"
            R"("extensions":["txt","md"]},{"name":"All","extensions":["*"]}],)"
            R"("showsTagField":false,"securityScopedBookmarks":true})");
}

TEST_F(DialogSettingsConverterTest, KeysOfTheWrongTypeKeepTheCallersValues) {
  struct Case {
    const char* options;
    HostWindow* parent;  // Starts as kWindowTwo.
    const char* title;   // Starts as "initial".
    size_t filters;      // Starts with one.
    int32_t properties;  // Starts as 9.
  };
  // A null, undefined or absent window clears the parent, while a present value that is no window
  // (42, or the tag 3) leaves kWindowTwo. For "properties", 1.5 is not an integer, so 9 stays. One
  // bad extension or one filter without extensions rejects the whole list and the single "Keep"
  // entry remains; an empty list is valid and replaces it, giving size 0.
  const Case kCases[] = {
      {"({window: null})", nullptr, "initial", 1, 9},
      {"({window: undefined, title: 7})", nullptr, "initial", 1, 9},
      {"({window: 42, properties: 'x'})", kWindowTwo, "initial", 1, 9},
      {"({window: {testWindow: 3}, properties: 1.5})", kWindowTwo, "initial", 1, 9},
      {"({})", nullptr, "initial", 1, 9},
      {"({filters: [{name: 'A', extensions: ['a', 1]}]})", nullptr, "initial", 1, 9},
      {"({filters: [{name: 'A', extensions: ['a']}, {name: 'B'}]})", nullptr, "initial", 1, 9},
      {"({filters: [], title: 'T', properties: 3})", nullptr, "T", 0, 3},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.options);
    // A fresh record for each row, so nothing written by one case reaches the next.
    FileDialogSettings settings;
    settings.parent_window = kWindowTwo;
    settings.title = "initial";
    settings.filters = {{"Keep", {"k"}}};
    settings.properties = 9;
    ASSERT_TRUE(ScriptToDialogOptions(isolate(), RunScript(test_case.options), &settings));
    EXPECT_EQ(settings.parent_window, test_case.parent);
    EXPECT_EQ(settings.title, test_case.title);
    EXPECT_EQ(settings.filters.size(), test_case.filters);
    EXPECT_EQ(settings.properties, test_case.properties);
  }
  // A string is not an object, so the reader fails before it touches the booleans; had it gone on,
  // the absent "showsTagField" would have become false.
  FileDialogSettings untouched;
  EXPECT_FALSE(ScriptToDialogOptions(isolate(), RunScript("'title'"), &untouched));
  EXPECT_TRUE(untouched.shows_tag_field);
}

// The writer drops the 6, so the reader finds no such key and keeps the 11 already in the second
// record. Two different numbers tell a kept value from a copied one.
TEST_F(DialogSettingsConverterTest, PropertiesDoNotTravelThroughTheScriptForm) {
  FileDialogSettings settings;
  settings.properties = 6;
  v8::Local<v8::Object> options = DialogOptionsToScript(isolate(), settings);
  FileDialogSettings read_back;
  read_back.properties = 11;
  ASSERT_TRUE(ScriptToDialogOptions(isolate(), options, &read_back));
  EXPECT_EQ(read_back.properties, 11);
  EXPECT_EQ(read_back.parent_window, nullptr);
}

TEST_F(DialogSettingsConverterTest, WithoutTheWindowModuleNoObjectIsAWindow) {
  // Overrides the fixture's lookup for this test; the same {testWindow: 1} that names window one
  // elsewhere is now just an object.
  SetDialogWindowLookup({});
  FileDialogSettings settings;
  settings.parent_window = kWindowTwo;
  ASSERT_TRUE(
      ScriptToDialogOptions(isolate(), RunScript("({window: {testWindow: 1}})"), &settings));
  EXPECT_EQ(settings.parent_window, kWindowTwo);
  SetGlobal("options", DialogOptionsToScript(isolate(), settings));
  // String() tells a key holding null ("null") from a key that was never written ("undefined").
  EXPECT_EQ(RunScriptToString("String(options.window)"), "null");
}

TEST_F(DialogSettingsConverterTest, MessageBoxOptionSets) {
  MessageBoxSettings settings;
  ASSERT_TRUE(ScriptToMessageBoxSettings(isolate(), RunScript(R"(({
      window: {testWindow: 2}, messageBoxType: 3, buttons: ['OK', 'Cancel'], id: 4,
      defaultId: 0, cancelId: 1, title: 'T', message: 'M', detail: 'D',
      checkboxLabel: 'Again?', noLink: true, checkboxChecked: true, textWidth: 300}))"),
                                         &settings));
  EXPECT_EQ(settings.parent_window, kWindowTwo);
  EXPECT_EQ(settings.type, 3);
  EXPECT_EQ(settings.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(settings.id, 4);
  EXPECT_EQ(settings.default_id, 0);
  EXPECT_EQ(settings.cancel_id, 1);
  EXPECT_EQ(settings.title, "T");
  EXPECT_EQ(settings.message, "M");
  EXPECT_EQ(settings.detail, "D");
  EXPECT_EQ(settings.checkbox_label, "Again?");
  EXPECT_TRUE(settings.no_link);
  EXPECT_TRUE(settings.checkbox_checked);
  EXPECT_EQ(settings.text_width, 300);
}

// Unlike the other keys, the type does not keep the caller's value: the 2 set beforehand becomes 0
// for a string, a fraction and an absent key alike, while the absent "buttons" leaves "Keep" in
// place.
TEST_F(DialogSettingsConverterTest, MessageBoxTypeIsZeroUnlessAnInteger) {
  for (const char* options : {"({messageBoxType: 'error'})", "({messageBoxType: 1.5})", "({})"}) {
    SCOPED_TRACE(options);
    MessageBoxSettings settings;
    settings.type = 2;
    settings.buttons = {"Keep"};
    ASSERT_TRUE(ScriptToMessageBoxSettings(isolate(), RunScript(options), &settings));
    EXPECT_EQ(settings.type, 0);
    EXPECT_FALSE(settings.id);
    EXPECT_EQ(settings.buttons, std::vector<std::string>{"Keep"});
  }
  MessageBoxSettings settings;
  EXPECT_FALSE(ScriptToMessageBoxSettings(isolate(), RunScript("42"), &settings));
}

}  // namespace
}  // namespace brindlex
