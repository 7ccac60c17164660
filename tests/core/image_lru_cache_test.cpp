#include "core/image_lru_cache.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {
constexpr qint64 MB = 1000 * 1000;
QByteArray bytes(qint64 n) { return QByteArray(qsizetype(n), 'x'); }
}

TEST(ImageLruCache, StampsEvictionAndNotePrefixes)
{
    ImageLruCache cache;
    const ImageLruCache::Stamp s1{100, 10}, s2{200, 10};
    cache.put(ImageLruCache::cacheKey(QStringLiteral("ab"), QStringLiteral("a.png")), bytes(10), s1);
    EXPECT_FALSE(cache.get(QStringLiteral("ab/a.png"), s2).has_value());
    EXPECT_EQ(cache.totalBytes(), 0); // a stale entry is dropped
    cache.put(QStringLiteral("ab/a.png"), bytes(10), s1);
    cache.put(QStringLiteral("abc/a.png"), bytes(5), s1);
    cache.evictForNote(QStringLiteral("ab"));
    EXPECT_FALSE(cache.contains(QStringLiteral("ab/a.png")));
    EXPECT_TRUE(cache.contains(QStringLiteral("abc/a.png")));
    EXPECT_EQ(cache.totalBytes(), 5);

    cache.clear();
    cache.put(QStringLiteral("n/60"), bytes(60 * MB), s1);
    cache.put(QStringLiteral("n/50"), bytes(50 * MB), s1);
    EXPECT_FALSE(cache.contains(QStringLiteral("n/60")));
    cache.clear();
    cache.put(QStringLiteral("n/40"), bytes(40 * MB), s1);
    cache.put(QStringLiteral("n/50"), bytes(50 * MB), s1);
    EXPECT_EQ(cache.totalBytes(), 90 * MB);
    // A hit becomes the most recent, so the other one goes first.
    ASSERT_TRUE(cache.get(QStringLiteral("n/40"), s1).has_value());
    cache.put(QStringLiteral("n/20"), bytes(20 * MB), s1);
    EXPECT_TRUE(cache.contains(QStringLiteral("n/40")));
    EXPECT_FALSE(cache.contains(QStringLiteral("n/50")));
    cache.put(QStringLiteral("n/huge"), bytes(120 * MB), s1);
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.totalBytes(), 0);
}
