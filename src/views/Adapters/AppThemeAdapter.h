#pragma once

#include "src/data/UiTypes.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Adapters/ListenerList.h"

#include <QApplication>
#include <QPointer>

namespace quanvel {

// The process-wide switch between the Day and Night themes: it follows the
// theme of the application settings, rebuilds the application font and style
// sheet, then tells every registered listener. User-interface thread only.
class AppThemeAdapter : public AdapterBase
{
    Q_OBJECT

public:
    // The one broadcaster. The first call registers the interface fonts.
    static AppThemeAdapter& instance();

    // Stores the application, follows the theme setting and applies the stored
    // theme at once. A null application is logged and thrown as std::logic_error.
    void configure(QApplication* application);

    // The theme of the last broadcast; Day before the first.
    UiTypes::UiTheme currentTheme() const { return m_theme; }

    // Adding does not notify. Null and duplicates are ignored.
    void addListener(IAppThemeListener* listener);
    void removeListener(IAppThemeListener* listener);

    // Sets the application font and the style sheet of the current theme.
    void buildApplicationStyleSheet();

public slots:
    // Reads the theme from the settings, rebuilds font and sheet, then calls
    // every listener in registration order, also when nothing changed.
    void handleThemeChanged();

private:
    AppThemeAdapter();
    ~AppThemeAdapter() override;

    // Guarded: the application object may go before this process-wide object.
    QPointer<QApplication> m_application;
    UiTypes::UiTheme m_theme = UiTypes::Day;
    ListenerList<IAppThemeListener> m_listeners;
};

} // namespace quanvel
