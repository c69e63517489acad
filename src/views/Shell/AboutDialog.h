#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QDialog>
#include <QString>

class QLabel;

namespace quanvel {

class MyPropertyButton;

// The fixed-size About box: application name and version, engine version,
// logo, and a link that opens the licence-terms document from the
// application-data folder. It comes back where the user left it.
class AboutDialog : public QDialog, public IAppThemeListener
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    QSize sizeHint() const override;
    void setVisible(bool visible) override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    // The version of the engine the application holds now, "a.b.c.d"; empty
    // without an engine.
    static QString engineVersionString();
    // The application's version; this build's own when nothing set one.
    static QString applicationVersionString();

    const QString& licensePath() const { return m_licensePath; }

public slots:
    // Opens the licence document with the desktop's application for it, or
    // tells the user it is missing.
    void openLicenseTerms(const QString& link);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_logo = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_license = nullptr;
    MyPropertyButton* m_ok = nullptr;
    QString m_licensePath;
};

} // namespace quanvel
