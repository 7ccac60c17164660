#include "view_test_support.h"

#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QScrollBar>

using namespace zn;
using namespace zn::test;

// Random keys, clicks, drags, scrolls and input-method events against a mixed document:
// after every event the document, the selection and the view's blocks stay valid.
TEST(DocumentViewRandom, SeededEventsKeepDocumentAndSelectionValid)
{
    for (quint32 seed : {1u, 7u, 42u, 2024u}) {
        std::vector<NodePtr> nodes;
        for (int i = 0; i < 30; ++i) {
            const QString id = QStringLiteral("n%1").arg(i);
            switch (i % 5) {
            case 0:
                nodes.push_back(para(id, QStringLiteral("Paragraph %1 text 你好 🙂 end").arg(i)));
                break;
            case 1:
                nodes.push_back(ListItemNode::unordered(id, AttributedText("list item"), i % 3));
                break;
            case 2:
                nodes.push_back(std::make_shared<TaskNode>(id, AttributedText("task"), i % 2));
                break;
            case 3:
                nodes.push_back(std::make_shared<HorizontalRuleNode>(id));
                break;
            default:
                nodes.push_back(para(id, "", "header2"));
            }
        }
        ViewSession s(nodes, {500, 400});
        s.setCaret("n0", 0);
        QRandomGenerator rng(seed);
        const int keys[] = {Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,        Qt::Key_Down,   Qt::Key_Home,
                            Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Delete,
                            Qt::Key_Return, Qt::Key_A};
        const QString texts[] = {"a", "Z", " ", "é", "中", "🙂"};
        for (int step = 0; step < 400; ++step) {
            const int kind = int(rng.bounded(10));
            const Qt::KeyboardModifiers mods = rng.bounded(3) == 0 ? Qt::ShiftModifier
                : rng.bounded(5) == 0                             ? Qt::ControlModifier
                                                                   : Qt::NoModifier;
            const QPointF point(rng.bounded(500), rng.bounded(400));
            if (kind < 4) {
                const int k = keys[rng.bounded(int(std::size(keys)))];
                s.key(k, mods, k == Qt::Key_A && mods == Qt::NoModifier ? QStringLiteral("a") : QString());
            } else if (kind < 6) {
                s.type(texts[rng.bounded(int(std::size(texts)))]);
            } else if (kind == 6) {
                s.click(point, rng.bounded(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            } else if (kind == 7) {
                s.mouse(QEvent::MouseButtonPress, point);
                s.mouse(QEvent::MouseMove, QPointF(rng.bounded(500), rng.bounded(400)));
                if (rng.bounded(2))
                    s.mouse(QEvent::MouseButtonDblClick, point);
                s.mouse(QEvent::MouseButtonRelease, point);
            } else if (kind == 8) {
                s.view->verticalScrollBar()->setValue(int(rng.bounded(s.view->verticalScrollBar()->maximum() + 1)));
            } else {
                QList<QInputMethodEvent::Attribute> attrs;
                QInputMethodEvent e(rng.bounded(2) ? QStringLiteral("pin") : QString(), attrs);
                if (rng.bounded(2))
                    e.setCommitString(QStringLiteral("拼"), -int(rng.bounded(3)), int(rng.bounded(3)));
                QApplication::sendEvent(s.view.get(), &e);
            }
            QString why;
            ASSERT_TRUE(s.doc.checkInvariants(&why)) << "seed " << seed << " step " << step << ": " << why.toStdString();
            ASSERT_TRUE(s.view->checkInvariants(&why)) << "seed " << seed << " step " << step << ": " << why.toStdString();
            if (const auto& region = s.composer.composingRegion()) {
                ASSERT_TRUE(s.doc.contains(region->start.nodeId)) << "seed " << seed << " step " << step;
                ASSERT_TRUE(s.doc.contains(region->end.nodeId)) << "seed " << seed << " step " << step;
            }
        }
        QApplication::processEvents();
        ASSERT_FALSE(s.doc.isEmpty());
    }
}
