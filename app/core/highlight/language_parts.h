#pragma once
#include "core/highlight/highlight_rules.h"

#include <memory>

namespace zn::highlight_parts {

// Building blocks shared by the language definitions, and one factory per language. Only
// the language files and the registry include this header.

using R = HighlightRule;
using S = HighlightScope;

// TODO:, FIXME: and the like inside comments.
HighlightRule docTags();
// A comment running to the end of its line.
int lineComment(HighlightLanguage& lang);
// A comment from `open` to `close`, across lines; `nested` lets inner openings nest.
int blockComment(HighlightLanguage& lang, const QString& open, const QString& close, bool nested = false);
// A string closed by `quote`, with backslash escapes; `oneLine` strings end with their line.
int quotedString(HighlightLanguage& lang, const QString& quote, bool oneLine);

std::unique_ptr<HighlightLanguage> makeC();
std::unique_ptr<HighlightLanguage> makeCpp();
std::unique_ptr<HighlightLanguage> makeJava();
std::unique_ptr<HighlightLanguage> makeGo();
std::unique_ptr<HighlightLanguage> makeRust();
std::unique_ptr<HighlightLanguage> makePython();
std::unique_ptr<HighlightLanguage> makeShell();
std::unique_ptr<HighlightLanguage> makeConsole();
std::unique_ptr<HighlightLanguage> makeJavaScript();
std::unique_ptr<HighlightLanguage> makeTypeScript();
std::unique_ptr<HighlightLanguage> makeCss();
std::unique_ptr<HighlightLanguage> makeXml();
std::unique_ptr<HighlightLanguage> makeJson();
std::unique_ptr<HighlightLanguage> makeYaml();
std::unique_ptr<HighlightLanguage> makeSql();
std::unique_ptr<HighlightLanguage> makeMarkdown();
std::unique_ptr<HighlightLanguage> makeDiff();

} // namespace zn::highlight_parts
