#include "services/library/library_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(LibraryFiles, PinOrderKeepsPositionsLeavesGapsAndRoundTrips)
{
    QTemporaryDir dir;
    EXPECT_TRUE(readPinOrder(dir.path()).isEmpty()); // no file yet
    PinOrder order;
    applyPinToOrder(order, "/v/notes/a.md.enc", true);
    applyPinToOrder(order, "/v/notes/b.md.enc", true);
    applyPinToOrder(order, "/v/notes/c.md.enc", true);
    applyPinToOrder(order, "/v/notes/b.md.enc", false); // a gap, never renumbered
    applyPinToOrder(order, "/v/notes/a.md.enc", true);  // already pinned: keeps 0
    applyPinToOrder(order, "/v/notes/d.md.enc", true);
    EXPECT_EQ(order.value("/v/notes/a.md.enc"), 0);
    EXPECT_EQ(order.value("/v/notes/c.md.enc"), 2);
    EXPECT_EQ(order.value("/v/notes/d.md.enc"), 3);
    EXPECT_FALSE(order.contains("/v/notes/b.md.enc"));
    ASSERT_TRUE(writePinOrder(dir.path(), order));
    EXPECT_EQ(read(dir.path() + "/pin_order.json"),
              "{\n  \"/v/notes/a.md.enc\": 0,\n  \"/v/notes/c.md.enc\": 2,\n  \"/v/notes/d.md.enc\": 3\n}");
    EXPECT_EQ(readPinOrder(dir.path()), order);
}

TEST(LibraryFiles, MalformedFilesReadAsEmpty)
{
    QTemporaryDir dir;
    const std::pair<QByteArray, int> pinCases[] = {
        {"not json", 0}, {"[1,2]", 0}, {"{\"a\": \"x\"}", 0}, {"{\"a\": 1e300}", 0}, {"{\"a\": 2.9, \"b\": -1}", 2},
    };
    for (const auto& [bytes, size] : pinCases) {
        writeBytes(dir.path() + "/pin_order.json", bytes);
        EXPECT_EQ(readPinOrder(dir.path()).size(), size) << bytes.constData();
    }
    writeBytes(dir.path() + "/pin_order.json", "{\"a\": 2.9}");
    EXPECT_EQ(readPinOrder(dir.path()).value("a"), 2); // truncated
    writeBytes(dir.path() + "/style_hints.json", "{\"n1\": \"#EFF3E8\", \"n2\": 5}");
    EXPECT_TRUE(readStyleHints(dir.path()).isEmpty());
}

TEST(LibraryFiles, StyleHintsRoundTripCompact)
{
    QTemporaryDir dir;
    StyleHints hints{{"n2", "#FFF8F0"}, {"n1", "#EFF3E8"}};
    ASSERT_TRUE(writeStyleHints(dir.path(), hints));
    EXPECT_EQ(read(dir.path() + "/style_hints.json"), R"({"n1":"#EFF3E8","n2":"#FFF8F0"})");
    EXPECT_EQ(readStyleHints(dir.path()), hints);
}

TEST(LibraryFiles, NavPrefsRoundTripAndTolerateStrangeValues)
{
    NavPrefs p;
    p.lastDimension = "time";
    p.lastActivity = "calendar";
    p.viewPrefs = {{"all", ListMode::cardGrid}, {"time", ListMode::agenda}};
    p.focusStackCollapsed = false;
    p.lastWelcomePanelDate = "2026-03-10";
    p.sidebarWidth = 512;
    p.toolboxTab = 3;
    EXPECT_EQ(NavPrefs::fromJson(p.toJson()), p);
    const ojson written = NavPrefs().toJson();
    EXPECT_FALSE(written.contains("focusStackCollapsed")); // only once the user toggled it
    EXPECT_FALSE(written.contains("lastWelcomePanelDate"));

    const ojson odd = ojson::parse(R"({"lastDimension": "space", "lastActivity": 7,
        "viewPrefs": {"all": "dateTree", "tags": "nope", "elsewhere": "titles", "time": 3},
        "sidebarWidth": 5000, "toolboxTab": -2, "quickFilterExpanded": "yes"})");
    const NavPrefs q = NavPrefs::fromJson(odd);
    EXPECT_EQ(q.lastDimension, "all");
    EXPECT_FALSE(q.lastActivity.has_value());
    EXPECT_EQ(q.viewPrefs, (std::map<QString, ListMode>{{"all", ListMode::dateTree}}));
    EXPECT_EQ(q.sidebarWidth, 800);
    EXPECT_EQ(q.toolboxTab, 0);
    EXPECT_TRUE(q.quickFilterExpanded);
    EXPECT_EQ(NavPrefs::fromJson(ojson::array()), NavPrefs());
}

} // namespace
} // namespace zn
