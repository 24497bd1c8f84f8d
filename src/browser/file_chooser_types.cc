/*
 * Turns a file input's accept list into dialog types, those types into named dialog filters, and a
 * chosen folder into a sorted list of its files. The accept list is folded into a single extension
 * group, whose description depends on how many entries contributed to it. The filter step reads
 * such groups and builds a name from the extensions when the description is empty. The folder
 * listing is independent of both and collects its result aside, so a failure leaves the caller's
 * list alone.
 */
#include "src/browser/file_chooser_types.h"

#include <algorithm>
#include <optional>

#include "engine/base/files.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/net/mime_util.h"
#include "engine/ui/resource_bundle.h"
#include "src/browser/download_target.h"

namespace brindlex {

namespace {

// Without a resource bundle the text is empty, which FileChooserDialogFilters treats like a
// missing description.
std::u16string LocalisedText(int message_id) {
  if (!ui::ResourceBundle::HasSharedInstance())
    return std::u16string();
  return ui::ResourceBundle::GetSharedInstance().GetLocalizedString(message_id);
}

// The description a lone wildcard MIME type gives its group; 0 for any other text.
int WildcardDescription(std::string_view mime_type) {
  if (mime_type == "image/*")
    return kImageFilesMessageId;
  if (mime_type == "audio/*")
    return kAudioFilesMessageId;
  if (mime_type == "video/*")
    return kVideoFilesMessageId;
  return 0;
}

bool ListInto(const base::FilePath& folder, std::vector<base::FilePath>* files) {
  std::vector<base::DirectoryEntry> entries;
  if (!base::EnumerateDirectory(folder, &entries))
    return false;
  for (const base::DirectoryEntry& entry : entries) {
    // A link that is not reported as a directory but leads to one is neither entered nor listed,
    // while a link to a file is listed.
    if (entry.is_directory) {
      if (!ListInto(entry.path, files))
        return false;
    } else if (!entry.is_symbolic_link || !base::DirectoryExists(entry.path)) {
      files->push_back(entry.path);
    }
  }
  return true;
}

}  // namespace

ui::FileTypeInfo FileChooserAcceptTypes(const std::vector<std::u16string>& accept_types) {
  ui::FileTypeInfo types;
  types.include_all_files = true;
  types.extensions.emplace_back();
  std::vector<std::string>& group = types.extensions.front();
  // Counts the accept entries that added an extension, not the extensions themselves.
  int filled = 0;
  int description = 0;
  for (const std::u16string& accept_type : accept_types) {
    const size_t size_before = group.size();
    if (!accept_type.empty() && accept_type.front() == u'.') {
      group.push_back(base::UTF16ToUTF8(accept_type.substr(1)));
    } else if (base::IsStringASCII(accept_type)) {
      const std::string mime_type = base::UTF16ToUTF8(accept_type);
      if (int wildcard = WildcardDescription(mime_type))
        description = wildcard;
      for (std::string& extension : net::GetExtensionsForMimeType(mime_type))
        group.push_back(std::move(extension));
    }
    if (group.size() > size_before)
      ++filled;
  }
  if (filled == 0)
    return ui::FileTypeInfo();

  std::optional<int> description_id;
  if (filled >= 2)
    description_id = kCustomFilesMessageId;
  else if (description != 0)
    description_id = description;
  else if (group.size() > 1)
    description_id = kCustomFilesMessageId;
  if (description_id)
    types.extension_description_overrides.push_back(LocalisedText(*description_id));
  return types;
}

std::vector<FileDialogFilter> FileChooserDialogFilters(const ui::FileTypeInfo& file_types) {
  std::vector<FileDialogFilter> filters;
  for (size_t index = 0; index < file_types.extensions.size(); ++index) {
    const std::vector<std::string>& extensions = file_types.extensions[index];
    std::string name;
    // The descriptions can be fewer than the groups, so the index is checked before use.
    if (index < file_types.extension_description_overrides.size())
      name = base::UTF16ToUTF8(file_types.extension_description_overrides[index]);
    if (name.empty()) {
      for (const std::string& extension : extensions)
        name += (name.empty() ? "*." : ", *.") + extension;
    }
    filters.push_back(FileDialogFilter{std::move(name), extensions});
  }
  if (file_types.include_all_files)
    filters.push_back(FileDialogFilter{std::string(kAllFilesFilterName), {"*"}});
  return filters;
}

bool FileChooserListFolder(const base::FilePath& folder, std::vector<base::FilePath>* files) {
  std::vector<base::FilePath> listed;
  if (!ListInto(folder, &listed))
    return false;
  std::sort(listed.begin(), listed.end(),
            [](const base::FilePath& a, const base::FilePath& b) { return a.value() < b.value(); });
  *files = std::move(listed);
  return true;
}

}  // namespace brindlex
