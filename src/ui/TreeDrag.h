#pragma once
#include <QtGlobal>
#include <functional>

namespace kalmor::ui {

class TreeView;

// Dragging a node of a tree window onto another node: pressing a node, moving the mouse past
// the drag distance and releasing it over another node calls `drop(nodeId, newParentId)`.
// The rule (no move below its own descendants, not the root) is the caller's, from core.
void EnableTreeDrag(TreeView *tree, std::function<bool(qint64 id, qint64 newParentId)> drop);

}  // namespace kalmor::ui
