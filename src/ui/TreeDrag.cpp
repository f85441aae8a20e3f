/*
 * Watches the mouse events of a tree's viewport and turns a left press, a long enough move and a
 * release over another node into one call of the drop function. The press records the node and the
 * start point, the move only sets a flag, and the release decides. Apart from a completed drop,
 * events go on to the tree, so clicking and selecting work as usual.
 */
#include "ui/TreeDrag.h"

#include "ui/TreeView.h"

#include <QApplication>
#include <QMouseEvent>

namespace kalmor::ui {

namespace {
class DragFilter : public QObject {
public:
    DragFilter(TreeView *tree, std::function<bool(qint64, qint64)> drop)
        : QObject(tree), m_tree(tree), m_drop(std::move(drop))
    {
    }

    bool eventFilter(QObject *, QEvent *ev) override
    {
        switch (ev->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(ev);
            m_id = me->button() == Qt::LeftButton ? idAt(me->position().toPoint()) : 0;
            m_start = me->position().toPoint();
            m_dragging = false;
            break;
        }
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(ev);
            // The flag stays set once the distance is passed, even if the mouse comes back near
            // its start.
            if (m_id != 0 && (me->position().toPoint() - m_start).manhattanLength() >= QApplication::startDragDistance())
                m_dragging = true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(ev);
            const qint64 target = idAt(me->position().toPoint());
            // The state is copied and cleared before the drop function runs, so events arriving
            // during that call find no drag in progress.
            const qint64 id = m_id;
            const bool dragging = m_dragging;
            m_id = 0;
            m_dragging = false;
            if (dragging && target != 0 && target != id) {
                m_drop(id, target);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    qint64 idAt(const QPoint &pos) const
    {
        const QModelIndex index = m_tree->indexAt(pos);
        return index.isValid() ? m_tree->model()->idOf(m_tree->model()->rowOf(index)) : 0;
    }

    TreeView *m_tree;
    std::function<bool(qint64, qint64)> m_drop;
    qint64 m_id = 0;
    QPoint m_start;
    bool m_dragging = false;
};
}  // namespace

void EnableTreeDrag(TreeView *tree, std::function<bool(qint64, qint64)> drop)
{
    // The viewport receives the mouse events, and its coordinates are those indexAt expects. The
    // tree owns the filter.
    tree->viewport()->installEventFilter(new DragFilter(tree, std::move(drop)));
}

}  // namespace kalmor::ui
