// ContextMenuParams: what a page tells about one request for a context menu: where it was
// opened, on what (a link, media, a selection, an editable field), and what could be done there.
//
// Threading: a value; UI thread.
#ifndef ENGINE_CONTENT_CONTEXT_MENU_PARAMS_H_
#define ENGINE_CONTENT_CONTEXT_MENU_PARAMS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/geometry.h"
#include "engine/url/url.h"

namespace content {

class FrameHost;

struct ContextMenuParams {
  enum class MediaType : int32_t {
    kNone = 0,
    kImage = 1,
    kVideo = 2,
    kAudio = 3,
    kCanvas = 4,
    kFile = 5,
    kPlugin = 6,
  };

  enum MediaFlags : int32_t {
    kMediaInError = 1 << 0,
    kMediaPaused = 1 << 1,
    kMediaMuted = 1 << 2,
    kMediaLoop = 1 << 3,
    kMediaCanSave = 1 << 4,
    kMediaHasAudio = 1 << 5,
    kMediaCanToggleControls = 1 << 6,
    kMediaControls = 1 << 7,
    kMediaCanPrint = 1 << 8,
    kMediaCanRotate = 1 << 9,
    kMediaCanPictureInPicture = 1 << 10,
    kMediaPictureInPicture = 1 << 11,
    kMediaCanLoop = 1 << 12,
  };

  enum EditFlags : int32_t {
    kCanUndo = 1 << 0,
    kCanRedo = 1 << 1,
    kCanCut = 1 << 2,
    kCanCopy = 1 << 3,
    kCanPaste = 1 << 4,
    kCanDelete = 1 << 5,
    kCanSelectAll = 1 << 6,
    kCanTranslate = 1 << 7,
    kCanEditRichly = 1 << 8,
  };

  // What opened the menu.
  enum class SourceType : int32_t {
    kNone = 0,
    kMouse = 1,
    kKeyboard = 2,
    kTouch = 3,
    kTouchEditMenu = 4,
    kLongPress = 5,
    kLongTap = 6,
    kTouchHandle = 7,
    kStylus = 8,
    kAdjustSelection = 9,
    kAdjustSelectionReset = 10,
  };

  // The frame the menu was opened in; not owned.
  FrameHost* frame = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  url::Url link_url;
  std::u16string link_text;
  url::Url page_url;
  url::Url frame_url;
  url::Url src_url;
  MediaType media_type = MediaType::kNone;
  int32_t media_flags = 0;
  bool has_image_contents = false;
  bool is_editable = false;
  int32_t edit_flags = 0;
  std::u16string selection_text;
  std::u16string title_text;
  std::u16string alt_text;
  std::u16string suggested_filename;
  std::u16string misspelled_word;
  gfx::Rect selection_rect;
  std::vector<std::u16string> dictionary_suggestions;
  bool spellcheck_enabled = false;
  std::string frame_charset;
  // content::ReferrerPolicy numbers.
  int32_t referrer_policy = 0;
  // The kind of form field the menu was opened on (0 to 31), when it was opened on one.
  std::optional<int32_t> form_control_type;
  SourceType source_type = SourceType::kNone;
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTEXT_MENU_PARAMS_H_
