#include "core/commands/command_registry.h"

#include <stdexcept>

namespace zn {

QString toString(CommandCategory category)
{
    static const char* names[] = {"file", "edit", "format", "insert", "navigate", "view", "tag", "vault", "help"};
    return QStringLiteral("CommandCategory.") + QLatin1String(names[int(category)]);
}

QString toString(CommandScope scope)
{
    return scope == CommandScope::editor ? QStringLiteral("CommandScope.editor") : QStringLiteral("CommandScope.global");
}

namespace {

struct NamedKey {
    const char* name;
    Qt::Key key;
};

const NamedKey kNamedKeys[] = {
    {"Backquote", Qt::Key_QuoteLeft}, {"ArrowUp", Qt::Key_Up},       {"ArrowDown", Qt::Key_Down},
    {"ArrowLeft", Qt::Key_Left},      {"ArrowRight", Qt::Key_Right}, {"Tab", Qt::Key_Tab},
    {"Space", Qt::Key_Space},         {"Enter", Qt::Key_Return},     {"Escape", Qt::Key_Escape},
    {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},             {"PageUp", Qt::Key_PageUp},    {"PageDown", Qt::Key_PageDown},
    {";", Qt::Key_Semicolon},         {",", Qt::Key_Comma},          {"=", Qt::Key_Equal},
    {"-", Qt::Key_Minus},             {"/", Qt::Key_Slash},          {".", Qt::Key_Period},
    {"'", Qt::Key_Apostrophe},        {"[", Qt::Key_BracketLeft},    {"]", Qt::Key_BracketRight},
    {"\\", Qt::Key_Backslash},
};

Qt::Key parseKey(const QString& name)
{
    for (const auto& k : kNamedKeys)
        if (name == QLatin1String(k.name))
            return k.key;
    if (name.size() == 1) {
        const QChar c = name.at(0).toUpper();
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return Qt::Key(c.unicode());
    }
    if (name.size() >= 2 && name.at(0) == u'F') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            return Qt::Key(Qt::Key_F1 + n - 1);
    }
    throw std::invalid_argument("unknown key name: " + name.toStdString());
}

} // namespace

KeyActivator KeyActivator::parse(const QString& text)
{
    KeyActivator a;
    const QStringList parts = text.split(u'+');
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString& m = parts.at(i);
        if (m == u"Ctrl")
            a.control = true;
        else if (m == u"Shift")
            a.shift = true;
        else if (m == u"Alt")
            a.alt = true;
        else if (m == u"Meta")
            a.meta = true;
        else
            throw std::invalid_argument("unknown modifier: " + m.toStdString());
    }
    a.key = parseKey(parts.last());
    return a;
}

QKeySequence KeyActivator::toKeySequence() const
{
    int mods = 0;
    if (control)
        mods |= Qt::ControlModifier;
    if (shift)
        mods |= Qt::ShiftModifier;
    if (alt)
        mods |= Qt::AltModifier;
    if (meta)
        mods |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), key));
}

QString CommandDef::keyLabel(Qt::Key key, bool mac)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mac ? QStringLiteral("↩") : QStringLiteral("Enter");
    case Qt::Key_Escape:
        return mac ? QStringLiteral("⎋") : QStringLiteral("Esc");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return mac ? QStringLiteral("⇥") : QStringLiteral("Tab");
    case Qt::Key_Backspace:
        return mac ? QStringLiteral("⌫") : QStringLiteral("Backspace");
    case Qt::Key_Delete:
        return mac ? QStringLiteral("⌦") : QStringLiteral("Delete");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Home:
        return QStringLiteral("Home");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_PageUp:
        return QStringLiteral("PgUp");
    case Qt::Key_PageDown:
        return QStringLiteral("PgDn");
    case Qt::Key_Equal:
        return QStringLiteral("=");
    case Qt::Key_Minus:
        return QStringLiteral("-");
    case Qt::Key_BracketLeft:
        return QStringLiteral("[");
    case Qt::Key_BracketRight:
        return QStringLiteral("]");
    case Qt::Key_Backslash:
        return QStringLiteral("\\");
    case Qt::Key_Semicolon:
        return QStringLiteral(";");
    case Qt::Key_Apostrophe:
        return QStringLiteral("'");
    case Qt::Key_Comma:
        return QStringLiteral(",");
    case Qt::Key_Period:
        return QStringLiteral(".");
    case Qt::Key_Slash:
        return QStringLiteral("/");
    case Qt::Key_QuoteLeft:
        return QStringLiteral("`");
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(int(key) - int(Qt::Key_F1) + 1);
    QString label = QKeySequence(key).toString(QKeySequence::PortableText);
    return label.size() == 1 ? label.toUpper() : label;
}

std::optional<QString> CommandDef::formatShortcut(bool mac) const
{
    const auto& chosen = (mac && macShortcut) ? macShortcut : shortcut;
    if (!chosen)
        return std::nullopt;
    QStringList parts;
    if (chosen->control)
        parts << (mac ? QStringLiteral("⌃") : QStringLiteral("Ctrl"));
    if (chosen->alt)
        parts << (mac ? QStringLiteral("⌥") : QStringLiteral("Alt"));
    if (chosen->shift)
        parts << (mac ? QStringLiteral("⇧") : QStringLiteral("Shift"));
    if (chosen->meta)
        parts << (mac ? QStringLiteral("⌘") : QStringLiteral("Super"));
    parts << keyLabel(chosen->key, mac);
    return parts.join(mac ? QString() : QStringLiteral("+"));
}

CommandRegistry& CommandRegistry::instance()
{
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::registerAll(const std::vector<CommandDef>& definitions)
{
    for (const auto& def : definitions) {
        if (const auto it = _index.constFind(def.id); it != _index.constEnd()) {
            _commands[size_t(*it)] = def;
            continue;
        }
        _index.insert(def.id, int(_commands.size()));
        _commands.push_back(def);
    }
}

void CommandRegistry::clear()
{
    _commands.clear();
    _index.clear();
    _handlers.clear();
    _recentIds.clear();
}

std::vector<CommandDef> CommandRegistry::byCategory(CommandCategory category) const
{
    std::vector<CommandDef> out;
    for (const auto& def : _commands)
        if (def.category == category)
            out.push_back(def);
    return out;
}

std::vector<CommandDef> CommandRegistry::recentCommands() const
{
    std::vector<CommandDef> out;
    for (const auto& id : _recentIds)
        if (const auto* def = definition(id))
            out.push_back(*def);
    return out;
}

const CommandDef* CommandRegistry::definition(const QString& id) const
{
    const auto it = _index.constFind(id);
    return it == _index.constEnd() ? nullptr : &_commands[size_t(*it)];
}

void CommandRegistry::bindHandler(const QString& id, CommandHandler handler) { _handlers.insert(id, std::move(handler)); }

bool CommandRegistry::execute(const QString& id)
{
    const auto it = _handlers.constFind(id);
    if (it == _handlers.constEnd())
        return false;
    const CommandHandler handler = *it; // the handler may rebind its own id
    handler();
    _recentIds.removeAll(id);
    _recentIds.prepend(id);
    while (_recentIds.size() > maxRecentCommands)
        _recentIds.removeLast();
    return true;
}

std::map<KeyActivator, CommandHandler> CommandRegistry::buildShortcutBindings() const
{
    std::map<KeyActivator, CommandHandler> out;
    for (const auto& def : _commands) {
        if (!def.shortcut)
            continue;
        const auto it = _handlers.constFind(def.id);
        if (it == _handlers.constEnd())
            continue;
        out[*def.shortcut] = *it;
    }
    return out;
}

std::optional<QString> CommandRegistry::getShortcutText(const QString& id) const
{
    const auto* def = definition(id);
    return def ? def->formattedShortcut() : std::nullopt;
}

} // namespace zn
