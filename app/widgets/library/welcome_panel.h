#pragma once
#include <QFrame>

#include <utility>
#include <vector>

namespace zn {

// The day's first look at the library, in place of the focus area: a greeting, how many
// notes were edited today and this week, up to five recent notes to continue with, and a
// button that folds it away. It holds no schedule: whoever shows it decides when.
class WelcomePanel : public QFrame {
    Q_OBJECT
public:
    explicit WelcomePanel(QWidget* parent = nullptr);
    // `recent` are (id, title) pairs, newest first; more than five are cut.
    void setState(int today, int thisWeek, const std::vector<std::pair<QString, QString>>& recent);
    void setChinese(bool chinese);
    // The greeting for the hour of the day (0..23).
    static QString greeting(int hour, bool chinese);

Q_SIGNALS:
    void noteActivated(const QString& id);
    void collapseRequested();

private:
    void rebuild();
    QString tr2(const char* en, const char* zh) const;

    int _today = 0;
    int _thisWeek = 0;
    std::vector<std::pair<QString, QString>> _recent;
    bool _chinese = false;
    QWidget* _content = nullptr;
};

} // namespace zn
