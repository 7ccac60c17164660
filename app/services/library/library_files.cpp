#include "services/library/library_files.h"

#include "services/library/library_filters.h"
#include "utils/atomic_file.h"
#include "utils/json_number.h"
#include "utils/log_categories.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

const char* const kPinOrderFile = "/pin_order.json";
const char* const kStyleHintsFile = "/style_hints.json";

std::optional<ojson> readObject(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "[Library] cannot read" << QFileInfo(path).fileName();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    ojson j = ojson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!j.is_object()) {
        qCWarning(lcLibrary) << "[Library] ignoring malformed" << QFileInfo(path).fileName();
        return std::nullopt;
    }
    return j;
}

bool writeText(const QString& path, const std::string& text)
{
    const QString error = writeFileAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())));
    if (!error.isEmpty())
        qCWarning(lcLibrary) << "[Library] cannot write" << QFileInfo(path).fileName() << error;
    return error.isEmpty();
}

std::optional<QString> text(const ojson& j, const char* key)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> navFlag(const ojson& j, const char* key)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

const char* const kActivities[] = {"library", "calendar", "tags", "graph", "more"};
const char* const kDimensions[] = {"all", "time", "tags"};

template <size_t N>
bool isOneOf(const QString& name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == QLatin1String(n); });
}

} // namespace

PinOrder readPinOrder(const QString& vaultDir)
{
    PinOrder order;
    const auto j = readObject(vaultDir + QLatin1String(kPinOrderFile));
    if (!j)
        return order;
    for (const auto& [path, value] : j->items()) {
        const auto index = jsonWholeNumber(value);
        if (!index || *index < INT_MIN || *index > INT_MAX) {
            qCWarning(lcLibrary) << "[Library] ignoring pin order with a value that is not a number";
            return {};
        }
        order.insert(QString::fromStdString(path), int(*index));
    }
    return order;
}

bool writePinOrder(const QString& vaultDir, const PinOrder& order)
{
    // Sorted by position, so the file reads in pin order.
    std::vector<std::pair<int, QString>> rows;
    for (auto it = order.cbegin(); it != order.cend(); ++it)
        rows.emplace_back(it.value(), it.key());
    std::sort(rows.begin(), rows.end());
    ojson j = ojson::object();
    for (const auto& [index, path] : rows)
        j[path.toStdString()] = index;
    return writeText(vaultDir + QLatin1String(kPinOrderFile), j.dump(2));
}

int nextPinOrderIndex(const PinOrder& order)
{
    int next = 0;
    for (int v : order)
        next = std::max(next, v + 1);
    return next;
}

void applyPinToOrder(PinOrder& order, const QString& filePath, bool pinned)
{
    if (!pinned)
        order.remove(filePath);
    else if (!order.contains(filePath))
        order.insert(filePath, nextPinOrderIndex(order));
}

StyleHints readStyleHints(const QString& vaultDir)
{
    StyleHints hints;
    const auto j = readObject(vaultDir + QLatin1String(kStyleHintsFile));
    if (!j)
        return hints;
    for (const auto& [id, value] : j->items()) {
        if (!value.is_string()) {
            qCWarning(lcLibrary) << "[Library] ignoring style hints with a value that is not text";
            return {};
        }
        hints.insert(QString::fromStdString(id), QString::fromStdString(value.get<std::string>()));
    }
    return hints;
}

bool writeStyleHints(const QString& vaultDir, const StyleHints& hints)
{
    QStringList ids = hints.keys();
    ids.sort();
    ojson j = ojson::object();
    for (const QString& id : ids)
        j[id.toStdString()] = hints.value(id).toStdString();
    return writeText(vaultDir + QLatin1String(kStyleHintsFile), j.dump());
}

ojson NavPrefs::toJson() const
{
    ojson j = ojson::object();
    j["lastDimension"] = lastDimension.toStdString();
    j["lastActivity"] = lastActivity.value_or(QStringLiteral("library")).toStdString();
    ojson views = ojson::object();
    for (const auto& [dimension, mode] : viewPrefs)
        views[dimension.toStdString()] = listModeName(mode).toStdString();
    j["viewPrefs"] = views;
    if (focusStackCollapsed)
        j["focusStackCollapsed"] = *focusStackCollapsed;
    j["quickFilterExpanded"] = quickFilterExpanded;
    if (lastWelcomePanelDate)
        j["lastWelcomePanelDate"] = lastWelcomePanelDate->toStdString();
    j["searchBarHidden"] = searchBarHidden;
    j["sidebarCollapsed"] = sidebarCollapsed;
    j["sidebarWidth"] = sidebarWidth;
    j["toolboxOpen"] = toolboxOpen;
    j["toolboxTab"] = toolboxTab;
    if (toolboxSwipeHintShown)
        j["toolboxSwipeHintShown"] = true;
    return j;
}

NavPrefs NavPrefs::fromJson(const ojson& j)
{
    NavPrefs p;
    if (!j.is_object())
        return p;
    if (auto d = text(j, "lastDimension"); d && isOneOf(*d, kDimensions))
        p.lastDimension = *d;
    if (auto a = text(j, "lastActivity"); a && isOneOf(*a, kActivities))
        p.lastActivity = *a;
    if (auto it = j.find("viewPrefs"); it != j.end() && it->is_object())
        for (const auto& [dimension, mode] : it->items()) {
            const QString d = QString::fromStdString(dimension);
            if (!mode.is_string() || !isOneOf(d, kDimensions))
                continue;
            if (auto m = listModeFromName(QString::fromStdString(mode.get<std::string>())))
                p.viewPrefs[d] = *m;
        }
    p.focusStackCollapsed = navFlag(j, "focusStackCollapsed");
    p.quickFilterExpanded = navFlag(j, "quickFilterExpanded").value_or(true);
    p.lastWelcomePanelDate = text(j, "lastWelcomePanelDate");
    p.searchBarHidden = navFlag(j, "searchBarHidden").value_or(false);
    p.sidebarCollapsed = navFlag(j, "sidebarCollapsed").value_or(false);
    if (auto it = j.find("sidebarWidth"); it != j.end() && it->is_number()) {
        const double w = it->get<double>();
        if (std::isfinite(w))
            p.sidebarWidth = std::clamp(w, 240.0, 800.0);
    }
    p.toolboxOpen = navFlag(j, "toolboxOpen").value_or(false);
    if (auto tab = jsonWholeNumber(j, "toolboxTab"))
        p.toolboxTab = int(std::clamp<qint64>(*tab, 0, 4));
    p.toolboxSwipeHintShown = navFlag(j, "toolboxSwipeHintShown").value_or(false);
    return p;
}

} // namespace zn
