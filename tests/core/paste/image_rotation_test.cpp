#include "core/editor/paste/image_rotation.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

using namespace zn;

namespace {

QByteArray rotationPng(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

} // namespace

TEST(ImageRotation, InscribedRectangleGeometry)
{
    const double deg = M_PI / 180.0;
    const QSizeF ten = largestInscribedRect(400, 300, 10 * deg);
    EXPECT_NEAR(ten.width(), 363.8, 0.2);
    EXPECT_NEAR(ten.height(), 240.5, 0.2);
    const QSizeF quarter = largestInscribedRect(400, 300, 90 * deg);
    EXPECT_NEAR(quarter.width(), 300, 0.01);
    EXPECT_NEAR(quarter.height(), 400, 0.01);
    const QSizeF square = largestInscribedRect(100, 100, 45 * deg);
    EXPECT_NEAR(square.width(), 70.7, 0.1);
    EXPECT_NEAR(square.height(), 70.7, 0.1);
    EXPECT_EQ(largestInscribedRect(0, 100, 0.3), QSizeF(0, 0));
    EXPECT_EQ(largestInscribedRect(-5, 100, 0.3), QSizeF(0, 0));
}

TEST(ImageRotation, TurnsCropsAndRefusesWhatIsNoPicture)
{
    const auto quarter = rotateAndAutoCropImageBytes(rotationPng(40, 20), 90);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(QImage::fromData(*quarter).size(), QSize(20, 40));
    const auto tilted = rotateAndAutoCropImageBytes(rotationPng(400, 300), 10);
    ASSERT_TRUE(tilted);
    const QSize s = QImage::fromData(*tilted).size();
    EXPECT_NEAR(s.width(), 363, 1);
    EXPECT_NEAR(s.height(), 240, 1);
    // A failed edit gives nothing to save, not the input dressed up as the result.
    EXPECT_FALSE(rotateAndAutoCropImageBytes(QByteArray("not a picture"), 90));
}
