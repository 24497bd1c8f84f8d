// The opener group: the pages that window.open() linked, from the page that opened the first one
// (the group's root) through each page's opened pages. A frame's script reaches the windows of
// its own group and no others: its postMessage() to a window of another page, window.opener,
// the opened window's closed and close(), and window.open() of a name that a window of the group
// has. A page opened with noopener starts a group of its own.
//
// Windows of other pages are named by their frame tree node id (FrameTreeNode ids are never
// reused and stay across process swaps); the main process checks every id a renderer sends.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_OPENER_GROUP_H_
#define ENGINE_CONTENT_OPENER_GROUP_H_

#include <string>
#include <string_view>

#include "engine/content/renderer_interfaces.h"

namespace content {

class FrameHost;
class FrameTreeNode;
class PageContents;

// The root of `page`'s group: the first page up its chain of live openers.
PageContents* OpenerGroupRoot(PageContents* page);

// The node of `node_id` when its page is in `source`'s group; null otherwise (or when gone).
FrameTreeNode* FindReachableWindow(FrameHost* source, int node_id);

// The window named `name` that `source` can target: a frame of `source`'s own page first, then the
// main frame of another page of its group; null when none has the name (empty names never match).
FrameTreeNode* FindNamedWindow(FrameHost* source, std::string_view name);

// `source`'s postMessage() to the window of `message.node_id` (`message.origin`: the target origin,
// "*" or a serialised origin). Delivered to the window's current document with `source`'s own
// node id and committed origin; dropped when the window is out of reach, has no live document, or
// its origin is not the target origin (the sender's console then says why). The ports the message
// transfers go with it; a dropped message closes them, and their peers hear it.
void RouteWindowMessage(FrameHost* source, mojom::WindowMessage message);

// The console text of a postMessage() whose target origin does not match the recipient's.
std::string TargetOriginMismatchMessage(std::string_view target_origin,
                                        std::string_view recipient_origin);

}  // namespace content

#endif  // ENGINE_CONTENT_OPENER_GROUP_H_
