/*
 * Exercises Environment and the scoped override against the real process environment, using one
 * variable that the fixture removes before and after each test. Results are read back through
 * GetVar() and HasVar(), so the tests also show that a refused or failed call left the earlier
 * state alone.
 */
#include "engine/base/environment.h"

#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

constexpr char kVariable[] = "BRINDLEX_ENVIRONMENT_TEST_VARIABLE";

class EnvironmentTest : public testing::Test {
 protected:
  // The variable may be inherited from the parent process, so its absence is established here
  // rather than assumed.
  void SetUp() override { ASSERT_TRUE(environment_->UnSetVar(kVariable)); }
  void TearDown() override { environment_->UnSetVar(kVariable); }

  std::unique_ptr<Environment> environment_ = Environment::Create();
};

TEST_F(EnvironmentTest, SetGetUnset) {
  // The marker text shows that a failed GetVar() leaves the caller's string as it was.
  std::string value = "untouched";
  EXPECT_FALSE(environment_->GetVar(kVariable, &value));
  EXPECT_EQ(value, "untouched");
  EXPECT_FALSE(environment_->HasVar(kVariable));

  ASSERT_TRUE(environment_->SetVar(kVariable, "first"));
  // Setting it again proves that an existing value is replaced; the two bytes above the ASCII
  // range must come back unchanged.
  ASSERT_TRUE(environment_->SetVar(kVariable, "second \xc3\xa9"));
  EXPECT_TRUE(environment_->GetVar(kVariable, &value));
  EXPECT_EQ(value, "second \xc3\xa9");

  EXPECT_TRUE(environment_->UnSetVar(kVariable));
  EXPECT_FALSE(environment_->HasVar(kVariable));
  // Removing a variable that does not exist is not a failure.
  EXPECT_TRUE(environment_->UnSetVar(kVariable));
}

TEST_F(EnvironmentTest, EmptyValueExists) {
  ASSERT_TRUE(environment_->SetVar(kVariable, ""));
  std::string value = "untouched";
  EXPECT_TRUE(environment_->GetVar(kVariable, &value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(environment_->HasVar(kVariable));
}

TEST_F(EnvironmentTest, NamesAndValuesTheEnvironmentCannotHoldAreRefused) {
  // "A=B" would otherwise be read as variable "A"; a NUL would cut the name or value short.
  ASSERT_TRUE(environment_->SetVar(kVariable, "real"));
  // The explicit length keeps the NUL, at which a plain literal would end. The part before it is
  // the name of the variable set above, so code that cut the name short would find "real" and fail
  // the checks.
  const std::string with_nul = std::string(kVariable) + std::string("\0X", 2);
  for (std::string_view name :
       {std::string_view(""), std::string_view("A=B"), std::string_view(with_nul)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(environment_->SetVar(name, "v"));
    EXPECT_FALSE(environment_->GetVar(name, nullptr));
    EXPECT_FALSE(environment_->UnSetVar(name));
  }
  EXPECT_FALSE(environment_->SetVar(kVariable, std::string("a\0b", 3)));
  // Reading "real" here proves that the refused value was not stored in its cut form, "a".
  std::string value;
  EXPECT_TRUE(environment_->GetVar(kVariable, &value));
  EXPECT_EQ(value, "real");
}

TEST_F(EnvironmentTest, ScopedOverrideRestoresThePreviousState) {
  {
    ScopedEnvironmentVariableOverride set(kVariable, "scoped");
    EXPECT_TRUE(set.IsOverridden());
    std::string value;
    EXPECT_TRUE(environment_->GetVar(kVariable, &value));
    EXPECT_EQ(value, "scoped");
  }
  EXPECT_FALSE(environment_->HasVar(kVariable));

  ASSERT_TRUE(environment_->SetVar(kVariable, "outer"));
  {
    // The reverse of the first block: an existing variable is hidden for the scope and has its
    // value again afterwards.
    ScopedEnvironmentVariableOverride unset(kVariable, std::nullopt);
    EXPECT_FALSE(environment_->HasVar(kVariable));
  }
  std::string value;
  EXPECT_TRUE(environment_->GetVar(kVariable, &value));
  EXPECT_EQ(value, "outer");
}

}  // namespace
}  // namespace base
