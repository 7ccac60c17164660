#pragma once
#include "core/commands/command_registry.h"

namespace zn::command_rows {

// One row of a command table as the tables write it: shortcuts as text ("" for none);
// the description key follows the label key ("_desc"), the heading commands share one
// and the note-style commands have none.
inline CommandDef row(CommandScope scope, const char* id, CommandCategory category, const char* windows,
                      const char* mac, const char* labelKey, bool requiresSelection, QStringList keywords,
                      const char* icon)
{
    CommandDef d;
    d.id = QString::fromLatin1(id);
    d.labelKey = QString::fromLatin1(labelKey);
    if (d.labelKey.startsWith(u"cmd_heading"))
        d.descriptionKey = QStringLiteral("cmd_heading_desc");
    else if (!d.labelKey.startsWith(u"menu_"))
        d.descriptionKey = d.labelKey + QStringLiteral("_desc");
    d.category = category;
    d.icon = QString::fromLatin1(icon);
    if (*windows)
        d.shortcut = KeyActivator::parse(QString::fromUtf8(windows));
    if (*mac)
        d.macShortcut = KeyActivator::parse(QString::fromUtf8(mac));
    d.scope = scope;
    d.keywords = std::move(keywords);
    d.requiresSelection = requiresSelection;
    return d;
}

} // namespace zn::command_rows
