#include "services/vault/recovery_key_codec.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zn;

TEST(RecoveryKey, EncodesInGroupsAndDecodesBack)
{
    for (int round = 0; round < 20; ++round) {
        const QByteArray payload = RecoveryKey::generate();
        ASSERT_EQ(payload.size(), 32);
        const QString text = RecoveryKey::encode(payload);
        const QStringList groups = text.split(QLatin1Char('-'));
        for (qsizetype i = 0; i + 1 < groups.size(); ++i)
            EXPECT_EQ(groups[i].size(), 5);
        EXPECT_LE(groups.last().size(), 5);
        EXPECT_EQ(RecoveryKey::decode(text), payload);
        QString compact = text;
        compact.remove(QLatin1Char('-'));
        EXPECT_EQ(RecoveryKey::decode(compact), payload);
        EXPECT_EQ(RecoveryKey::decode(QStringLiteral(" ") + compact.left(7) + QStringLiteral("\n") + compact.mid(7) + QStringLiteral("-")),
                  payload);
    }
}

TEST(RecoveryKey, KnownEncodingAndLeadingZeroBytes)
{
    // 21 zero bytes with the double-SHA-256 checksum: Bitcoin's well-known all-zero
    // Base58Check text, each leading zero byte written as "1".
    const QByteArray payload(21, '\0');
    EXPECT_EQ(RecoveryKey::encode(payload), QStringLiteral("11111-11111-11111-11111-14oLv-T2"));
    // A well-formed text of any other length than a vault key's 32 bytes is no key.
    EXPECT_FALSE(RecoveryKey::decode(QStringLiteral("1111111111111111111114oLvT2")).has_value());
    EXPECT_FALSE(RecoveryKey::decode(RecoveryKey::encode(QByteArray(31, '\x07'))).has_value());
    EXPECT_FALSE(RecoveryKey::decode(RecoveryKey::encode(QByteArray(33, '\x07'))).has_value());

    QByteArray leadingZero(32, '\x42');
    leadingZero[0] = '\0';
    const QString text = RecoveryKey::encode(leadingZero);
    EXPECT_TRUE(text.startsWith(QLatin1Char('1')));
    EXPECT_EQ(RecoveryKey::decode(text), leadingZero);
}

TEST(RecoveryKey, RejectsWhatIsNotAKey)
{
    const QString good = RecoveryKey::encode(QByteArray(32, '\x5a'));
    QString wrongChecksum = good;
    const qsizetype last = wrongChecksum.size() - 1;
    wrongChecksum[last] = wrongChecksum[last] == QLatin1Char('2') ? QLatin1Char('3') : QLatin1Char('2');
    QString otherCase = good;
    for (QChar& c : otherCase)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    for (const QString& bad : QStringList{wrongChecksum, otherCase, QString(), QStringLiteral("-"), QStringLiteral("   "),
                               good + QStringLiteral("0"), good.left(10) + QStringLiteral("O") + good.mid(11),
                               QStringLiteral("I") + good, QStringLiteral("l") + good, QStringLiteral("2222")}) {
        EXPECT_FALSE(RecoveryKey::decode(bad).has_value()) << bad.toStdString();
        EXPECT_FALSE(RecoveryKey::isValid(bad));
    }
    EXPECT_TRUE(RecoveryKey::isValid(good));
}
