/*
 * Tests the scheme, plugin, renderer-choice and resource answers. The first three run on command
 * lines and lists made in the test, so no process state has to be arranged. The resource test
 * checks the answers before the shared bundle exists, writes small packs into a temporary assets
 * folder, loads them and makes the same calls again. The bundle is shared by the whole test
 * process, so that test must find it absent and removes it at the end.
 */
#include "src/startup/common_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/content_plugin_info.h"
#include "engine/content/content_switches.h"
#include "engine/ui/data_pack.h"
#include "engine/ui/resource_bundle.h"
#include "src/common/child_process_switches.h"
#include "src/common/scheme_list_switches.h"
#include "src/startup/resource_bundle_loading.h"

namespace brindlex {
namespace {

using Schemes = content::ContentClient::Schemes;
using Names = std::vector<std::string>;

// The first element stands for the program path, so the switches begin after it; an empty list
// gives a command line without switches.
base::CommandLine MakeCommandLine(const std::vector<std::string>& switches) {
  std::vector<std::string> argv = {"brindlex"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  return base::CommandLine(argv);
}

std::string Switch(std::string_view name, std::string_view value) {
  return "--" + std::string(name) + "=" + std::string(value);
}

const std::string kExtension(kExtensionScheme);

TEST(AddEmbedderSchemesTest, SchemeListSwitches) {
  // One command line serves both cases, so the second shows that a process which is not a utility
  // process leaves the same switches unread. The standard list has blanks around names and empty
  // items, the CSP list starts with a comma, and the CORS list repeats a name.
  const base::CommandLine command_line = MakeCommandLine({
      Switch(switches::kServiceWorkerSchemes, "sw1,sw2"),
      Switch(switches::kStandardSchemes, " app , ,,  other ,"),
      Switch(switches::kSecureSchemes, "sec"),
      Switch(switches::kCspBypassingSchemes, ",csp"),
      Switch(switches::kCorsEnabledSchemes, "cors,cors"),
  });
  struct Case {
    const char* name;
    bool utility;
    Names standard, savable, service_worker, cors_enabled, csp_bypassing, secure;
  } cases[] = {
      {"utility process: trimmed, empty items dropped, duplicates kept",
       true,
       {"app", "other", kExtension},
       {kExtension},
       {"sw1", "sw2", "file", kExtension},
       {"cors", "cors", kExtension},
       {"csp", kExtension},
       {"sec", kExtension}},
      {"any other process ignores the switches",
       false,
       {kExtension},
       {kExtension},
       {"file", kExtension},
       {kExtension},
       {kExtension},
       {kExtension}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh lists for each case: AddEmbedderSchemesFor() appends, so reused ones would still hold
    // the first case's names.
    Schemes schemes;
    AddEmbedderSchemesFor(command_line, c.utility, &schemes);
    EXPECT_EQ(schemes.standard_schemes, c.standard);
    EXPECT_EQ(schemes.savable_schemes, c.savable);
    EXPECT_EQ(schemes.service_worker_schemes, c.service_worker);
    EXPECT_EQ(schemes.cors_enabled_schemes, c.cors_enabled);
    EXPECT_EQ(schemes.csp_bypassing_schemes, c.csp_bypassing);
    EXPECT_EQ(schemes.secure_schemes, c.secure);
  }
}

TEST(AddEmbedderSchemesTest, WithoutSwitchesAndAfterEarlierEntries) {
  Schemes schemes;
  schemes.standard_schemes = {"earlier"};
  AddEmbedderSchemesFor(MakeCommandLine({Switch(switches::kStandardSchemes, "")}),
                        /*is_utility_process=*/true, &schemes);
  EXPECT_EQ(schemes.standard_schemes, (Names{"earlier", kExtension}));
  EXPECT_EQ(schemes.service_worker_schemes, (Names{"file", kExtension}));
}

// The bytes \xc3\xa9 are one non-ASCII letter; they make the whole value read as empty, so even
// "ok" is not appended.
TEST(AppendSchemeListSwitchTest, NonAsciiValueAppendsNothing) {
  Names list = {"kept"};
  AppendSchemeListSwitch(MakeCommandLine({Switch(switches::kSecureSchemes, "ok,\xc3\xa9")}),
                         switches::kSecureSchemes, &list);
  EXPECT_EQ(list, Names{"kept"});
}

TEST(ChooseCompactRendererClientTest, Table) {
  const std::string sandboxed = "--" + std::string(switches::kEnableSandbox);
  const std::string no_sandbox = "--" + std::string(content::switches::kNoSandbox);
  // The four combinations of the two switches; just the switched-off sandbox without the mark
  // gives false.
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    bool compact;
  } cases[] = {
      {"neither switch", {}, true},
      {"sandbox off only", {no_sandbox}, false},
      {"marked sandboxed and sandbox off", {sandboxed, no_sandbox}, true},
      {"marked sandboxed only", {sandboxed}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseCompactRendererClient(MakeCommandLine(c.switches)), c.compact);
  }
}

TEST(CommonClientTest, AppendsTheDocumentViewer) {
  CommonClient client;
  // One default entry is there beforehand, so that replacing the list instead of appending to it
  // would show.
  std::vector<content::ContentPluginInfo> plugins(1);
  client.AddBuiltinPlugins(&plugins);
  ASSERT_EQ(plugins.size(), 2u) << "appended after what was there";
  const content::ContentPluginInfo& viewer = plugins.back();
  EXPECT_TRUE(viewer.is_internal);
  EXPECT_TRUE(viewer.is_out_of_process);
  EXPECT_EQ(viewer.path.value(), kDocumentViewerPluginPath);
  EXPECT_EQ(viewer.name, kDocumentViewerName);
  EXPECT_EQ(viewer.description, u"Portable Document Format");
  ASSERT_EQ(viewer.mime_types.size(), 1u);
  EXPECT_EQ(viewer.mime_types[0].mime_type, "application/pdf");
  EXPECT_EQ(viewer.mime_types[0].file_extensions, Names{"pdf"});
  EXPECT_EQ(viewer.mime_types[0].description, viewer.description);
}

TEST(CommonClientTest, ResourcesComeFromTheSharedBundle) {
  CommonClient client;
  // Before the bundle exists every answer is empty.
  ASSERT_FALSE(ui::ResourceBundle::HasSharedInstance());
  EXPECT_EQ(client.CommonClientLocalizedString(1), u"");
  EXPECT_EQ(client.CommonClientDataResource(2, ui::k100Percent), "");
  EXPECT_EQ(client.CommonClientDataResourceBytes(2), nullptr);
  EXPECT_TRUE(client.CommonClientNativeImage(2).IsEmpty());

  base::ScopedTempDir assets;
  ASSERT_TRUE(assets.CreateUniqueTempDir());
  // The override has to be in place before the load, which finds the packs through DIR_ASSETS.
  base::ScopedPathOverride assets_override(base::DIR_ASSETS, assets.GetPath());
  ASSERT_TRUE(base::CreateDirectory(assets.GetPath().Append(ui::kLocalesFolderName)));
  ASSERT_TRUE(ui::DataPack::WriteToDisk(
      {{1, "Bonjour"}}, assets.GetPath().Append(ui::kLocalesFolderName).Append("fr.pack")));
  ASSERT_TRUE(ui::DataPack::WriteToDisk({{2, "\x89PNG data"}},
                                        assets.GetPath().Append(kResourcesPackFileName)));
  EXPECT_EQ(LoadResourceBundle("fr"), "fr");

  EXPECT_EQ(client.CommonClientLocalizedString(1), u"Bonjour");
  // Asked for at 200 percent, the lookup still finds the data, although the test wrote a single
  // resource pack.
  EXPECT_EQ(client.CommonClientDataResource(2, ui::k200Percent), "\x89PNG data");
  ASSERT_NE(client.CommonClientDataResourceBytes(2), nullptr);
  // Byte 0x89 and the eight characters of "PNG data" make nine.
  EXPECT_EQ(client.CommonClientDataResourceBytes(2)->size(), 9u);
  const gfx::MultiScaleImage& image = client.CommonClientNativeImage(2);
  ASSERT_EQ(image.png_representations().size(), 1u);
  EXPECT_EQ(image.png_representations()[0].scale, 1.0f);
  // A bundle left behind would fail the HasSharedInstance() check above if the test were repeated
  // in this process. `image` is a reference obtained through the bundle, so its checks come before
  // this call.
  ui::ResourceBundle::CleanupSharedInstance();
}

}  // namespace
}  // namespace brindlex
