#pragma once
#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace zn::test {

inline NodePtr para(const QString& id, const QString& text, const QString& blockType = {})
{
    NodeMetadata m;
    if (!blockType.isEmpty())
        m.setAttribution(node_keys::blockType, NamedAttribution::get(blockType));
    return std::make_shared<ParagraphNode>(id, AttributedText(text), m);
}

inline DocumentPosition at(const QString& id, int offset) { return DocumentPosition::text(id, offset); }

// A document, its composer and editor, and a shown, focused view over them.
struct ViewSession {
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor;
    std::unique_ptr<DocumentView> view;

    explicit ViewSession(const std::vector<NodePtr>& nodes, QSize size = {800, 600}) : doc(nodes), editor(doc, composer)
    {
        view = std::make_unique<DocumentView>(editor);
        view->resize(size);
        view->show();
        view->activateWindow();
        view->setFocus();
        QApplication::processEvents();
    }

    QString text(const QString& id) const
    {
        auto n = doc.nodeAs<TextNode>(id);
        return n ? n->text().toPlainText() : QStringLiteral("<none>");
    }
    DocumentSelection selection() const { return composer.selection().value_or(DocumentSelection{}); }
    void setCaret(const QString& id, int offset)
    {
        editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(at(id, offset))));
    }

    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(view.get(), &release);
    }
    void type(const QString& text)
    {
        for (QChar c : text)
            key(c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A')) : Qt::Key_unknown, Qt::NoModifier,
                QString(c));
    }
    // Viewport point at the centre of a position's caret rectangle.
    QPointF pointOf(const DocumentPosition& p)
    {
        auto r = view->rectForPosition(p);
        EXPECT_TRUE(r.has_value());
        return view->documentToViewport(r->center());
    }
    void mouse(QEvent::Type type, QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent e(type, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, mods);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void click(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, p, mods);
        mouse(QEvent::MouseButtonRelease, p, mods);
    }
    void invariants()
    {
        QString why;
        ASSERT_TRUE(doc.checkInvariants(&why)) << why.toStdString();
        ASSERT_TRUE(view->checkInvariants(&why)) << why.toStdString();
    }
};

} // namespace zn::test
