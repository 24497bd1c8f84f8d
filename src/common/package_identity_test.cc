#include "src/common/package_identity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "winsys/testing/process_testing.h"

namespace brindlex {
namespace {

TEST(PackageIdentityTest, AskedOnceAndNeedsANameThatFitsItsBuffer) {
  // A name too long for the query's buffer counts as no package; the first answer then holds
  // although the process later has a package whose name fits.
  winsys::testing::SetCurrentPackageFullName(std::u16string(70, u'p'));
  EXPECT_FALSE(HasPackageIdentity());
  winsys::testing::SetCurrentPackageFullName(u"Short.Package_1.0.0.0_x64__id");
  EXPECT_FALSE(HasPackageIdentity());
  winsys::testing::SetCurrentPackageFullName(std::nullopt);
}

}  // namespace
}  // namespace brindlex
