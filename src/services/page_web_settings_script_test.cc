/*
 * Runs option literals through script into PageWebSettings and checks the record's getters and the
 * engine preferences made from it. Options evaluates a literal to a ScriptDictionary, and
 * PreferencesFrom takes it on through Create and ApplyPageWebSettings. The cases of a table share
 * one page, so each Create replaces the record of the case before.
 */
#include "src/services/page_web_settings.h"

#include <memory>
#include <string>

#include "engine/content/page_contents.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "gtest/gtest.h"

namespace brindlex {
namespace {

class PageWebSettingsTest : public v8_helpers::testing::V8Test {
 protected:
  ScriptDictionary Options(const std::string& source) {
    ScriptDictionary options(isolate());
    // The parentheses make script read the braces as an object literal; a bare {} would be a
    // block.
    EXPECT_TRUE(DictionaryFromValue(isolate(), RunScript("(" + source + ")"), &options));
    return options;
  }

  // The engine's preferences that the page's record made of `options` give.
  content::WebPreferences PreferencesFrom(const char* options) {
    PageWebSettings* settings = PageWebSettings::Create(page_.get(), Options(options));
    content::WebPreferences prefs;
    content::RendererPreferences renderer_prefs;
    ApplyPageWebSettings(*settings, &prefs, &renderer_prefs);
    return prefs;
  }

  std::unique_ptr<content::PageContents> page_ =
      content::PageContents::Create(content::PageContents::CreateParams(nullptr));
};

// Transparency alone gives colour 0, which is distinct from no colour, and transparent: false
// leaves the colour unset. The number 12 is no colour text, so it counts as absent.
TEST_F(PageWebSettingsTest, TheBackgroundColourComesFromTransparencyThenTheColourText) {
  struct Case {
    const char* options;
    std::optional<uint32_t> color;
  } cases[] = {
      {"{}", std::nullopt},
      {"{transparent: true}", 0u},
      {"{transparent: false}", std::nullopt},
      {"{transparent: true, backgroundColor: '#ff0000'}", 0xFFFF0000u},
      {"{backgroundColor: '#80ff0000'}", 0x80FF0000u},
      {"{backgroundColor: 12}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    PageWebSettings* settings = PageWebSettings::Create(page_.get(), Options(c.options));
    // The lookup must follow the replacement to the newest record.
    EXPECT_EQ(GetPageWebSettings(page_.get()), settings);
    EXPECT_EQ(settings->background_color(), c.color);
  }
}

TEST_F(PageWebSettingsTest, EachMergeStartsFromTheDefaults) {
  PageWebSettings* settings = PageWebSettings::Create(
      page_.get(), Options("{offscreen: true, nodeInSubframes: true, ignoreMenuShortcuts: true}"));
  EXPECT_TRUE(settings->offscreen());
  EXPECT_TRUE(settings->subframe_messaging());
  EXPECT_TRUE(settings->ignore_menu_shortcuts());
  // Merges into the same record: the three keys given above are absent now, so their fields must
  // fall back to false.
  settings->Merge(Options("{fullscreenKeepsWindow: true}"));
  EXPECT_FALSE(settings->offscreen());
  EXPECT_FALSE(settings->subframe_messaging());
  EXPECT_FALSE(settings->ignore_menu_shortcuts());
  EXPECT_TRUE(settings->fullscreen_keeps_window());
  EXPECT_EQ(GetPageWebSettings(nullptr), nullptr);
}

// Universal access needs file access on and web security off; either alone leaves it false. One
// clipboard switch drives two preferences.
TEST_F(PageWebSettingsTest, SecurityAndLocalAccessSwitchesReachThePreferences) {
  struct Case {
    const char* options;
    bool web_security;
    bool file_access;
    bool universal_access;
    bool clipboard;
  } cases[] = {
      {"{}", true, false, false, false},
      {"{fileAccessFromFiles: true}", true, true, false, false},
      {"{fileAccessFromFiles: true, webSecurity: false}", false, true, true, false},
      {"{webSecurity: false}", false, false, false, false},
      {"{clipboardAccess: true}", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const content::WebPreferences prefs = PreferencesFrom(c.options);
    EXPECT_EQ(prefs.web_security_enabled, c.web_security);
    EXPECT_EQ(prefs.allow_file_access_from_file_urls, c.file_access);
    EXPECT_EQ(prefs.allow_universal_access_from_file_urls, c.universal_access);
    EXPECT_EQ(prefs.javascript_can_access_clipboard, c.clipboard);
    EXPECT_EQ(prefs.dom_paste_enabled, c.clipboard);
  }
}

// With no sandbox setting, Node in the page turns the sandbox off; an explicit setting wins either
// way. The text 'no' is not a boolean, so it counts as absent and the page stays sandboxed.
TEST_F(PageWebSettingsTest, TheSandboxFollowsItsSettingElseKeepsNodeOut) {
  struct Case {
    const char* options;
    bool sandboxed;
    bool node_in_sub_frames;
  } cases[] = {
      {"{}", true, false},
      {"{nodeIntegration: true}", false, false},
      {"{nodeIntegration: true, sandbox: true}", true, false},
      {"{sandbox: false}", false, false},
      {"{sandbox: 'no', nodeInSubframes: true}", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const content::WebPreferences prefs = PreferencesFrom(c.options);
    EXPECT_EQ(prefs.sandboxed_renderer, c.sandboxed);
    EXPECT_EQ(prefs.node_integration_in_sub_frames, c.node_in_sub_frames);
  }
}

}  // namespace
}  // namespace brindlex
