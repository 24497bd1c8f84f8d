// The colour a document is drawn on, as the page engine model knows it without layout: the inline
// `background-color` of the root element, else that of its <body>, else the body's `bgcolor`
// attribute (a root that leaves its background transparent shows its body's, as CSS propagates
// it). A value that is not a CSS colour counts as unset; with none set, the page's base colour.
//
// Threading: pure; the render thread that owns the tree.
#ifndef ENGINE_RENDERER_DOCUMENT_BACKGROUND_H_
#define ENGINE_RENDERER_DOCUMENT_BACKGROUND_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/renderer/node_tree.h"

namespace renderer {

// The page's base colour when its settings give none: opaque white.
inline constexpr uint32_t kDefaultBaseBackgroundColor = 0xFFFFFFFFu;

// The value of the last `background-color` declaration of an inline style text (without
// "!important"); none when the text declares none.
std::optional<std::string_view> InlineBackgroundColor(std::string_view style);

// The document's colour (ARGB); `base_argb` where neither element sets one.
uint32_t DocumentBackgroundColor(const NodeTree& tree, uint32_t base_argb);

}  // namespace renderer

#endif  // ENGINE_RENDERER_DOCUMENT_BACKGROUND_H_
