/*
 * Builds the script object that describes a context menu request, and converts referrers, referrer
 * policies and menu source types in both directions. ContextMenuParamsToScript() is the main path:
 * it fills one dictionary and passes enumeration numbers and flag sets to the smaller converters,
 * which look them up in the constant tables at the top. A number outside its table becomes a
 * fallback text, whereas the conversions from script return false and write their destination only
 * on success. The one piece of state kept between calls is the frame getter, installed through
 * SetContextMenuFrameGetter().
 */
#include "src/bindings/context_menu_converter.h"

#include <array>
#include <string>
#include <utility>

#include "engine/base/string_util.h"
#include "engine/ui/clipboard.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/script_list_converter.h"

namespace brindlex {

namespace {

using content::ContextMenuParams;
using content::ReferrerPolicy;

// Null until SetContextMenuFrameGetter() installs one. This is a plain global without a lock, so
// it must not be changed while another thread converts.
ContextMenuFrameGetter g_frame_getter = nullptr;

// The dictionary key of each reported bit, in the order the keys are set.
struct FlagKey {
  // A mask to test the flags with, not a bit position.
  int32_t bit;
  std::string_view key;
};

// Moving a row changes the key order that script sees in "mediaFlags".
constexpr FlagKey kMediaFlagKeys[] = {
    {ContextMenuParams::kMediaInError, "inError"},
    {ContextMenuParams::kMediaPaused, "isPaused"},
    {ContextMenuParams::kMediaMuted, "isMuted"},
    {ContextMenuParams::kMediaCanSave, "canSave"},
    {ContextMenuParams::kMediaHasAudio, "hasAudio"},
    {ContextMenuParams::kMediaLoop, "isLooping"},
    {ContextMenuParams::kMediaControls, "isControlsVisible"},
    {ContextMenuParams::kMediaCanToggleControls, "canToggleControls"},
    {ContextMenuParams::kMediaCanPrint, "canPrint"},
    {ContextMenuParams::kMediaCanRotate, "canRotate"},
    {ContextMenuParams::kMediaCanPictureInPicture, "canShowPictureInPicture"},
    {ContextMenuParams::kMediaPictureInPicture, "isShowingPictureInPicture"},
    {ContextMenuParams::kMediaCanLoop, "canLoop"},
};

constexpr std::string_view kCanPasteKey = "canPaste";
// EditFlagsToScript() may clear kCanPaste before this table is applied, so "canPaste" can be false
// although the engine set the bit.
constexpr FlagKey kEditFlagKeys[] = {
    {ContextMenuParams::kCanUndo, "canUndo"},
    {ContextMenuParams::kCanRedo, "canRedo"},
    {ContextMenuParams::kCanCut, "canCut"},
    {ContextMenuParams::kCanCopy, "canCopy"},
    {ContextMenuParams::kCanPaste, kCanPasteKey},
    {ContextMenuParams::kCanDelete, "canDelete"},
    {ContextMenuParams::kCanSelectAll, "canSelectAll"},
    {ContextMenuParams::kCanEditRichly, "canEditRichly"},
};

// By media type number; any other number is "none".
constexpr auto kMediaTypeTexts = std::to_array<std::string_view>(
    {"none", "image", "video", "audio", "canvas", "file", "plugin"});

// By form-control type number. A select list is a single-choice select to scripts.
constexpr auto kFormControlTypeTexts = std::to_array<std::string_view>({
    "button-button",   "button-submit",
    "button-reset",    "button-select-list",
    "fieldset",        "input-button",
    "input-checkbox",  "input-color",
    "input-date",      "input-datetime-local",
    "input-email",     "input-file",
    "input-hidden",    "input-image",
    "input-month",     "input-number",
    "input-password",  "input-radio",
    "input-range",     "input-reset",
    "input-search",    "input-submit",
    "input-telephone", "input-text",
    "input-time",      "input-url",
    "input-week",      "output",
    "select-one",      "select-multiple",
    "select-one",      "text-area",
});
// InputFieldTypeText() relies on these positions through its limit of 31 and its 32-bit mask.
// Adding or removing a row stops the build here until they are brought in line; swapping two rows
// keeps the size and goes unnoticed.
static_assert(kFormControlTypeTexts.size() == 32);

// Position of "input-password" in the table above, so it has to follow if that row moves.
constexpr int32_t kPasswordInput = 16;
// Position of "input-text". This and 16 are left out of the mask below because each has a text of
// its own.
constexpr int32_t kTextInput = 23;
// The other input kinds: 5 to 15, 17 to 22 and 24 to 26.
constexpr uint32_t kOtherInputMask = 0x77effe0;

// By source type number.
constexpr auto kMenuSourceNames = std::to_array<std::string_view>({
    "none",
    "mouse",
    "keyboard",
    "touch",
    "touchMenu",
    "longPress",
    "longTap",
    "touchHandle",
    "stylus",
    "adjustSelection",
    "adjustSelectionReset",
});

// Ordered by name, not by engine number. ReferrerPolicy::kDefault has no row, because
// ReferrerPolicyToScript() replaces it before the lookup.
constexpr auto kReferrerPolicyNames = std::to_array<NamedValue<ReferrerPolicy>>({
    {"no-referrer", ReferrerPolicy::kNever},
    {"no-referrer-when-downgrade", ReferrerPolicy::kNoReferrerWhenDowngrade},
    {"origin", ReferrerPolicy::kOrigin},
    {"origin-when-cross-origin", ReferrerPolicy::kOriginWhenCrossOrigin},
    {"same-origin", ReferrerPolicy::kSameOrigin},
    {"strict-origin", ReferrerPolicy::kStrictOrigin},
    {"strict-origin-when-cross-origin", ReferrerPolicy::kStrictOriginWhenCrossOrigin},
    {"unsafe-url", ReferrerPolicy::kAlways},
});
// A row added out of name order stops the build here.
static_assert(IsSortedByName(kReferrerPolicyNames));

// A policy number outside the engine's.
constexpr std::string_view kUnknownReferrerPolicy = "default";

// Sets a key for each row, with false for a clear bit, so the shape of the object does not depend
// on the flags. With just kMediaMuted and kMediaLoop set, "isMuted" and "isLooping" are true and
// the other eleven media keys are false. Bits without a row are dropped. The pointer must lead to
// at least count rows.
v8::Local<v8::Object> FlagsToScript(v8::Isolate* isolate,
                                    int32_t flags,
                                    const FlagKey* keys,
                                    size_t count) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  for (size_t index = 0; index < count; ++index)
    dictionary.Set(keys[index].key, static_cast<bool>(flags & keys[index].bit));
  return dictionary.GetHandle();
}

}  // namespace

// Replaces the getter installed before; passing null leaves "frame" out of the objects built from
// then on.
void SetContextMenuFrameGetter(ContextMenuFrameGetter getter) {
  g_frame_getter = getter;
}

v8::Local<v8::Object> ContextMenuParamsToScript(v8::Isolate* isolate,
                                                const ContextMenuParams& params) {
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
  // Runs ahead of the other stores and is handed the dictionary itself, so a key that the getter
  // sets there comes first.
  if (g_frame_getter)
    g_frame_getter(details, "frame", params.frame);
  details.Set("x", params.x);
  details.Set("y", params.y);
  details.Set("linkURL", params.link_url);
  details.Set("linkText", params.link_text);
  details.Set("pageURL", params.page_url);
  details.Set("frameURL", params.frame_url);
  details.Set("srcURL", params.src_url);
  details.Set("mediaType", MediaTypeToScript(isolate, params.media_type));
  details.Set("mediaFlags", MediaFlagsToScript(isolate, params.media_flags));
  // Reported for images only: a video with has_image_contents set still gives false.
  details.Set("hasImageContents", params.media_type == ContextMenuParams::MediaType::kImage &&
                                      params.has_image_contents);
  details.Set("isEditable", params.is_editable);
  details.Set("editFlags", EditFlagsToScript(isolate, params.edit_flags));
  details.Set("selectionText", params.selection_text);
  details.Set("titleText", params.title_text);
  details.Set("altText", params.alt_text);
  details.Set("suggestedFilename", params.suggested_filename);
  details.Set("misspelledWord", params.misspelled_word);
  details.Set("selectionRect", params.selection_rect);
  details.Set("dictionarySuggestions", params.dictionary_suggestions);
  details.Set("spellcheckEnabled", params.spellcheck_enabled);
  details.Set("frameCharset", params.frame_charset);
  details.Set("referrerPolicy", ReferrerPolicyToScript(isolate, params.referrer_policy));
  // The same number feeds this key and the next: 16 gives "input-password" here and "password"
  // there, while 31 gives "text-area" and "none".
  details.Set("formControlType", FormControlTypeToScript(isolate, params.form_control_type));
  details.Set("inputFieldType", InputFieldTypeText(params.form_control_type));
  details.Set("menuSourceType", MenuSourceTypeToScript(isolate, params.source_type));
  return details.GetHandle();
}

// The cast to unsigned turns a negative number into a very large one, so a single comparison
// covers both ends of the range: -1 and 7, one past "plugin", both give "none".
v8::Local<v8::String> MediaTypeToScript(v8::Isolate* isolate, ContextMenuParams::MediaType type) {
  const auto index = static_cast<uint32_t>(type);
  return v8_helpers::StringToV8(isolate,
                                index < kMediaTypeTexts.size() ? kMediaTypeTexts[index] : "none");
}

v8::Local<v8::Object> MediaFlagsToScript(v8::Isolate* isolate, int32_t media_flags) {
  return FlagsToScript(isolate, media_flags, kMediaFlagKeys, std::size(kMediaFlagKeys));
}

// The clipboard is asked only when the engine set kCanPaste, and at the moment of conversion, so
// the object does not follow later clipboard changes. The other bits pass through as they came.
v8::Local<v8::Object> EditFlagsToScript(v8::Isolate* isolate, int32_t edit_flags) {
  int32_t flags = edit_flags;
  // Paste is offered only when there is something to paste.
  if ((flags & ContextMenuParams::kCanPaste) &&
      ui::Clipboard::GetForCurrentThread()
          ->GetStandardFormats(ui::ClipboardBuffer::kCopyPaste)
          .empty()) {
    flags &= ~ContextMenuParams::kCanPaste;
  }
  return FlagsToScript(isolate, flags, kEditFlagKeys, std::size(kEditFlagKeys));
}

// An absent, negative or too large number gives "none". Absence has to be tested first, because
// the other two tests read the optional's value.
v8::Local<v8::String> FormControlTypeToScript(v8::Isolate* isolate,
                                              std::optional<int32_t> form_control_type) {
  if (!form_control_type || *form_control_type < 0 ||
      static_cast<size_t>(*form_control_type) >= kFormControlTypeTexts.size()) {
    return v8_helpers::StringToV8(isolate, "none");
  }
  return v8_helpers::StringToV8(isolate, kFormControlTypeTexts[*form_control_type]);
}

// Sorts form controls into the kinds of text script gets for input fields. For 20 ("input-search")
// the mask bit is set, which gives "other"; for 28 ("select-one") it is clear, which gives "none".
std::string_view InputFieldTypeText(std::optional<int32_t> form_control_type) {
  // This range test also guards the shift below: shifting a 32-bit value by a negative count or by
  // 32 and more is undefined.
  if (!form_control_type || *form_control_type < 0 || *form_control_type > 31)
    return "none";
  if (*form_control_type == kPasswordInput)
    return "password";
  if (*form_control_type == kTextInput)
    return "plainText";
  if (kOtherInputMask & (1u << *form_control_type))
    return "other";
  return "none";
}

// An unknown number gives the same text as source 0, so script cannot tell the two apart.
v8::Local<v8::String> MenuSourceTypeToScript(v8::Isolate* isolate,
                                             ContextMenuParams::SourceType type) {
  const auto index = static_cast<uint32_t>(type);
  return v8_helpers::StringToV8(isolate,
                                index < kMenuSourceNames.size() ? kMenuSourceNames[index] : "none");
}

// The reverse of MenuSourceTypeToScript(): the position of the text in the table is the source
// number, so "touchMenu" gives 4. The match is exact, and "touchmenu" fails.
bool ScriptToMenuSourceType(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            ContextMenuParams::SourceType* out) {
  std::string text;
  if (!v8_helpers::ConvertFromV8(isolate, value, &text))
    return false;
  for (size_t index = 0; index < kMenuSourceNames.size(); ++index) {
    if (text == kMenuSourceNames[index]) {
      *out = static_cast<ContextMenuParams::SourceType>(index);
      return true;
    }
  }
  return false;
}

// Because kDefault is written out as "strict-origin-when-cross-origin", reading that text back
// gives kStrictOriginWhenCrossOrigin and not kDefault. A number that has no row gives "default",
// which is not one of the table's names.
v8::Local<v8::String> ReferrerPolicyToScript(v8::Isolate* isolate, int32_t policy) {
  // The default policy is the web's default.
  const auto engine_policy = policy == static_cast<int32_t>(ReferrerPolicy::kDefault)
                                 ? ReferrerPolicy::kStrictOriginWhenCrossOrigin
                                 : static_cast<ReferrerPolicy>(policy);
  std::optional<std::string_view> name = NameOfValue(kReferrerPolicyNames, engine_policy);
  return v8_helpers::StringToV8(isolate, name.value_or(kUnknownReferrerPolicy));
}

// Unlike menu source types, policy names match in any ASCII letter case: the callback lower-cases
// the text, so "Same-Origin" finds "same-origin". This needs the table's names to stay all lower
// case.
bool ScriptToReferrerPolicy(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* policy) {
  ReferrerPolicy engine_policy;
  if (!LookupEnumByName(
          isolate, value, kReferrerPolicyNames, &engine_policy,
          base::BindOnce([](std::string* text) { *text = base::ToLowerASCII(*text); }))) {
    return false;
  }
  *policy = static_cast<int32_t>(engine_policy);
  return true;
}

// Uses the two keys that ScriptToReferrer() reads, with the policy as its name rather than its
// number.
v8::Local<v8::Object> ReferrerToScript(v8::Isolate* isolate, const content::Referrer& referrer) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set("url", referrer.url);
  dictionary.Set("policy", ReferrerPolicyToScript(isolate, referrer.policy));
  return dictionary.GetHandle();
}

bool ScriptToReferrer(v8::Isolate* isolate, v8::Local<v8::Value> value, content::Referrer* out) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  // The parts are gathered in locals and copied out only after both have converted, so a bad
  // policy cannot leave a new url beside the old policy.
  url::Url url;
  v8::Local<v8::Value> policy_value;
  int32_t policy = 0;
  // Evaluated from left to right up to the first failure: when the url cannot be used, "policy" is
  // not read, and a getter on it does not run.
  if (!dictionary.Get("url", &url) || !dictionary.Get("policy", &policy_value) ||
      !ScriptToReferrerPolicy(isolate, policy_value, &policy)) {
    return false;
  }
  out->url = std::move(url);
  out->policy = policy;
  return true;
}

}  // namespace brindlex
