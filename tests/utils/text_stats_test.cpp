#include "l10n/s.h"
#include "support/test_support.h"
#include "utils/displaced_notice_dispatch.h"
#include "utils/note_size.h"
#include "utils/text_stats.h"
#include "utils/url_utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;

TEST(TextStats, CountsCjkCharactersAsWordsAndOtherRunsByBlanks)
{
    struct Case { const char* text; int words; };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"hello 世界", 3},
        {"abc中def", 3},
        {"한あ", 2},
        {"The quick brown fox", 4},
        {"我爱北京天安门", 7},
        {"Qt 6 和 C++20 很好用 , ok", 9},  // 和 很 好 用 are four; Qt 6 C++20 , ok are five
        {"中文，标点", 5},                  // the full-width comma glues to nothing: own word
        {"カタカナ and ひらがな", 9},
        {"𠀀𠀁 ext-B", 3},                  // supplementary ideographs count once each
        {"tab\tand\nnewline", 3},
        {"ideographic\xe3\x80\x80space and\xc2\xa0no-break", 4},  // Unicode blanks separate too
    };
    for (const Case& c : cases)
        EXPECT_EQ(countWords(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(TextStats, GroupsLargeNumbers)
{
    EXPECT_EQ(groupedNumber(0), QStringLiteral("0"));
    EXPECT_EQ(groupedNumber(-5), QStringLiteral("0"));
    EXPECT_EQ(groupedNumber(999), QStringLiteral("999"));
    EXPECT_EQ(groupedNumber(1000), QStringLiteral("1,000"));
    EXPECT_EQ(groupedNumber(1234567), QStringLiteral("1,234,567"));
}

TEST(UrlUtils, RepairsFullwidthPunctuation)
{
    const auto [fixed, changed] = sanitizeFullwidthUrl(QStringLiteral("https：／／dav．example．com／x？a＝1＆b＝2％20＃top"));
    EXPECT_EQ(fixed, QStringLiteral("https://dav.example.com/x?a=1&b=2%20#top"));
    EXPECT_TRUE(changed);
    const auto [same, untouched] = sanitizeFullwidthUrl(QStringLiteral("https://dav.example.com"));
    EXPECT_EQ(same, QStringLiteral("https://dav.example.com"));
    EXPECT_FALSE(untouched);
}

TEST(NoteSize, SumsRegularFilesDirectlyInTheAttachmentsFolder)
{
    QTemporaryDir root;
    const QString note = root.path() + QStringLiteral("/n1.md.enc");
    const QString dir = attachmentsDirPathForNote(note, QStringLiteral("n1"));
    EXPECT_EQ(dir, root.path() + QStringLiteral("/attachments/n1"));
    EXPECT_EQ(test::runTask(attachmentBytesForNote(note, QStringLiteral("n1"))), 0);
    QDir().mkpath(dir + QStringLiteral("/sub"));
    auto write = [](const QString& p, int n) { QFile f(p); f.open(QIODevice::WriteOnly); f.write(QByteArray(n, 'x')); };
    write(dir + QStringLiteral("/a.png"), 10);
    write(dir + QStringLiteral("/b.png"), 20);
    write(dir + QStringLiteral("/sub/c.png"), 40);
    write(root.path() + QStringLiteral("/big"), 1000);
    QFile::link(root.path() + QStringLiteral("/big"), dir + QStringLiteral("/link"));
    EXPECT_EQ(test::runTask(attachmentBytesForNote(note, QStringLiteral("n1"))), 30);
}

TEST(DisplacedNotices, RoutesToOpenEditorsAndCountsTheRest)
{
    const std::vector<std::pair<QString, QString>> notices = {
        {QStringLiteral("open"), QStringLiteral("saved as copy")},
        {QStringLiteral("closed"), QStringLiteral("saved as copy")},
        {QStringLiteral("empty"), QString()},
    };
    const auto split = splitDisplacedNotices(
        notices, [](const QString& target) { return target == QLatin1String("/v/open.md"); },
        [](const QString& key) -> std::optional<QString> { return QStringLiteral("/v/%1.md").arg(key); });
    ASSERT_EQ(split.routed.size(), 1);
    EXPECT_EQ(split.routed.value(QStringLiteral("/v/open.md")), QStringLiteral("saved as copy"));
    EXPECT_EQ(split.unrouted, 1);

    S::setLanguage(QStringLiteral("en"));
    QString shown;
    bool viewed = false;
    emitDisplacedAggregateToast(0, [] {}, [&](const QString& t, const QString&, std::function<void()>) { shown = t; });
    EXPECT_TRUE(shown.isEmpty());
    emitDisplacedAggregateToast(split.unrouted, [&] { viewed = true; },
                                [&](const QString& t, const QString& label, std::function<void()> action) {
                                    shown = t + QLatin1Char('|') + label;
                                    action();
                                });
    EXPECT_EQ(shown, QStringLiteral("1 notes now hold another device's version; yours were saved as copies|View copies"));
    EXPECT_TRUE(viewed);
    S::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(displacedAggregateToast(2)->actionLabel, QStringLiteral("查看副本"));
    S::setLanguage(QStringLiteral("en"));
}
