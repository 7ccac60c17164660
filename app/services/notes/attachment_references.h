#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace zn {

struct OrphanSweepOutcome;

// The attachment ids a note's primary JSON names: reference keys at any depth, attachment
// links inside any text ("att://", "attachment://", "kx://asset/"), the cover image, the
// page ink and the resources section. It may name strings that are no ids (both readings
// of an id that runs into ")" or "'" are kept); callers only ever dispose of what it does
// not name. VaultError (type or argument) for a malformed note: its references are unknown.
// Insertion-ordered, without repeats.
QStringList collectReferencedAttachmentIds(const nlohmann::ordered_json& primaryJson);

// The seeds plus every attachment reachable from them through alias files. Only files of
// at most 8192 bytes are asked for an alias target.
using AliasTargetFn = std::function<QCoro::Task<std::optional<QString>>(QString id)>;
QCoro::Task<QStringList> expandAliasClosure(QHash<QString, qint64> sizes, AliasTargetFn aliasTarget, QStringList seeds);

// Hands every ".enc" file of one note's attachment folder that the referenced ids (widened
// through aliases) do not name to `dispose`, in listing order. Sub-folders and other files
// are never touched. A failure of either callback ends the sweep with it.
using DisposeFn = std::function<QCoro::Task<void>(QString filePath, QString id)>;
QCoro::Task<OrphanSweepOutcome> sweepNoteAttachmentDir(QString folder, DisposeFn dispose, AliasTargetFn aliasTarget,
                                                       QStringList referenced);

} // namespace zn
