// The audio and video types that the engine's media layer plays itself: a document of one of
// these is handed to the player, and the frame's own load ends as aborted (-3).
#ifndef ENGINE_CONTENT_MEDIA_MIME_TYPES_H_
#define ENGINE_CONTENT_MEDIA_MIME_TYPES_H_

#include <string_view>

namespace content {

// Case-insensitive; parameters after ';' do not count.
bool IsSupportedMediaMimeType(std::string_view mime_type);

}  // namespace content

#endif  // ENGINE_CONTENT_MEDIA_MIME_TYPES_H_
