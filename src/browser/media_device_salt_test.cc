/*
 * Exercises the salt through a real preference service over a JSON store in a temporary folder,
 * from first creation to reset.
 */
#include "src/browser/media_device_salt.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"

namespace brindlex {
namespace {

// Checks length and alphabet together, since a random value can only be tested by its form.
bool IsSaltText(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

class MediaDeviceSaltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    auto registry = std::make_unique<prefs::PrefRegistry>();
    RegisterMediaDeviceSaltPref(registry.get());
    prefs::PrefServiceFactory factory;
    // The folder is new, so the store finds no earlier file and the salt starts at its registered
    // default.
    factory.set_user_prefs(std::make_unique<prefs::JsonPrefStore>(
        temp_dir_.GetPath().Append("prefs"), executor_.task_runner()));
    prefs_ = factory.Create(std::move(registry));
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  std::unique_ptr<prefs::PrefService> prefs_;
};

TEST_F(MediaDeviceSaltTest, ASessionWithoutASaltGetsOne) {
  EXPECT_EQ(prefs_->GetString(kMediaDeviceSaltPref), "");
  MediaDeviceSaltHolder holder(prefs_.get());
  const std::string salt = holder.GetSalt();
  EXPECT_TRUE(IsSaltText(salt)) << salt;
  EXPECT_EQ(prefs_->GetString(kMediaDeviceSaltPref), salt);
  // Another holder of the same session keeps it.
  EXPECT_EQ(MediaDeviceSaltHolder(prefs_.get()).GetSalt(), salt);
}

TEST_F(MediaDeviceSaltTest, AKeptSaltStaysUntilReset) {
  prefs_->SetString(kMediaDeviceSaltPref, "0123456789ABCDEF0123456789ABCDEF");
  MediaDeviceSaltHolder holder(prefs_.get());
  EXPECT_EQ(holder.GetSalt(), "0123456789ABCDEF0123456789ABCDEF");
  // The static reset knows nothing of the holder, which must still report the new salt because it
  // reads the preference on each call.
  MediaDeviceSaltHolder::Reset(prefs_.get());
  EXPECT_NE(holder.GetSalt(), "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_TRUE(IsSaltText(holder.GetSalt()));
  // Two equal 128-bit values are too unlikely to make this check flaky.
  EXPECT_NE(MediaDeviceSaltGenerate(), MediaDeviceSaltGenerate());
}

}  // namespace
}  // namespace brindlex
