// The system's emoji panel, which the left Windows key with the period key opens.
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_EMOJI_PANEL_H_
#define SRC_PLATFORM_WIN_EMOJI_PANEL_H_

#include <cstdint>

namespace brindlex {

// The first build with the panel (Windows 10 version 1803).
inline constexpr uint32_t kFirstEmojiPanelBuild = 17134;

bool EmojiPanelAvailable();
void OpenEmojiPanel();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_EMOJI_PANEL_H_
