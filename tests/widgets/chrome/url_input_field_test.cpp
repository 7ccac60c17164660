#include "widgets/chrome/controls/url_input_field.h"

#include "widgets/chrome/chrome_test_util.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zn;

namespace {
void leave(QLineEdit* edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}
} // namespace

TEST(UrlInputFieldRules, SplitValidateStripAndLocalHosts)
{
    using P = std::pair<QString, QString>;
    EXPECT_EQ(UrlInputField::splitUrl(QStringLiteral("  HTTPS://Dav.Example.com/Path ")), (P{"https", "Dav.Example.com/Path"}));
    EXPECT_EQ(UrlInputField::splitUrl(QStringLiteral("Http://10.0.0.2:8080")), (P{"http", "10.0.0.2:8080"}));
    EXPECT_EQ(UrlInputField::splitUrl(QStringLiteral("example.com")), (P{"https", "example.com"}));

    EXPECT_TRUE(UrlInputField::isValidFullUrl(QString()));
    EXPECT_TRUE(UrlInputField::isValidFullUrl(QStringLiteral("https://example.com/dav")));
    EXPECT_FALSE(UrlInputField::isValidFullUrl(QStringLiteral("https://:8080")));
    EXPECT_FALSE(UrlInputField::isValidFullUrl(QStringLiteral("https://")));
    EXPECT_FALSE(UrlInputField::isValidFullUrl(QStringLiteral("file:///etc/passwd")));

    EXPECT_EQ(UrlInputField::stripTrailingSlashes(QStringLiteral("a.com/dav//")), QStringLiteral("a.com/dav"));

    const std::pair<const char*, bool> hosts[] = {
        {"", false},           {"localhost", true},      {"LOCALHOST:8080/x", true}, {"127.0.0.1/dav", true},
        {"::1", true},         {"::1:5000", true},       {"[::1]:8080", true},       {"[localhost]", true},
        {"[]", false},         {"192.168.1.5", false},   {"localhost.evil.com", false}, {"example.com/localhost", false},
    };
    for (const auto& [host, local] : hosts)
        EXPECT_EQ(UrlInputField::isLocalhostHost(QString::fromUtf8(host)), local) << host;
}

TEST(UrlInputFieldTyping, PasteSwitchWarnAndLeave)
{
    QStringList reported;
    UrlInputField field({QStringLiteral("WebDAV URL"), QStringLiteral("dav.example.com"), {},
                         [&](const QString& u) { reported << u; }});
    field.show();
    EXPECT_EQ(field.scheme(), QStringLiteral("https"));
    QLineEdit* edit = field.lineEdit();

    edit->setText(QStringLiteral("HTTPS://Dav.Example.com/Remote"));
    EXPECT_EQ(edit->text(), QStringLiteral("Dav.Example.com/Remote"));
    EXPECT_EQ(reported.last(), QStringLiteral("https://Dav.Example.com/Remote"));

    edit->setText(QStringLiteral("http://192.168.1.20/dav"));
    EXPECT_EQ(field.scheme(), QStringLiteral("http"));
    EXPECT_EQ(field.supportingText(), QStringLiteral("Unencrypted protocol; use only on local or trusted networks"));
    edit->setText(QStringLiteral("localhost:8080/dav"));
    EXPECT_TRUE(field.supportingText().isEmpty()); // editing to this machine hides it at once
    edit->setText(QStringLiteral("http://[::1]:8080"));
    EXPECT_TRUE(field.supportingText().isEmpty());

    field.setScheme(QStringLiteral("https"));
    edit->setText(QStringLiteral("nas.local"));
    field.setScheme(QStringLiteral("http"));
    EXPECT_FALSE(field.supportingText().isEmpty());

    field.setScheme(QStringLiteral("https"));
    edit->setText(QStringLiteral("a.com/dav///"));
    leave(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("a.com/dav"));
    EXPECT_EQ(reported.last(), QStringLiteral("https://a.com/dav"));

    edit->setText(QStringLiteral(":8080"));
    leave(edit);
    EXPECT_EQ(field.supportingText(), QStringLiteral("Invalid URL format"));
    EXPECT_EQ(reported.last(), QStringLiteral("https://:8080")); // still reported
    edit->setText(QStringLiteral("h:8080"));
    EXPECT_TRUE(field.supportingText().isEmpty());

    edit->clear();
    EXPECT_EQ(reported.last(), QString()); // empty, not "https://"

    const int before = int(reported.size());
    field.setFullUrl(field.fullUrl()); // the same address changes nothing
    EXPECT_EQ(reported.size(), before);
    field.setFullUrl(QStringLiteral("http://10.1.1.1"));
    EXPECT_EQ(field.scheme(), QStringLiteral("http"));
    EXPECT_TRUE(field.supportingText().isEmpty()); // an address that starts as HTTP is not warned about
}
