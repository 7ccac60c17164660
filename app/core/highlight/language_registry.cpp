#include "core/highlight/language_registry.h"

#include "core/highlight/language_parts.h"

#include <QHash>

#include <memory>
#include <vector>

namespace zn {

namespace {

using Factory = std::unique_ptr<HighlightLanguage> (*)();

struct LanguageEntry {
    Factory make;
    const char* aliases; // space-separated, lower case; the first is the canonical name
};

// Every alias is matched in lower case.
const LanguageEntry kLanguages[] = {
    {highlight_parts::makeC, "c"},
    {highlight_parts::makeCpp, "cpp c++ cc cxx h hpp hh hxx h++ ino cuda cu"},
    {highlight_parts::makeJava, "java jsp"},
    {highlight_parts::makeGo, "go golang"},
    {highlight_parts::makeRust, "rust rs"},
    {highlight_parts::makePython, "python py python3 py3 gyp ipython pyw"},
    {highlight_parts::makeShell, "bash sh zsh shell ksh ash dash"},
    {highlight_parts::makeConsole, "console shell-session shellsession terminal"},
    {highlight_parts::makeJavaScript, "javascript js jsx mjs cjs node"},
    {highlight_parts::makeTypeScript, "typescript ts tsx mts cts"},
    {highlight_parts::makeCss, "css"},
    {highlight_parts::makeXml, "xml html htm xhtml svg rss atom xsl xsd plist vue"},
    {highlight_parts::makeJson, "json jsonc json5"},
    {highlight_parts::makeYaml, "yaml yml"},
    {highlight_parts::makeSql, "sql sqlite mysql postgres postgresql psql plsql"},
    {highlight_parts::makeMarkdown, "markdown md mkd mkdown"},
    {highlight_parts::makeDiff, "diff patch"},
};

struct Registry {
    std::vector<std::unique_ptr<HighlightLanguage>> languages;
    QHash<QString, const HighlightLanguage*> byAlias;

    Registry()
    {
        for (const LanguageEntry& e : kLanguages) {
            languages.push_back(e.make());
            const HighlightLanguage* lang = languages.back().get();
            const QString aliases = QString::fromLatin1(e.aliases);
            for (QStringView alias : QStringView(aliases).tokenize(u' ', Qt::SkipEmptyParts))
                byAlias.insert(alias.toString(), lang);
        }
    }
};

const Registry& registry()
{
    static const Registry r;
    return r;
}

} // namespace

const HighlightLanguage* findHighlightLanguage(QStringView nameOrAlias)
{
    QStringView name = nameOrAlias.trimmed();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i].isSpace() || name[i] == u'{' || name[i] == u',') {
            name = name.first(i);
            break;
        }
    }
    if (name.isEmpty())
        return nullptr;
    return registry().byAlias.value(name.toString().toLower(), nullptr);
}

QStringList highlightLanguageNames()
{
    QStringList names;
    for (const auto& lang : registry().languages)
        names << lang->name();
    names.sort();
    return names;
}

} // namespace zn
