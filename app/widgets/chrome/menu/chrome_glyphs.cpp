#include "widgets/chrome/menu/chrome_glyphs.h"

#include <QHash>

namespace zn {

QString chromeGlyph(const QString& iconName)
{
    static const QHash<QString, QString> glyphs = {
        {QStringLiteral("open_in_new"), QStringLiteral("↗")},
        {QStringLiteral("checklist"), QStringLiteral("☑")},
        {QStringLiteral("push_pin"), QStringLiteral("⚲")},
        {QStringLiteral("push_pin_filled"), QStringLiteral("⚲")},
        {QStringLiteral("notifications_active"), QStringLiteral("⚑")},
        {QStringLiteral("notifications_off"), QStringLiteral("⚐")},
        {QStringLiteral("visibility_off"), QStringLiteral("◌")},
        {QStringLiteral("visibility"), QStringLiteral("◉")},
        {QStringLiteral("drive_file_rename_outline"), QStringLiteral("✎")},
        {QStringLiteral("label"), QStringLiteral("⌂")},
        {QStringLiteral("lock"), QStringLiteral("⚷")},
        {QStringLiteral("lock_open"), QStringLiteral("⚷")},
        {QStringLiteral("alarm"), QStringLiteral("◔")},
        {QStringLiteral("alarm_on"), QStringLiteral("◷")},
        {QStringLiteral("link"), QStringLiteral("∞")},
        {QStringLiteral("send_to_mobile"), QStringLiteral("➚")},
        {QStringLiteral("delete"), QStringLiteral("⌦")},
        {QStringLiteral("keyboard_control"), QStringLiteral("⋯")},
        {QStringLiteral("file_download"), QStringLiteral("⤓")},
        {QStringLiteral("file_upload"), QStringLiteral("⤒")},
        {QStringLiteral("mark_chat_read"), QStringLiteral("✉")},
        {QStringLiteral("drive_file_move"), QStringLiteral("➜")},
        {QStringLiteral("file_copy"), QStringLiteral("⊞")},
        {QStringLiteral("content_copy"), QStringLiteral("⊞")},
        {QStringLiteral("calendar_today"), QStringLiteral("▦")},
        {QStringLiteral("folder_open"), QStringLiteral("▤")},
        {QStringLiteral("history"), QStringLiteral("↺")},
        {QStringLiteral("info"), QStringLiteral("ⓘ")},
        {QStringLiteral("clear"), QStringLiteral("✕")},
        {QStringLiteral("check"), QStringLiteral("✓")},
        {QStringLiteral("list"), QStringLiteral("☰")},
        {QStringLiteral("unfold_less"), QStringLiteral("⇊")},
        {QStringLiteral("unfold_more"), QStringLiteral("⇅")},
        {QStringLiteral("arrow_right"), QStringLiteral("▸")},
        {QStringLiteral("arrow_down"), QStringLiteral("▾")},
        {QStringLiteral("arrow_forward"), QStringLiteral("›")},
        {QStringLiteral("link_off"), QStringLiteral("⊘")},
        {QStringLiteral("short_text"), QStringLiteral("≡")},
        {QStringLiteral("add"), QStringLiteral("+")},
        {QStringLiteral("warning"), QStringLiteral("⚠")},
        {QStringLiteral("tag"), QStringLiteral("#")},
        {QStringLiteral("edit_note"), QStringLiteral("✎")},
        {QStringLiteral("touch_app"), QStringLiteral("☝")},
        {QStringLiteral("lightbulb"), QStringLiteral("✦")},
        {QStringLiteral("arrow_back"), QStringLiteral("←")},
        {QStringLiteral("login"), QStringLiteral("↪")},
        {QStringLiteral("gps_fixed"), QStringLiteral("◎")},
    };
    return glyphs.value(iconName);
}

} // namespace zn
