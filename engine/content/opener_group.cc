/*
 * Decides which windows a frame can reach by id or by name, and carries messages between them.
 * Pages linked by openers form a tree, and two windows are reachable from each other when their
 * pages climb to the same root. RouteWindowMessage relies on that test before it compares origins
 * and hands the message to the target's renderer.
 */
#include "engine/content/opener_group.h"

#include <utility>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"

namespace content {

namespace {

// `page` and every page it opened, down the group, parents first.
void CollectGroup(PageContents* page, std::vector<PageContents*>* pages) {
  pages->push_back(page);
  for (PageContents* opened : page->GetOpenedPages())
    CollectGroup(opened, pages);
}

}  // namespace

PageContents* OpenerGroupRoot(PageContents* page) {
  // Openers are set once, to a page that already lived: the chain cannot loop.
  while (FrameTreeNode* opener = page->GetOpenerNode())
    page = opener->page_contents();
  return page;
}

FrameTreeNode* FindReachableWindow(FrameHost* source, int node_id) {
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(node_id);
  if (!node || !source || !source->GetPageContents() || !node->page_contents())
    return nullptr;
  // Node ids are global, so finding one proves nothing about the group. If A opened B and C, both
  // climb to A and reach each other; a page with no opener is its own root.
  if (OpenerGroupRoot(node->page_contents()) != OpenerGroupRoot(source->GetPageContents()))
    return nullptr;
  return node;
}

FrameTreeNode* FindNamedWindow(FrameHost* source, std::string_view name) {
  if (name.empty() || !source || !source->GetPageContents())
    return nullptr;
  FrameTreeNode* found = nullptr;
  source->GetPageContents()->GetRootNode()->ForEachNode(base::BindRepeating(
      [](std::string_view name, FrameTreeNode** found, FrameTreeNode* node) {
        // The walk visits the remaining nodes after a match, so the test on found keeps the first
        // one.
        if (!*found && node->frame_name() == name)
          *found = node;
      },
      name, &found));
  if (found)
    return found;
  std::vector<PageContents*> group;
  CollectGroup(OpenerGroupRoot(source->GetPageContents()), &group);
  for (PageContents* page : group) {
    // In the group's other pages only the main frame's name counts; subframe names match just
    // within the source's own page.
    if (page != source->GetPageContents() && page->GetRootNode()->frame_name() == name)
      return page->GetRootNode();
  }
  return nullptr;
}

std::string TargetOriginMismatchMessage(std::string_view target_origin,
                                        std::string_view recipient_origin) {
  return "Failed to execute 'postMessage' on 'Window': The target origin provided ('" +
         std::string(target_origin) + "') does not match the recipient window's origin ('" +
         std::string(recipient_origin) + "').";
}

void RouteWindowMessage(FrameHost* source, mojom::WindowMessage message) {
  FrameTreeNode* node = FindReachableWindow(source, message.node_id);
  FrameHost* target = node ? node->current_frame_host() : nullptr;
  // A null source also ends here, since the lookup then returns null.
  if (!target || !target->IsRenderFrameLive() || !target->GetProcess() ||
      !target->GetProcess()->renderer()) {
    return;
  }
  const std::string recipient_origin = target->GetLastCommittedOrigin().Serialize();
  // Apart from "*", the match is an exact string comparison with the serialized origin.
  if (message.origin != "*" && message.origin != recipient_origin) {
    mojom::ConsoleMessage warning;
    warning.level = mojom::kConsoleLevelError;
    warning.message =
        base::UTF8ToUTF16(TargetOriginMismatchMessage(message.origin, recipient_origin));
    source->GetProcess()->AddConsoleMessage(source->GetRoutingID(), warning);
    return;
  }
  mojom::WindowMessage delivered;
  // The fields change meaning: node_id and origin named the target on the way in, and now name the
  // sender, read from its frame host and not from the message.
  delivered.node_id = source->GetFrameTreeNodeId();
  delivered.origin = source->GetLastCommittedOrigin().Serialize();
  delivered.data = std::move(message.data);
  delivered.ports = std::move(message.ports);
  target->GetProcess()->renderer()->DeliverWindowMessage(target->GetRoutingID(),
                                                         std::move(delivered));
}

}  // namespace content
