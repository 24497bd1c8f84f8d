/*
 * Feeds small script sources to the converters and checks the return value, the destination and,
 * on success, the way back to script. Destinations start with a known non-empty value, so a failed
 * conversion that wrote something would show, as would a success that failed to replace it. The
 * list tests also cover order, holes and the empty list.
 */
#include "src/bindings/file_path_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

using namespace std::string_literals;

class FilePathConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // The string form of a script value, for comparing round trips.
  std::string ScriptString(v8::Local<v8::Value> value) {
    std::string utf8;
    // EXPECT rather than ASSERT, because the fatal macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(v8_helpers::ConvertFromV8(isolate(), value, &utf8));
    return utf8;
  }
};

// Not empty on purpose: the tables must tell "left alone" from "set to the empty path".
constexpr char kPreviousPath[] = "/previous/path";

struct PathCase {
  // Script source, evaluated once per case. Object literals stand in parentheses, since a leading
  // brace would open a block, and backslashes are doubled so that the escape is read by the script
  // parser and not by C++.
  const char* source;
  bool converts;
  // What the destination holds afterwards (it starts as kPreviousPath).
  std::string expected;
};

TEST_F(FilePathConverterTest, FilePathFromValueTable) {
  const PathCase cases[] = {
      {"'/home/user/notes.txt'", true, "/home/user/notes.txt"},
      {"'relative/dir/'", true, "relative/dir/"},
      {"'\\u00e9t\\u00e9.txt'", true, "\xc3\xa9t\xc3\xa9.txt"},
      // null is "no path": the caller's value stays.
      {"null", true, kPreviousPath},
      // An empty string form is the empty path, whatever the value.
      {"''", true, ""},
      {"[]", true, ""},
      {"({toString() { return ''; }})", true, ""},
      // Not strings.
      {"undefined", false, kPreviousPath},
      {"42", false, kPreviousPath},
      {"true", false, kPreviousPath},
      {"({})", false, kPreviousPath},
      {"new String('/a')", false, kPreviousPath},
      {"Symbol('path')", false, kPreviousPath},
      {"({toString() { throw new Error('no text'); }})", false, kPreviousPath},
      // The file system would stop at the NUL and open another file.
      {"'safe.txt\\0.exe'", false, kPreviousPath},
  };
  // The trace names the failing source. Each case has its own handle scope, so its handles go
  // before the next one starts.
  for (const PathCase& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    v8::HandleScope scope(isolate());
    // Declared before the value is made and converted, so it would see an exception that leaks out
    // of the converter. The throwing toString() is only defined by the script; it first runs
    // inside FilePathFromValue.
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = RunScript(test_case.source);
    base::FilePath path(kPreviousPath);
    EXPECT_EQ(FilePathFromValue(isolate(), value, &path), test_case.converts);
    EXPECT_EQ(path.value(), test_case.expected);
    EXPECT_FALSE(try_catch.HasCaught()) << "converters do not throw";
    // The null case comes through here too: its path is still kPreviousPath, and that is what the
    // way back must give.
    if (test_case.converts) {
      EXPECT_EQ(ScriptString(FilePathToValue(isolate(), path)), test_case.expected);
    }
  }
}

TEST_F(FilePathConverterTest, FilePathFromStringValueKeepsEveryCharacter) {
  // The s suffix matters for texts with a NUL: built from a plain literal, the expected string
  // would stop there and hold "a" instead of three characters.
  const PathCase cases[] = {
      {"'a\\0b'", true, "a\0b"s},          {"''", true, ""},
      {"'\\ud800'", true, "\xef\xbf\xbd"},  // an unpaired surrogate becomes U+FFFD
      {"null", false, kPreviousPath},      {"[]", false, kPreviousPath},
      {"7", false, kPreviousPath},
  };
  for (const PathCase& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    v8::HandleScope scope(isolate());
    std::string wide_text = kPreviousPath;
    EXPECT_EQ(FilePathFromStringValue(isolate(), RunScript(test_case.source), &wide_text),
              test_case.converts);
    EXPECT_EQ(wide_text, test_case.expected);
    if (test_case.converts) {
      // The round trip starts from the converted text, so the unpaired surrogate is compared as
      // its replacement character, not as the original code unit.
      v8::Local<v8::Value> back = FilePathToValue(isolate(), std::string_view(wide_text));
      EXPECT_EQ(ScriptString(back), test_case.expected);
    }
  }
}

TEST_F(FilePathConverterTest, FilePathListFromValue) {
  struct ListCase {
    const char* source;
    bool converts;
    std::vector<std::string> expected;
  };
  // Shows both outcomes: a failure must leave "kept" in place, while the successful "[]" must
  // replace it with nothing rather than append to it.
  const std::vector<std::string> previous = {"kept"};
  // In ['/a', 1] the first element converts before the second fails, which would expose a partly
  // written list. The hole in [, '/a'] reads as undefined and is refused, and an array-like object
  // does not count as an array.
  const ListCase cases[] = {
      {"['/a', 'b\\0c', '']", true, {"/a", "b\0c"s, ""}},
      {"[]", true, {}},
      {"['/a', 1]", false, previous},
      {"[, '/a']", false, previous},
      {"'/a'", false, previous},
      {"({length: 1, 0: '/a'})", false, previous},
  };
  for (const ListCase& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    v8::HandleScope scope(isolate());
    std::vector<std::string> list = previous;
    EXPECT_EQ(FilePathListFromValue(isolate(), RunScript(test_case.source), &list),
              test_case.converts);
    EXPECT_EQ(list, test_case.expected);
  }
}

TEST_F(FilePathConverterTest, FilePathListToValue) {
  v8::HandleScope scope(isolate());
  // The vector's type is spelled out because it picks between the two overloads; a bare braced
  // list could fit either one.
  SetGlobal("paths", FilePathListToValue(isolate(), std::vector<base::FilePath>{
                                                        base::FilePath("/one"),
                                                        base::FilePath("two/three"),
                                                    }));
  EXPECT_EQ(RunScriptToString("JSON.stringify(paths)"), R"(["/one","two/three"])");

  SetGlobal("texts", FilePathListToValue(isolate(), std::vector<std::string>{"x\0y"s, "z"}));
  // Expects 2 entries, then length 3 for "x\0y", which shows that the NUL did not end the text
  // early.
  EXPECT_EQ(RunScriptToString("texts.length + ':' + texts[0].length + ':' + texts[1]"), "2:3:z");

  // An empty list must still become a real array, not null or undefined.
  SetGlobal("none", FilePathListToValue(isolate(), std::vector<base::FilePath>{}));
  EXPECT_EQ(RunScriptToString("Array.isArray(none) && none.length === 0"), "true");
}

}  // namespace
}  // namespace brindlex
