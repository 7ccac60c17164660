#include "support/test_support.h"

#include <QDir>

namespace zn::test {

QString dataPath(const QString& relative)
{
    return QStringLiteral(ZN_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QString artifactPath(const QString& name)
{
    const QString dir = QStringLiteral(ZN_TEST_ARTIFACT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace zn::test
