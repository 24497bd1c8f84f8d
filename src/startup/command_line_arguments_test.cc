/*
 * Exercises the process argument store by filling it and reading it back through the reference it
 * hands out. The store is one process-wide object that no test resets, so each test first stores
 * what it needs and relies on nothing left by an earlier one.
 */
#include "src/startup/command_line_arguments.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

using Arguments = std::vector<std::string>;

// The pointers need to last just for the call, since the store copies the texts.
void Store(const std::vector<const char*>& argv) {
  StoreCommandLineArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineArgumentsTest, StoresBytesExactly) {
  // Non-ASCII text, text that is not UTF-8 at all, and text that a parser would change.
  Store({"/opt/app/brindlex", "f\xc3\xbc\xc3\x9f.txt", "\xff\xfe", "--a=b", "--", " x ", ""});
  EXPECT_EQ(GetCommandLineArguments(), (Arguments{"/opt/app/brindlex", "f\xc3\xbc\xc3\x9f.txt",
                                                  "\xff\xfe", "--a=b", "--", " x ", ""}));
}

TEST(CommandLineArgumentsTest, ReplacesEarlierContent) {
  // Three entries, then two, then four: shrinking must drop the surplus and growing must append,
  // while the positions in common are overwritten.
  Store({"a", "b", "c"});
  Store({"longer-first", "x"});
  EXPECT_EQ(GetCommandLineArguments(), (Arguments{"longer-first", "x"}));
  Store({"p", "q", "r", "s"});
  EXPECT_EQ(GetCommandLineArguments(), (Arguments{"p", "q", "r", "s"}));
}

TEST(CommandLineArgumentsTest, StoresOnlyTheCountedEntries) {
  const char* const argv[] = {"one", "two", "three"};
  StoreCommandLineArguments(2, argv);
  EXPECT_EQ(GetCommandLineArguments(), (Arguments{"one", "two"}));
}

TEST(CommandLineArgumentsTest, NothingToStoreEmptiesTheStore) {
  const char* const argv[] = {"one"};
  StoreCommandLineArguments(1, argv);
  StoreCommandLineArguments(0, argv);
  EXPECT_TRUE(GetCommandLineArguments().empty());
  // Filled again so that the negative count has something to clear.
  StoreCommandLineArguments(1, argv);
  StoreCommandLineArguments(-3, argv);
  EXPECT_TRUE(GetCommandLineArguments().empty());
  StoreCommandLineArguments(2, nullptr);
  EXPECT_TRUE(GetCommandLineArguments().empty());
}

TEST(CommandLineArgumentsTest, NullEntryIsStoredEmpty) {
  Store({"program", nullptr, "after"});
  EXPECT_EQ(GetCommandLineArguments(), (Arguments{"program", "", "after"}));
}

}  // namespace
}  // namespace brindlex
