/*
 * Converts file dialog options, file filters and message box settings between script values and
 * C++ records. The two options readers fill a record the caller supplies and fail only when the
 * value is no dictionary; a field that does not convert fails nothing else. A single filter is
 * stricter and needs both its keys. Window objects and icons go through hooks installed by
 * SetDialogWindowLookup and SetDialogIconReader, which the converters test before use.
 */
#include "src/browser/dialog_settings_converter.h"

#include <string>
#include <string_view>

#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_list_converter.h"

namespace brindlex {

namespace {

constexpr std::string_view kWindowKey = "window";
constexpr std::string_view kTitleKey = "title";
constexpr std::string_view kMessageKey = "message";
constexpr std::string_view kButtonLabelKey = "buttonLabel";
constexpr std::string_view kNameFieldLabelKey = "nameFieldLabel";
constexpr std::string_view kDefaultPathKey = "defaultPath";
constexpr std::string_view kFiltersKey = "filters";
constexpr std::string_view kPropertiesKey = "properties";
constexpr std::string_view kShowsTagFieldKey = "showsTagField";
constexpr std::string_view kBookmarksKey = "securityScopedBookmarks";
constexpr std::string_view kFilterNameKey = "name";
constexpr std::string_view kFilterExtensionsKey = "extensions";

// Shared by the converters in both directions. Its hooks are tested before each call, so
// conversion also works while none is installed.
DialogWindowLookup& WindowLookup() {
  static DialogWindowLookup lookup;
  return lookup;
}

// Applies a "window" value: null and undefined clear the parent, a window object names it, and
// anything else leaves it alone.
void ReadParentWindow(v8::Isolate* isolate, v8::Local<v8::Value> value, HostWindow** parent) {
  // Undefined matters for file dialogs: their reader does not test for presence, so options
  // without a "window" key clear a parent the caller had set.
  if (value->IsNullOrUndefined()) {
    *parent = nullptr;
    return;
  }
  if (!WindowLookup().window_from_script)
    return;
  if (HostWindow* window = WindowLookup().window_from_script(isolate, value))
    *parent = window;
}

v8::Local<v8::Value> ParentWindowToScript(v8::Isolate* isolate, HostWindow* window) {
  // Without a hook a real parent is also reported as null, and reading that object back clears the
  // parent.
  if (!window || !WindowLookup().window_to_script)
    return v8::Null(isolate);
  return WindowLookup().window_to_script(isolate, window);
}

// A key read without the presence test: an absent key reads as undefined and the field's
// conversion decides.
template <typename T>
void ReadUntested(const ScriptDictionary& options, std::string_view key, T* out) {
  // This copy lives until the read is done, so the key object may refer to its text.
  const std::string key_text(key);
  ScriptDictionaryGet(options, DictionaryKeyObject(key_text), out);
}

// Starts as null, which makes the message box reader skip the icon key.
DialogIconReader& DialogIconReaderSlot() {
  static DialogIconReader reader = nullptr;
  return reader;
}

}  // namespace

void SetDialogIconReader(DialogIconReader reader) {
  // There is one slot, so a later reader replaces the earlier one and null turns icon reading off.
  DialogIconReaderSlot() = reader;
}

void SetDialogWindowLookup(const DialogWindowLookup& lookup) {
  WindowLookup() = lookup;
}

bool ScriptToDialogOptions(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           FileDialogSettings* settings) {
  ScriptDictionary options(isolate);
  // Fails before any field of `settings` has been touched.
  if (!DictionaryFromValue(isolate, value, &options))
    return false;
  v8::Local<v8::Value> window;
  ReadUntested(options, kWindowKey, &window);
  // An empty handle means the read itself failed, for instance in a getter that threw. It must not
  // reach ReadParentWindow, which calls methods on the value.
  if (!window.IsEmpty())
    ReadParentWindow(isolate, window, &settings->parent_window);
  ReadUntested(options, kTitleKey, &settings->title);
  ReadUntested(options, kMessageKey, &settings->message);
  ReadUntested(options, kButtonLabelKey, &settings->button_label);
  ReadUntested(options, kNameFieldLabelKey, &settings->name_field_label);
  ReadUntested(options, kDefaultPathKey, &settings->default_path);
  v8::Local<v8::Value> filters;
  ReadUntested(options, kFiltersKey, &filters);
  // The list's result is not passed on, so bad filters do not make the whole options object fail.
  if (!filters.IsEmpty())
    ScriptToFileFilterList(isolate, filters, &settings->filters);
  ReadUntested(options, kPropertiesKey, &settings->properties);
  ReadUntested(options, kShowsTagFieldKey, &settings->shows_tag_field);
  ReadUntested(options, kBookmarksKey, &settings->security_scoped_bookmarks);
  return true;
}

// Writes the keys that ScriptToDialogOptions reads, apart from the property bits, which are not
// part of the result.
v8::Local<v8::Object> DialogOptionsToScript(v8::Isolate* isolate,
                                            const FileDialogSettings& settings) {
  ScriptDictionary options = ScriptDictionary::CreateEmpty(isolate);
  options.Set(kWindowKey, ParentWindowToScript(isolate, settings.parent_window));
  options.Set(kTitleKey, settings.title);
  options.Set(kMessageKey, settings.message);
  options.Set(kButtonLabelKey, settings.button_label);
  options.Set(kNameFieldLabelKey, settings.name_field_label);
  options.Set(kDefaultPathKey, settings.default_path);
  options.Set(kFiltersKey, FileFilterListToScript(isolate, settings.filters));
  options.Set(kShowsTagFieldKey, settings.shows_tag_field);
  options.Set(kBookmarksKey, settings.security_scoped_bookmarks);
  return options.GetHandle();
}

bool ScriptToFileFilter(v8::Isolate* isolate, v8::Local<v8::Value> value, FileDialogFilter* out) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  // Filled as a local and moved out only once both keys have converted, so a failure leaves `*out`
  // as it was. For example, {name: 'Images'} without extensions returns false and changes nothing.
  FileDialogFilter filter;
  if (!dictionary.Get(kFilterNameKey, &filter.name) ||
      !dictionary.Get(kFilterExtensionsKey, &filter.extensions)) {
    return false;
  }
  *out = std::move(filter);
  return true;
}

// Sets both keys that ScriptToFileFilter requires, so the object can be read back.
v8::Local<v8::Object> FileFilterToScript(v8::Isolate* isolate, const FileDialogFilter& filter) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kFilterNameKey, filter.name);
  dictionary.Set(kFilterExtensionsKey, filter.extensions);
  return dictionary.GetHandle();
}

bool ScriptToFileFilterList(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            std::vector<FileDialogFilter>* out) {
  return ListFromScriptArray(isolate, value, &ScriptToFileFilter, out);
}

v8::Local<v8::Value> FileFilterListToScript(v8::Isolate* isolate,
                                            const std::vector<FileDialogFilter>& filters) {
  return ScriptArrayFromList(isolate, filters, [](v8::Isolate* isolate, const FileDialogFilter& f) {
    // The cast from Object to Value sets the lambda's return type, giving the list builder plain
    // script values.
    return v8::Local<v8::Value>(FileFilterToScript(isolate, f));
  });
}

// Reads with the dictionary's own presence test, unlike the file dialog options: an absent key
// leaves its field alone, so default_id and cancel_id stay at -1 unless the caller set them.
bool ScriptToMessageBoxSettings(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                MessageBoxSettings* settings) {
  ScriptDictionary options(isolate);
  if (!DictionaryFromValue(isolate, value, &options))
    return false;
  v8::Local<v8::Value> window;
  // An absent key keeps a parent the caller had set; an explicit null clears it.
  if (options.Get(kWindowKey, &window))
    ReadParentWindow(isolate, window, &settings->parent_window);
  // Goes through a local that starts at 0, so a missing type resets the field to no icon even if
  // the caller had set another.
  int32_t type = 0;
  options.Get("messageBoxType", &type);
  settings->type = type;
  options.Get("buttons", &settings->buttons);
  int32_t id = 0;
  // Stored only when the key was read, which keeps a box without an id apart from one whose id is
  // 0.
  if (options.Get("id", &id))
    settings->id = id;
  options.Get("defaultId", &settings->default_id);
  options.Get("cancelId", &settings->cancel_id);
  options.Get(kTitleKey, &settings->title);
  options.Get(kMessageKey, &settings->message);
  options.Get("detail", &settings->detail);
  options.Get("checkboxLabel", &settings->checkbox_label);
  options.Get("noLink", &settings->no_link);
  options.Get("checkboxChecked", &settings->checkbox_checked);
  v8::Local<v8::Value> icon;
  // The reader is tested first, so without one the icon property is not read at all.
  if (DialogIconReaderSlot() && options.Get("icon", &icon)) {
    gfx::MultiScaleImage image;
    // An icon that is no image leaves the box without one, as any other wrongly typed key.
    if (DialogIconReaderSlot()(isolate, icon, &image))
      settings->icon = std::move(image);
  }
  options.Get("textWidth", &settings->text_width);
  // Reached whatever the single fields gave; success only means that the value was a dictionary.
  return true;
}

}  // namespace brindlex
