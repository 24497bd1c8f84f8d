/*
 * Checks how context-menu details and referrers turn into script values and back. Each test builds
 * native input, converts it, and inspects the result either directly or by storing it as a script
 * global and evaluating an expression on it, so key order and value types are seen as a script
 * sees them. The clipboard and the installed frame getter outlive a single test, so the fixture
 * resets both after each one. Failed conversions are tested with a preset output, which must keep
 * its value.
 */
#include "src/bindings/context_menu_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/clipboard.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

using content::ContextMenuParams;

class ContextMenuConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // Runs after each test. Clipboard text left behind would turn the first canPaste expectation of
  // the paste test true, and a getter left installed would add a "frame" key to the exact key list
  // of the image test. The base class is torn down last.
  void TearDown() override {
    ui::Clipboard::GetForCurrentThread()->Clear(ui::ClipboardBuffer::kCopyPaste);
    SetContextMenuFrameGetter(nullptr);
    V8Test::TearDown();
  }
  // JSON.stringify writes string keys in insertion order, so comparing its text pins the order of
  // the keys along with their values. It leaves out non-enumerable properties.
  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("value", value);
    return RunScriptToString("JSON.stringify(value)");
  }
  // The returned std::string copies the characters before the temporary Utf8Value that owns them
  // is destroyed. The handle must not be empty.
  std::string Text(v8::Local<v8::String> text) { return *v8::String::Utf8Value(isolate(), text); }
};

// Fields not set here keep their defaults, and tests rely on that: no form-control type gives
// "none", and the frame is null.
ContextMenuParams ImageMenu() {
  ContextMenuParams params;
  params.x = 10;
  params.y = 20;
  params.link_url = url::Url("https://example.com/next");
  params.link_text = u"Next";
  params.page_url = url::Url("https://example.com/");
  params.frame_url = url::Url("https://example.com/");
  params.src_url = url::Url("https://example.com/cat.png");
  params.media_type = ContextMenuParams::MediaType::kImage;
  params.media_flags = ContextMenuParams::kMediaCanSave | ContextMenuParams::kMediaCanPrint;
  params.has_image_contents = true;
  params.edit_flags = ContextMenuParams::kCanCopy | ContextMenuParams::kCanPaste;
  params.selection_rect = gfx::Rect(1, 2, 3, 4);
  params.dictionary_suggestions = {u"cat", u"cab"};
  params.frame_charset = "UTF-8";
  params.referrer_policy = static_cast<int32_t>(content::ReferrerPolicy::kOrigin);
  params.source_type = ContextMenuParams::SourceType::kMouse;
  return params;
}

// With no getter installed the list starts at "x" and has no "frame". In the second check, join()
// turns booleans into "true" and "false", so one string covers a set bit (canSave), a clear bit
// (isPaused) and the text values together.
TEST_F(ContextMenuConverterTest, DetailsOfAMenuOnAnImage) {
  SetGlobal("details", ContextMenuParamsToScript(isolate(), ImageMenu()));
  EXPECT_EQ(RunScriptToString("Object.keys(details).join()"),
            "x,y,linkURL,linkText,pageURL,frameURL,srcURL,mediaType,mediaFlags,hasImageContents,"
            "isEditable,editFlags,selectionText,titleText,altText,suggestedFilename,"
            "misspelledWord,selectionRect,dictionarySuggestions,spellcheckEnabled,frameCharset,"
            "referrerPolicy,formControlType,inputFieldType,menuSourceType");
  EXPECT_EQ(RunScriptToString("[details.linkURL, details.linkText, details.mediaType, "
                              "details.hasImageContents, details.mediaFlags.canSave, "
                              "details.mediaFlags.canPrint, details.mediaFlags.isPaused, "
                              "details.referrerPolicy, details.menuSourceType, "
                              "details.formControlType, details.inputFieldType, "
                              "details.dictionarySuggestions.join('+')].join()"),
            "https://example.com/next,Next,image,true,true,true,false,origin,mouse,none,none,"
            "cat+cab");
  EXPECT_EQ(Json(RunScript("details.selectionRect")), R"({"x":1,"y":2,"width":3,"height":4})");
}

// hasImageContents needs both the native flag and the image media type. Each half is missing once:
// an image without contents, then a video with the flag set.
TEST_F(ContextMenuConverterTest, ImageContentsOnlyForImages) {
  ContextMenuParams params = ImageMenu();
  params.has_image_contents = false;
  SetGlobal("details", ContextMenuParamsToScript(isolate(), params));
  EXPECT_EQ(RunScriptToString("details.hasImageContents"), "false");
  params.has_image_contents = true;
  params.media_type = ContextMenuParams::MediaType::kVideo;
  SetGlobal("details", ContextMenuParamsToScript(isolate(), params));
  EXPECT_EQ(RunScriptToString("details.hasImageContents"), "false");
}

// Starts with an empty clipboard, so the paste bit alone reports false while canCut, set by the
// same flags, reports true. Once text is written the same flags give true, and dropping the bit
// gives false again although the text is still there.
TEST_F(ContextMenuConverterTest, PasteNeedsSomethingOnTheClipboard) {
  const int32_t flags = ContextMenuParams::kCanPaste | ContextMenuParams::kCanCut;
  EXPECT_EQ(Json(EditFlagsToScript(isolate(), flags)),
            R"({"canUndo":false,"canRedo":false,"canCut":true,"canCopy":false,)"
            R"("canPaste":false,"canDelete":false,"canSelectAll":false,"canEditRichly":false})");
  ui::Clipboard::GetForCurrentThread()->WriteText(ui::ClipboardBuffer::kCopyPaste, u"pasted");
  SetGlobal("flags", EditFlagsToScript(isolate(), flags));
  EXPECT_EQ(RunScriptToString("flags.canPaste"), "true");
  SetGlobal("flags", EditFlagsToScript(isolate(), ContextMenuParams::kCanCut));
  EXPECT_EQ(RunScriptToString("flags.canPaste"), "false");
  // Bit 7 is not reported.
  SetGlobal("flags", EditFlagsToScript(isolate(), ContextMenuParams::kCanTranslate));
  EXPECT_EQ(RunScriptToString("Object.values(flags).some(Boolean)"), "false");
}

TEST_F(ContextMenuConverterTest, MediaFlagsInTheirOrder) {
  // These two bits have near namesakes among the keys: looping must not set canLoop, and showing
  // picture-in-picture must not set canShowPictureInPicture.
  SetGlobal("flags", MediaFlagsToScript(isolate(), ContextMenuParams::kMediaLoop |
                                                       ContextMenuParams::kMediaPictureInPicture));
  EXPECT_EQ(RunScriptToString("Object.keys(flags).join()"),
            "inError,isPaused,isMuted,canSave,hasAudio,isLooping,isControlsVisible,"
            "canToggleControls,canPrint,canRotate,canShowPictureInPicture,"
            "isShowingPictureInPicture,canLoop");
  EXPECT_EQ(RunScriptToString("Object.keys(flags).filter(k => flags[k]).join()"),
            "isLooping,isShowingPictureInPicture");
}

TEST_F(ContextMenuConverterTest, FormControlAndInputFieldTypes) {
  // The numbers sit at the edges of the ranges: 4 and 27 lie just outside the input controls, 5
  // and 26 are the first and last of them, 31 is the last known type, and 32 and -1 fall outside
  // and read as "none". A text area is a form control but not an input field.
  const struct {
    std::optional<int32_t> type;
    const char* form_control;
    const char* input_field;
  } kCases[] = {
      {std::nullopt, "none", "none"}, {0, "button-button", "none"},
      {4, "fieldset", "none"},        {5, "input-button", "other"},
      {15, "input-number", "other"},  {16, "input-password", "password"},
      {17, "input-radio", "other"},   {23, "input-text", "plainText"},
      {26, "input-week", "other"},    {27, "output", "none"},
      {31, "text-area", "none"},      {32, "none", "none"},
      {-1, "none", "none"},
  };
  for (const auto& test_case : kCases) {
    // -99 marks the case without a type in the trace, apart from the real -1 case.
    SCOPED_TRACE(test_case.type.value_or(-99));
    EXPECT_EQ(Text(FormControlTypeToScript(isolate(), test_case.type)), test_case.form_control);
    EXPECT_EQ(InputFieldTypeText(test_case.type), test_case.input_field);
  }
}

TEST_F(ContextMenuConverterTest, MenuSourceTypes) {
  for (int32_t number = 0; number <= 10; ++number) {
    auto type = static_cast<ContextMenuParams::SourceType>(number);
    ContextMenuParams::SourceType read_back = ContextMenuParams::SourceType::kNone;
    ASSERT_TRUE(
        ScriptToMenuSourceType(isolate(), MenuSourceTypeToScript(isolate(), type), &read_back));
    EXPECT_EQ(read_back, type);
  }
  // Preset to a value that none of the rejected inputs names, so any write on failure shows. The
  // inputs are a wrong case, a prefix, a full name with one extra letter, a number and an empty
  // string.
  ContextMenuParams::SourceType type = ContextMenuParams::SourceType::kStylus;
  for (const char* source : {"'Mouse'", "'mou'", "'adjustSelectionResetX'", "1", "''"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ScriptToMenuSourceType(isolate(), RunScript(source), &type));
    EXPECT_EQ(type, ContextMenuParams::SourceType::kStylus);
  }
  ASSERT_TRUE(ScriptToMenuSourceType(isolate(), RunScript("'adjustSelectionReset'"), &type));
  EXPECT_EQ(type, ContextMenuParams::SourceType::kAdjustSelectionReset);
}

TEST_F(ContextMenuConverterTest, Referrers) {
  std::string names;
  // Policies 0 and 8 give the same text, so that text cannot tell them apart. 9 gives "default",
  // which the reader refuses further down.
  for (int32_t policy = 0; policy <= 9; ++policy)
    names += Text(ReferrerPolicyToScript(isolate(), policy)) + ",";
  EXPECT_EQ(names,
            "strict-origin-when-cross-origin,unsafe-url,no-referrer-when-downgrade,no-referrer,"
            "origin,origin-when-cross-origin,same-origin,strict-origin,"
            "strict-origin-when-cross-origin,default,");

  content::Referrer referrer;
  // Policy tokens are read without regard to case, unlike menu source types, and written back in
  // lower case.
  ASSERT_TRUE(ScriptToReferrer(
      isolate(), RunScript("({url: 'https://example.com/a', policy: 'Same-Origin'})"), &referrer));
  EXPECT_EQ(referrer.url.href(), "https://example.com/a");
  EXPECT_EQ(referrer.policy, static_cast<int32_t>(content::ReferrerPolicy::kSameOrigin));
  EXPECT_EQ(Json(ReferrerToScript(isolate(), referrer)),
            R"({"url":"https://example.com/a","policy":"same-origin"})");

  // One object serves all four failures, so a partial write from any of them, such as a URL stored
  // before the policy is found missing, would show in the checks.
  content::Referrer untouched;
  for (const char* source : {"({url: 'https://example.com/'})", "({policy: 'origin'})",
                             "({url: 'https://example.com/', policy: 'default'})", "'origin'"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ScriptToReferrer(isolate(), RunScript(source), &untouched));
    EXPECT_EQ(untouched.policy, 0);
    EXPECT_FALSE(untouched.url.is_valid());
  }
}

TEST_F(ContextMenuConverterTest, TheFrameModuleGivesTheFrame) {
  // This getter sets a plain enumerable property at once, which lets Object.keys() show that
  // "frame" comes first. It is called even though the frame is null.
  SetContextMenuFrameGetter(
      [](const ScriptDictionary& details, std::string_view key, content::FrameHost* frame) {
        details.Set(key, std::string(frame ? "a frame" : "no frame"));
      });
  SetGlobal("details", ContextMenuParamsToScript(isolate(), ImageMenu()));
  EXPECT_EQ(RunScriptToString("Object.keys(details)[0] + ': ' + details.frame"), "frame: no frame");
}

}  // namespace
}  // namespace brindlex
