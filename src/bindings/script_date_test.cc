/*
 * Checks the conversions between base::Time and script Date objects in both directions, using
 * values the engine makes. Times go in as milliseconds since the epoch and the resulting Date is
 * read with ValueOf, then converted back and compared. The edges covered are the null time, the
 * two ends of the Date range and values that are refused.
 */
#include "src/bindings/script_date.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

using ScriptDateTest = v8_helpers::testing::V8Test;

TEST_F(ScriptDateTest, TheNullTimeIsTheEpochsDateAndNullReadsBackAsIt) {
  v8::HandleScope scope(isolate());
  // The null time becomes the epoch's Date, never an invalid one; null reads back as the null
  // time.
  v8::Local<v8::Value> never = TimeToScriptDate(isolate(), base::Time());
  ASSERT_TRUE(never->IsDate());
  EXPECT_EQ(never.As<v8::Date>()->ValueOf(), 0);

  // Starting from a time that is not null shows that the conversion really wrote the null time.
  base::Time time = base::Time::FromJsTime(5);
  ASSERT_TRUE(ScriptDateToTime(isolate(), v8::Null(isolate()), &time));
  EXPECT_TRUE(time.is_null());

  // The epoch is a real moment, not "no time".
  v8::Local<v8::Value> epoch = TimeToScriptDate(isolate(), base::Time::UnixEpoch());
  ASSERT_TRUE(epoch->IsDate());
  EXPECT_EQ(epoch.As<v8::Date>()->ValueOf(), 0);
  ASSERT_TRUE(ScriptDateToTime(isolate(), epoch, &time));
  EXPECT_FALSE(time.is_null());
  EXPECT_EQ(time, base::Time::UnixEpoch());
}

TEST_F(ScriptDateTest, TimesBecomeDatesAndBack) {
  // 8.64e15 milliseconds, 100 million days of 86400000 each, is the furthest a script Date reaches
  // either side of the epoch, so both ends must survive exactly.
  for (double ms : {1234567890123.0, -86400000.0, 1.0, -1.0, 8.64e15, -8.64e15}) {
    SCOPED_TRACE(ms);
    v8::HandleScope scope(isolate());
    const base::Time time = base::Time::FromJsTime(ms);
    v8::Local<v8::Value> date = TimeToScriptDate(isolate(), time);
    ASSERT_TRUE(date->IsDate());
    EXPECT_EQ(date.As<v8::Date>()->ValueOf(), ms);
    base::Time back;
    ASSERT_TRUE(ScriptDateToTime(isolate(), date, &back));
    EXPECT_EQ(back, time);
  }
}

TEST_F(ScriptDateTest, TimesBeyondTheDateRangeGiveAnInvalidDate) {
  v8::HandleScope scope(isolate());
  // A double still holds 8.64e15 + 1 exactly, being below 2^53, so this really is one millisecond
  // too far.
  for (double ms : {8.64e15 + 1, -9e15}) {
    v8::Local<v8::Value> date = TimeToScriptDate(isolate(), base::Time::FromJsTime(ms));
    ASSERT_TRUE(date->IsDate());
    EXPECT_TRUE(std::isnan(date.As<v8::Date>()->ValueOf()));
  }
}

TEST_F(ScriptDateTest, OnlyValidDatesAndNullConvert) {
  for (const char* source : {"new Date(NaN)", "0", "'2020-01-01'", "undefined", "({})"}) {
    SCOPED_TRACE(source);
    v8::HandleScope scope(isolate());
    const base::Time before = base::Time::FromJsTime(42);
    base::Time time = before;
    EXPECT_FALSE(ScriptDateToTime(isolate(), RunScript(source), &time));
    EXPECT_EQ(time, before);
  }
}

}  // namespace
}  // namespace brindlex
