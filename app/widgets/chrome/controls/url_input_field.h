#pragma once
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zn {

// A server-address field: the scheme (https or http) is a fixed prefix switched by a
// button, the text holds the rest. Pasting a full address takes its scheme; plain HTTP to
// anything but this machine shows a warning; leaving the field drops trailing slashes and
// checks the address. An invalid address is shown as such but still reported: saving is
// the owner's decision. The full address ("" when the text is empty) goes to onChanged.
class UrlInputField : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString labelText;
        QString initialValue;
        QString hintText;
        std::function<void(const QString& fullUrl)> onChanged;
    };

    explicit UrlInputField(Config config, QWidget* parent = nullptr);

    // (scheme, rest): "https" unless the address starts with http:// (any letter case).
    static std::pair<QString, QString> splitUrl(const QString& url);
    static bool isValidFullUrl(const QString& url);
    static QString stripTrailingSlashes(const QString& text);
    static bool isLocalhostHost(const QString& hostAndPath);

    QString fullUrl() const;
    QString scheme() const { return _scheme; }
    // Sets the address from outside; a different full address re-initialises the field.
    void setFullUrl(const QString& url);
    void setScheme(const QString& scheme); // what the scheme menu does
    QLineEdit* lineEdit() const { return _edit; }
    QToolButton* schemeButton() const { return _schemeButton; }
    // The line under the field: the error, else the insecure warning, else empty.
    QString supportingText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initFromFullUrl(const QString& url);
    void onTextChanged();
    void validate();
    void emitChange();
    void refresh();

    Config _config;
    QLineEdit* _edit = nullptr;
    QLabel* _prefix = nullptr;
    QToolButton* _schemeButton = nullptr;
    QLabel* _support = nullptr;
    QString _scheme = QStringLiteral("https");
    bool _warnInsecure = false;
    std::optional<QString> _error;
    bool _syncing = false;
};

} // namespace zn
