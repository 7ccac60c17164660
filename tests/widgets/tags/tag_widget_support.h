#pragma once
// Light and dark palettes for the tag views' screenshots and a shot helper.
#include "support/test_support.h"

#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace zn::test::tags {

inline QPalette tagTestPalette(bool dark)
{
    QPalette p;
    const QColor window = dark ? QColor(0x1E, 0x1F, 0x22) : QColor(0xFA, 0xFA, 0xFA);
    const QColor base = dark ? QColor(0x25, 0x26, 0x29) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xE6, 0xE6, 0xE6) : QColor(0x1F, 0x1F, 0x1F);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Highlight, dark ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x25, 0x63, 0xEB));
    return p;
}

inline void tagShot(QWidget* w, const QString& name)
{
    EXPECT_TRUE(w->grab().toImage().save(artifactPath(name))) << name.toStdString();
}

} // namespace zn::test::tags
