/*
 * Checks the name table through raw numbers and the decision conversion through values produced by
 * real script. The first test needs no engine and casts integers to PermissionType, which reaches
 * numbers that have no enumerator. The second runs small scripts in the fixture's isolate and also
 * passes a converted name back to script.
 */
#include "src/bindings/permission_converter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/bindings/testing/script_engine_test.h"

namespace brindlex {
namespace {

using content::PermissionStatus;
using content::PermissionType;

TEST(PermissionKindNameTest, EveryKindHasOneNameAndOthersAreUnknown) {
  // Kinds are plain integers here so that the cases pin the numeric values, including both edges:
  // 0 and -1 below the first kind, 42 just above the last.
  struct Case {
    int32_t kind;
    std::string_view name;
  } cases[] = {
      {0, kUnknownPermissionName},
      {1, "midiSysex"},
      {2, kUnknownPermissionName},
      {8, "media"},
      {9, "media"},
      {25, "vr"},
      {28, "camera-pan-tilt-zoom"},
      {37, "openExternal"},
      {41, "keyboardLock"},
      {42, kUnknownPermissionName},
      {-1, kUnknownPermissionName},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.kind);
    EXPECT_EQ(PermissionKindName(static_cast<PermissionType>(test.kind)), test.name);
  }
  // Two kinds share a name; every other known kind's name is its own.
  std::set<std::string_view> names;
  int named = 0;
  for (int32_t kind = 1; kind <= 41; ++kind) {
    const std::string_view name = PermissionKindName(static_cast<PermissionType>(kind));
    if (name == kUnknownPermissionName)
      continue;
    ++named;
    names.insert(name);
  }
  // The set drops repeated names while the counter does not, so a difference of one means exactly
  // one repeat. With the 34 kinds of the table, 33 distinct names plus 1 equals 34; a second
  // shared name would give 32 plus 1 and fail.
  EXPECT_EQ(names.size() + 1, static_cast<size_t>(named));
}

class PermissionStatusTest : public testing::ScriptEngineTest {};

TEST_F(PermissionStatusTest, OnlyABooleanDecides) {
  v8::HandleScope scope(isolate());
  struct Case {
    const char* script;
    bool converts;
    PermissionStatus status;
  } cases[] = {
      {"true", true, PermissionStatus::kGranted},
      {"false", true, PermissionStatus::kDenied},
      // Truthy or falsy values of other types never decide.
      {"'yes'", false, PermissionStatus::kAsk},
      {"1", false, PermissionStatus::kAsk},
      {"0", false, PermissionStatus::kAsk},
      {"({})", false, PermissionStatus::kAsk},
      {"undefined", false, PermissionStatus::kAsk},
      {"null", false, PermissionStatus::kAsk},
      {"new Boolean(true)", false, PermissionStatus::kAsk},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    // Starting from kAsk, which the conversion never writes, shows that a refused value leaves the
    // output alone: those cases expect kAsk afterwards.
    PermissionStatus status = PermissionStatus::kAsk;
    EXPECT_EQ(ScriptToPermissionStatus(isolate(), RunScript(test.script), &status), test.converts);
    EXPECT_EQ(status, test.status);
  }
  SetGlobal("name", PermissionKindToScript(isolate(), PermissionType::kGeolocation));
  EXPECT_EQ(RunScriptToString("typeof name + ':' + name"), "string:geolocation");
}

}  // namespace
}  // namespace brindlex
