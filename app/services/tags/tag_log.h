#pragma once
#include <QLoggingCategory>

// zn.tags: the tag service, tag files and inference.
Q_DECLARE_LOGGING_CATEGORY(lcTags)
