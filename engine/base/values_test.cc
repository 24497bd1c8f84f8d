/*
 * Checks the generic value type's contract: typed access, deep equality, key order, pointer
 * stability, dotted paths, moves and fatal checks. Each test builds its own containers with Set,
 * Append or SetByDottedPath, then reads them back through typed look-ups or compares them whole.
 * No state is shared, so the tests can run in any order. Many expectations go through operator==,
 * so a break in equality can also surface in tests about something else.
 */
#include "engine/base/values.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

// Copies the keys in iteration order without sorting them, so comparing the result with a literal
// list also checks the order.
std::vector<std::string> KeysOf(const Value::Dict& dict) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : dict)
    keys.push_back(key);
  return keys;
}

// The list and kTypes run in parallel: element i must have type kTypes[i]. A new type needs an
// entry in both, at the same position.
TEST(ValuesTest, EachTypeAnswersOnlyForItself) {
  Value::List all;
  all.Append(Value());
  all.Append(true);
  all.Append(7);
  all.Append(2.5);
  all.Append("text");
  all.Append(Value::BlobStorage{1, 2});
  all.Append(Value::Dict());
  all.Append(Value::List());
  const Value::Type kTypes[] = {Value::Type::NONE,   Value::Type::BOOLEAN, Value::Type::INTEGER,
                                Value::Type::DOUBLE, Value::Type::STRING,  Value::Type::BINARY,
                                Value::Type::DICT,   Value::Type::LIST};
  // Stops the test on a length mismatch, because the loop would otherwise index kTypes past its
  // end.
  ASSERT_EQ(all.size(), std::size(kTypes));
  for (size_t i = 0; i < all.size(); ++i) {
    const Value& value = all[i];
    SCOPED_TRACE(Value::GetTypeName(kTypes[i]));
    EXPECT_EQ(value.type(), kTypes[i]);
    EXPECT_EQ(value.Clone(), value);
    EXPECT_EQ(value.is_none(), kTypes[i] == Value::Type::NONE);
    EXPECT_EQ(value.GetIfBool().has_value(), value.is_bool());
    EXPECT_EQ(value.GetIfInt().has_value(), value.is_int());
    // An INTEGER also reads as a double; nothing else does.
    EXPECT_EQ(value.GetIfDouble().has_value(), value.is_int() || value.is_double());
    EXPECT_EQ(value.GetIfString() != nullptr, value.is_string());
    EXPECT_EQ(value.GetIfBlob() != nullptr, value.is_blob());
    EXPECT_EQ(value.GetIfDict() != nullptr, value.is_dict());
    EXPECT_EQ(value.GetIfList() != nullptr, value.is_list());
  }
  EXPECT_EQ(all[2].GetDouble(), 7.0);
  EXPECT_EQ(all[4].GetString(), "text");
  EXPECT_EQ(Value(Value::Type::STRING), Value(""));
  EXPECT_EQ(Value(Value::Type::INTEGER), Value(0));
}

TEST(ValuesTest, EqualityIsByTypeAndDeepContents) {
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(0), Value(false));
  EXPECT_NE(Value(""), Value());

  Value::Dict a;
  a.Set("x", 1);
  a.Set("y", Value::List());
  // This list is filled through the pointer FindList returns, which reaches the stored list
  // itself, while b's list is filled before it is moved in. Both routes must give equal
  // dictionaries.
  a.FindList("y")->Append("z");
  Value::Dict b;  // Same contents, inserted in the other order.
  Value::List y;
  y.Append("z");
  b.Set("y", std::move(y));
  b.Set("x", 1);
  EXPECT_EQ(a, b);
  b.FindList("y")->Append("extra");
  EXPECT_NE(a, b);
}

TEST(ValuesTest, DictKeepsKeysInAscendingByteOrder) {
  Value::Dict dict;
  // Bytes compare as unsigned: 'A' (0x41) comes before 'a' (0x61), and the lead byte 0xC3 comes
  // after 'z' (0x7A). A signed comparison would put that key ahead of the letters. A prefix sorts
  // first, so "a" precedes "aa".
  for (const char* key : {"b", "a", "B", "aa", "", "\xc3\xa9", "z", "A"})
    dict.Set(key, 1);
  EXPECT_EQ(KeysOf(dict),
            (std::vector<std::string>{"", "A", "B", "a", "aa", "b", "z", "\xc3\xa9"}));
  EXPECT_EQ(dict.size(), 8u);
}

TEST(ValuesTest, DictTypedFindsAnswerOnlyForTheirType) {
  Value::Dict dict;
  dict.Set("bool", true);
  dict.Set("int", 3);
  dict.Set("double", 0.5);
  dict.Set("string", "s");
  dict.Set("blob", Value::BlobStorage{9});
  dict.Set("dict", Value::Dict());
  dict.Set("list", Value::List());

  EXPECT_EQ(dict.FindBool("bool"), true);
  EXPECT_EQ(dict.FindInt("int"), 3);
  EXPECT_EQ(dict.FindDouble("int"), 3.0);
  EXPECT_EQ(dict.FindDouble("double"), 0.5);
  ASSERT_NE(dict.FindString("string"), nullptr);
  EXPECT_EQ(*dict.FindString("string"), "s");
  ASSERT_NE(dict.FindBlob("blob"), nullptr);
  EXPECT_EQ(*dict.FindBlob("blob"), Value::BlobStorage{9});
  EXPECT_NE(dict.FindDict("dict"), nullptr);
  EXPECT_NE(dict.FindList("list"), nullptr);

  // The numeric conversion goes one way: INTEGER 3 reads as 3.0 above, but DOUBLE 0.5 is not
  // offered as an int.
  EXPECT_EQ(dict.FindInt("double"), std::nullopt);
  EXPECT_EQ(dict.FindBool("int"), std::nullopt);
  EXPECT_EQ(dict.FindString("int"), nullptr);
  EXPECT_EQ(dict.FindDict("list"), nullptr);
  EXPECT_EQ(dict.FindList("dict"), nullptr);
  EXPECT_EQ(dict.Find("missing"), nullptr);
  EXPECT_EQ(dict.FindInt("missing"), std::nullopt);
}

TEST(ValuesTest, DictSetReplacesInPlaceAndPointersSurviveOtherChanges) {
  Value::Dict dict;
  Value* first = dict.Set("key", 1);
  for (int i = 0; i < 100; ++i)
    dict.Set("other" + std::to_string(i), i);
  dict.Remove("other7");
  EXPECT_EQ(dict.Find("key"), first);
  // Set must assign into the existing Value even though the type changes from INTEGER to STRING.
  // Allocating a new element would leave `first` dangling for the next line.
  EXPECT_EQ(dict.Set("key", "replaced"), first);
  EXPECT_EQ(first->GetString(), "replaced");
  // One "key" plus 100 others, less "other7", makes 100; the second Set of "key" adds nothing.
  EXPECT_EQ(dict.size(), 100u);
}

TEST(ValuesTest, DictRemoveAndExtract) {
  Value::Dict dict;
  dict.Set("a", 1);
  dict.Set("b", "two");
  EXPECT_TRUE(dict.Remove("a"));
  EXPECT_FALSE(dict.Remove("a"));
  std::optional<Value> b = dict.Extract("b");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*b, Value("two"));
  EXPECT_FALSE(dict.Extract("b").has_value());
  EXPECT_TRUE(dict.empty());
}

TEST(ValuesTest, DottedPathsWalkNestedDictionaries) {
  Value::Dict dict;
  ASSERT_NE(dict.SetByDottedPath("intl.app_locale", Value("fr")), nullptr);
  // Reuses the "intl" dictionary made by the previous call and creates "spell" inside it, so
  // "intl" ends up with two entries, "app_locale" and "spell".
  ASSERT_NE(dict.SetByDottedPath("intl.spell.enabled", Value(true)), nullptr);
  ASSERT_NE(dict.SetByDottedPath("top", Value(1)), nullptr);

  ASSERT_NE(dict.FindStringByDottedPath("intl.app_locale"), nullptr);
  EXPECT_EQ(*dict.FindStringByDottedPath("intl.app_locale"), "fr");
  EXPECT_EQ(dict.FindBoolByDottedPath("intl.spell.enabled"), true);
  EXPECT_EQ(dict.FindIntByDottedPath("top"), 1);
  EXPECT_EQ(dict.FindDictByDottedPath("intl")->size(), 2u);
  EXPECT_EQ(dict.FindByDottedPath("intl.missing"), nullptr);
  // A walk that meets a non-dictionary before the last component answers as if the key were
  // absent: "intl.app_locale" holds a string, so nothing lies below it.
  EXPECT_EQ(dict.FindByDottedPath("intl.app_locale.deeper"), nullptr);
  EXPECT_EQ(dict.FindByDottedPath("top.x"), nullptr);

  EXPECT_TRUE(dict.RemoveByDottedPath("intl.spell.enabled"));
  EXPECT_FALSE(dict.RemoveByDottedPath("intl.spell.enabled"));
  EXPECT_NE(dict.FindDictByDottedPath("intl.spell"), nullptr);  // Kept, now empty.
  EXPECT_FALSE(dict.RemoveByDottedPath("nowhere.x"));
}

TEST(ValuesTest, SetByDottedPathRefusesToOverwriteANonDictionaryOnTheWay) {
  Value::Dict dict;
  dict.Set("leaf", "keep me");
  // A whole-dictionary snapshot shows that the refused store neither replaced "leaf" nor left a
  // partly built path behind.
  Value::Dict before = dict.Clone();
  EXPECT_EQ(dict.SetByDottedPath("leaf.child", Value(1)), nullptr);
  EXPECT_EQ(dict, before);
}

TEST(ValuesTest, CloneIsDeepAndIndependent) {
  Value::Dict original;
  original.SetByDottedPath("a.b", Value("deep"));
  original.Set("list", Value::List());
  original.FindList("list")->Append(Value::BlobStorage{1, 2, 3});
  Value::Dict copy = original.Clone();
  EXPECT_EQ(copy, original);

  *copy.FindDict("a")->FindString("b") = "changed";
  copy.FindList("list")->Append(1);
  EXPECT_EQ(*original.FindStringByDottedPath("a.b"), "deep");
  EXPECT_EQ(original.FindList("list")->size(), 1u);
}

TEST(ValuesTest, MoveHandsContentsOverEvenFromOwnDescendant) {
  Value value(Value::Type::LIST);
  Value::Dict inner;
  inner.Set("kept", 5);
  value.GetList().Append(std::move(inner));
  // The source lives inside the destination: the assignment must take it before it is freed.
  value = std::move(value.GetList()[0]);
  ASSERT_TRUE(value.is_dict());
  EXPECT_EQ(value.GetDict().FindInt("kept"), 5);

  Value::Dict dict;
  dict.SetByDottedPath("child.grandchild", Value(9));
  // The source is again inside the destination: {child: {grandchild: 9}} must become {grandchild:
  // 9}. Freeing the old contents first would destroy the child before it was moved.
  dict = std::move(*dict.FindDict("child"));
  EXPECT_EQ(dict.FindInt("grandchild"), 9);

  Value::Dict replaced;
  replaced.SetByDottedPath("x.y", Value(3));
  // The argument refers to a value inside the very dictionary stored under "x", so Set must take
  // it before destroying the old contents. {x: {y: 3}} becomes {x: 3}.
  replaced.Set("x", std::move(*replaced.FindDict("x")->Find("y")));
  EXPECT_EQ(replaced.FindInt("x"), 3);

  std::string taken = Value("text").TakeString();
  EXPECT_EQ(taken, "text");
}

TEST(ValuesTest, ListAppendsInsertsAndErases) {
  Value::List list;
  list.Append(1);
  list.Append("two");
  list.Append(3.0);
  list.Append(1);
  // Inserts before index 1, giving 1, false, "two", 3.0, 1.
  list.Insert(list.begin() + 1, Value(false));
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[1], Value(false));
  EXPECT_EQ(list.front(), Value(1));
  EXPECT_EQ(list.back(), Value(1));
  EXPECT_TRUE(list.contains(Value("two")));
  EXPECT_FALSE(list.contains(Value(3)));  // 3.0 is a DOUBLE.

  // Removes both the first and the last element, leaving false, "two", 3.0. The erase below then
  // drops false, so the loop visits two values.
  EXPECT_EQ(list.EraseValue(Value(1)), 2u);
  ASSERT_EQ(list.size(), 3u);
  list.erase(list.begin());
  EXPECT_EQ(list[0], Value("two"));

  int visited = 0;
  for (const Value& value : list) {
    EXPECT_FALSE(value.is_none());
    ++visited;
  }
  EXPECT_EQ(visited, 2);
}

// EXPECT_DEATH runs its statement in a child process and matches the text against its error
// output, so the parent carries on to the second check. The list is empty, which makes even index
// 0 out of range.
TEST(ValuesDeathTest, WrongTypeOrIndexIsAFatalCheck) {
  Value::List list;
  EXPECT_DEATH((void)list[0], "Check failed");
  EXPECT_DEATH((void)Value("x").GetInt(), "Check failed");
}

}  // namespace
}  // namespace base
