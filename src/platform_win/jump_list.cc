/*
 * Builds, reads and deletes the application's jump list through the shell's custom destination
 * list. A change is one session: Begin() opens it, the append methods turn items into shell items
 * or links and hand them over in collections, and Commit() publishes the result or Abort() drops
 * it. Items that cannot be added are left out while the rest go on. The free functions at the end
 * each make a JumpList for the application's id and run a session, or a deletion, in one call.
 */
#include "src/platform_win/jump_list.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "src/platform_win/application_identity.h"
#include "winsys/com/task_memory.h"

namespace brindlex {

namespace {

std::u16string Wide(std::string_view text) {
  return base::UTF8ToUTF16(text);
}

std::u16string Wide(const base::FilePath& path) {
  return base::UTF8ToUTF16(path.value());
}

// A removed destination as an item; false for one that is to be skipped.
bool ItemFromRemoved(const winsys::ShellObject& object, JumpListItem* item) {
  // An object with a shell item is a file and one with a link is a task; with neither it is
  // skipped.
  if (object.item) {
    item->type = JumpListItemType::kFile;
    char16_t* name = nullptr;
    // A name that cannot be read leaves the path empty, and the item is still kept.
    if (winsys::SUCCEEDED(object.item->GetDisplayName(winsys::SIGDN_FILESYSPATH, &name))) {
      item->path = base::FilePath(base::UTF16ToUTF8(name));
      // The shell allocates the name and leaves it to the caller to free with the task allocator,
      // here once it is converted.
      winsys::CoTaskMemFree(name);
    }
    return true;
  }
  if (!object.link)
    return false;
  const winsys::ShellLink& link = *object.link;
  std::u16string text;
  // The path is the one thing a task is not returned without; what is read below is optional and
  // keeps the item's default on failure.
  if (winsys::FAILED(link.GetPath(&text)))
    return false;
  item->type = JumpListItemType::kTask;
  item->path = base::FilePath(base::UTF16ToUTF8(text));
  winsys::PROPVARIANT value;
  // The type is checked before the string is read, since a property can be empty or of another
  // type even when GetValue() succeeds.
  if (winsys::SUCCEEDED(link.GetValue(winsys::PKEY_Link_Arguments, &value)) &&
      value.vt == winsys::VT_LPWSTR) {
    item->arguments = base::UTF16ToUTF8(value.pwszVal);
  }
  if (winsys::SUCCEEDED(link.GetValue(winsys::PKEY_Title, &value)) &&
      value.vt == winsys::VT_LPWSTR) {
    item->title = base::UTF16ToUTF8(value.pwszVal);
  }
  if (winsys::SUCCEEDED(link.GetWorkingDirectory(&text)))
    item->working_dir = base::FilePath(base::UTF16ToUTF8(text));
  int icon_index = 0;
  if (winsys::SUCCEEDED(link.GetIconLocation(&text, &icon_index))) {
    item->icon_path = base::FilePath(base::UTF16ToUTF8(text));
    item->icon_index = icon_index;
  }
  if (winsys::SUCCEEDED(link.GetDescription(&text)))
    item->description = base::UTF16ToUTF8(text);
  return true;
}

bool AddSeparator(winsys::ObjectCollection* collection) {
  std::shared_ptr<winsys::ShellLink> link;
  // A separator is a link without a path that carries only this property, set to true.
  winsys::PROPVARIANT separator{winsys::VT_BOOL, true, {}};
  return winsys::SUCCEEDED(winsys::CreateShellLink(&link)) &&
         winsys::SUCCEEDED(
             link->SetValue(winsys::PKEY_AppUserModel_IsDestListSeparator, separator)) &&
         winsys::SUCCEEDED(link->Commit()) &&
         winsys::SUCCEEDED(collection->AddObject({nullptr, link}));
}

bool AddTask(const JumpListItem& item, winsys::ObjectCollection* collection) {
  std::shared_ptr<winsys::ShellLink> link;
  // Converted first because the limit below counts UTF-16 units, not UTF-8 bytes: "é" is two bytes
  // but one unit. A longer text fails the whole task and is not cut.
  const std::u16string description = Wide(item.description);
  if (winsys::FAILED(winsys::CreateShellLink(&link)) ||
      winsys::FAILED(link->SetPath(Wide(item.path))) ||
      winsys::FAILED(link->SetArguments(Wide(item.arguments))) ||
      winsys::FAILED(link->SetWorkingDirectory(Wide(item.working_dir))) ||
      description.size() > kMaxTaskDescriptionLength ||
      winsys::FAILED(link->SetDescription(description))) {
    return false;
  }
  // Without an icon path the link gets no icon location, and `icon_index` is ignored.
  if (!item.icon_path.empty() &&
      winsys::FAILED(link->SetIconLocation(Wide(item.icon_path), item.icon_index))) {
    return false;
  }
  // The title has no setter on the link but is a property of it, so it takes SetValue() and then
  // Commit() before the link is added.
  winsys::PROPVARIANT title{winsys::VT_LPWSTR, false, Wide(item.title)};
  return winsys::SUCCEEDED(link->SetValue(winsys::PKEY_Title, title)) &&
         winsys::SUCCEEDED(link->Commit()) &&
         winsys::SUCCEEDED(collection->AddObject({nullptr, link}));
}

// `result` unless it already holds a result more specific than failure.
JumpListResult Worsen(JumpListResult current, JumpListResult result) {
  // Only kSuccess gives way: a kCustomCategorySeparatorError already held stays when kGenericError
  // follows.
  return current == JumpListResult::kSuccess ? result : current;
}

}  // namespace

// A failed creation leaves `destinations_` null. The methods below test for that and report
// failure, so the constructor needs no result of its own.
JumpList::JumpList(std::u16string_view app_id) : app_id_(app_id) {
  if (winsys::FAILED(winsys::CreateCustomDestinationList(&destinations_)))
    destinations_.reset();
}

JumpList::~JumpList() = default;

bool JumpList::Begin(int* min_slots, std::vector<JumpListItem>* removed) {
  // The id has to be set before BeginList(), because it decides whose list the session builds.
  if (!destinations_ || winsys::FAILED(destinations_->SetAppID(app_id_)))
    return false;
  winsys::UINT slots = 0;
  std::vector<winsys::ShellObject> removed_objects;
  // The outputs are written only after this succeeds, so on failure the caller's values stay as
  // they were. A null `removed` means the removed items are not asked for.
  if (winsys::FAILED(destinations_->BeginList(&slots, removed ? &removed_objects : nullptr)))
    return false;
  if (min_slots)
    *min_slots = static_cast<int>(slots);
  if (removed) {
    removed->clear();
    removed->reserve(removed_objects.size());
    for (const winsys::ShellObject& object : removed_objects) {
      JumpListItem item;
      if (ItemFromRemoved(object, &item))
        removed->push_back(std::move(item));
    }
  }
  return true;
}

// Collects the items that can be made and hands them over in one call. With three items of which
// one file cannot be found, `added` is 2: the two are still appended and the result is
// kGenericError.
JumpListResult JumpList::AppendCategory(const JumpListCategory& category) {
  if (!destinations_)
    return JumpListResult::kGenericError;
  if (category.items.empty())
    return JumpListResult::kSuccess;
  std::unique_ptr<winsys::ObjectCollection> collection;
  if (winsys::FAILED(winsys::CreateObjectCollection(&collection)))
    return JumpListResult::kGenericError;
  JumpListResult result = JumpListResult::kSuccess;
  size_t added = 0;
  for (const JumpListItem& item : category.items) {
    switch (item.type) {
      case JumpListItemType::kFile: {
        std::shared_ptr<winsys::ShellItem> shell_item;
        if (winsys::SUCCEEDED(
                winsys::SHCreateItemFromParsingName(Wide(item.path), nullptr, &shell_item)) &&
            winsys::SUCCEEDED(collection->AddObject({shell_item, nullptr}))) {
          ++added;
        } else {
          LOG(ERROR) << "Failed to append the file " << item.path.value() << " to the jump list";
        }
        break;
      }
      case JumpListItemType::kSeparator:
        // Only the separator is refused; the loop goes on, so the category's other items can still
        // go in.
        if (category.type != JumpListCategoryType::kTasks) {
          result = JumpListResult::kCustomCategorySeparatorError;
          LOG(ERROR) << "A separator can only go into the tasks of the jump list, not into \""
                     << category.name << "\"";
        } else if (AddSeparator(collection.get())) {
          ++added;
        }
        break;
      case JumpListItemType::kTask:
        if (AddTask(item, collection.get()))
          ++added;
        else
          LOG(ERROR) << "Failed to append the task \"" << item.title << "\" to the jump list";
        break;
    }
  }
  if (added == 0)
    return result;
  if (added < category.items.size())
    result = Worsen(result, JumpListResult::kGenericError);
  // Tasks go into a block of their own, so the category's name is not used for them.
  if (category.type == JumpListCategoryType::kTasks) {
    if (winsys::FAILED(destinations_->AddUserTasks(*collection))) {
      LOG(ERROR) << "Failed to append the tasks to the jump list";
      result = Worsen(result, JumpListResult::kGenericError);
    }
    return result;
  }
  const winsys::HRESULT appended = destinations_->AppendCategory(Wide(category.name), *collection);
  if (winsys::SUCCEEDED(appended))
    return result;
  LOG(ERROR) << "Failed to append the category \"" << category.name << "\" to the jump list";
  // These two codes replace whatever the loop found, while other failures go through Worsen() and
  // leave an earlier error standing.
  if (appended == winsys::E_ACCESSDENIED)
    return JumpListResult::kCustomCategoryAccessDeniedError;
  if (appended == winsys::DESTS_E_NO_MATCHING_ASSOC_HANDLER)
    return JumpListResult::kMissingFileTypeRegistrationError;
  return Worsen(result, JumpListResult::kGenericError);
}

// Goes on after an error, so one bad category does not keep the others out, and sums them up in
// one result.
JumpListResult JumpList::AppendCategories(const std::vector<JumpListCategory>& categories) {
  if (!destinations_)
    return JumpListResult::kGenericError;
  JumpListResult overall = JumpListResult::kSuccess;
  for (const JumpListCategory& category : categories) {
    JumpListResult result = JumpListResult::kSuccess;
    switch (category.type) {
      case JumpListCategoryType::kCustom:
      case JumpListCategoryType::kTasks:
        result = AppendCategory(category);
        break;
      case JumpListCategoryType::kFrequent:
      case JumpListCategoryType::kRecent: {
        const bool frequent = category.type == JumpListCategoryType::kFrequent;
        // The shell fills these two categories itself, so their `items` and `name` are not looked
        // at.
        if (winsys::FAILED(destinations_->AppendKnownCategory(frequent ? winsys::KDC_FREQUENT
                                                                       : winsys::KDC_RECENT))) {
          LOG(ERROR) << "Failed to append the " << (frequent ? "frequent" : "recent")
                     << " category to the jump list";
          result = JumpListResult::kGenericError;
        }
        break;
      }
    }
    if (result == JumpListResult::kSuccess)
      result = overall;
    // The first specific error wins, and kGenericError gives way to it: generic, success,
    // separator error, access denied ends as the separator error.
    if (overall == JumpListResult::kSuccess || overall == JumpListResult::kGenericError)
      overall = result;
  }
  return overall;
}

bool JumpList::Commit() {
  return destinations_ && winsys::SUCCEEDED(destinations_->CommitList());
}

bool JumpList::Abort() {
  return destinations_ && winsys::SUCCEEDED(destinations_->AbortList());
}

bool JumpList::Delete() {
  // Needs no session; the id is passed directly.
  return destinations_ && winsys::SUCCEEDED(destinations_->DeleteList(app_id_));
}

bool ReplaceUserTasks(const std::vector<JumpListItem>& tasks) {
  JumpList list(GetApplicationUserModelId());
  if (!list.Begin(nullptr, nullptr))
    return false;
  JumpListCategory category;
  category.type = JumpListCategoryType::kTasks;
  category.items.reserve(tasks.size());
  for (const JumpListItem& task : tasks) {
    // A copy, as the input is const; its type becomes kTask whatever the caller had set.
    JumpListItem item = task;
    item.type = JumpListItemType::kTask;
    category.items.push_back(std::move(item));
  }
  // A task that fails is logged and left out; the return value speaks only of the commit. With no
  // tasks nothing is appended, and the commit leaves a list without tasks.
  list.AppendCategory(category);
  return list.Commit();
}

bool ReadJumpListSettings(int* min_slots, std::vector<JumpListItem>* removed) {
  JumpList list(GetApplicationUserModelId());
  if (!list.Begin(min_slots, removed))
    return false;
  // The session was opened only to get the two values, so it is dropped and the list on show stays
  // unchanged.
  list.Abort();
  return true;
}

JumpListReplacement ReplaceJumpList(const std::vector<JumpListCategory>& categories) {
  JumpListReplacement replacement;
  JumpList list(GetApplicationUserModelId());
  replacement.began = list.Begin(nullptr, nullptr);
  if (!replacement.began)
    return replacement;
  // An append error does not stop the commit, so the categories that worked still appear and the
  // caller gets both outcomes.
  replacement.append_result = static_cast<int32_t>(list.AppendCategories(categories));
  replacement.committed = list.Commit();
  return replacement;
}

bool DeleteJumpList() {
  return JumpList(GetApplicationUserModelId()).Delete();
}

}  // namespace brindlex
