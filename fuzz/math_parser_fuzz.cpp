// The formula parser: any text as LaTeX math. An error points into the source.
#include "core/typeset/math_parser.h"
#include "fuzz_support.h"

using namespace zn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString latex = QString::fromUtf8(fuzz::bytesOf(data, size));
    const auto parsed = parseMath(latex);
    if (const auto* error = std::get_if<MathParseError>(&parsed)) {
        fuzz::check(error->offset >= 0 && error->offset <= latex.size(), "a parse error points outside the formula",
                    QStringLiteral("%1 in %2").arg(error->offset).arg(latex.size()));
        fuzz::check(!error->message.isEmpty(), "a parse error without a message");
    }
    return 0;
}
