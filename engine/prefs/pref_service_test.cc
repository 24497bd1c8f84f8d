/*
 * Builds a PrefService from a command-line store, a JSON-backed user store and registered
 * defaults, then checks which of the three a read answers from. Writes go in through the service,
 * except for one put straight into the user store to get past the typed setters.
 */
#include "engine/prefs/pref_service.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"

namespace prefs {
namespace {

TEST(PrefServiceTest, TheCommandLineWinsOverTheUserOverTheDefault) {
  // Declared first so that it is destroyed last: the JSON store below is handed its task runner.
  base::SingleThreadTaskExecutor executor;
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  auto registry = std::make_unique<PrefRegistry>();
  registry->RegisterStringPref("proxy.mode", "system");
  registry->RegisterStringPref("intl.locale", "");
  registry->RegisterBooleanPref("flag", false);
  auto command_line = std::make_shared<InMemoryPrefStore>();
  command_line->SetValue("proxy.mode", base::Value("direct"), kDefaultPrefWriteFlags);

  PrefServiceFactory factory;
  factory.set_command_line_prefs(command_line);
  factory.set_user_prefs(
      std::make_unique<JsonPrefStore>(temp_dir.GetPath().Append("prefs"), executor.task_runner()));
  std::unique_ptr<PrefService> service = factory.Create(std::move(registry));
  // The write succeeds without showing: a read still finds the command line's "direct" first.
  service->SetString("proxy.mode", "fixed");
  service->SetString("intl.locale", "fr");
  EXPECT_EQ(service->GetString("proxy.mode"), "direct");
  EXPECT_EQ(service->GetString("intl.locale"), "fr");
  EXPECT_FALSE(service->GetBoolean("flag"));
  service->ClearPref("intl.locale");
  EXPECT_EQ(service->GetString("intl.locale"), "");
  // Clearing removes the user's entry instead of storing the default over it, so the two checks
  // differ: the value reads as "" and no user value remains.
  EXPECT_FALSE(service->HasUserValue("intl.locale"));

  // A stored value of the wrong type (a hand-edited file) reads as the default.
  service->user_prefs()->SetValue("flag", base::Value("yes"), kDefaultPrefWriteFlags);
  EXPECT_FALSE(service->GetBoolean("flag"));
  // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
  // so this test goes on.
  EXPECT_DEATH(service->GetString("never.registered"), "never registered");
}

}  // namespace
}  // namespace prefs
