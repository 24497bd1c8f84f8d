/*
 * Numbers history entries from one process-wide counter and picks the text shown for an entry
 * without a title.
 */
#include "engine/content/navigation_entry.h"

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"

namespace content {

namespace {

// Ids start at 1, so 0 names no entry; the CHECK stops the count before it overflows.
int NextEntryId() {
  static int last_id = 0;
  CHECK_LT(last_id, 0x7fffffff);
  return ++last_id;
}

}  // namespace

// unique_id_ is declared first and so is set before document_sequence_ copies it.
NavigationEntry::NavigationEntry() : unique_id_(NextEntryId()), document_sequence_(unique_id_) {}

NavigationEntry::~NavigationEntry() = default;

std::u16string NavigationEntry::GetTitleForDisplay() const {
  if (!title_.empty())
    return title_;
  return base::UTF8ToUTF16(url_.href());
}

}  // namespace content
