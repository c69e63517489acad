/*
 * Keeps the application's look in step with the theme in the settings: instance builds the one
 * adapter after registering the interface fonts, configure stores the application and subscribes
 * to theme changes, and each change reads the theme, rebuilds the font and style sheet, then
 * notifies the listeners. Until configure runs, a theme change only reaches the listeners.
 */
#include "src/views/Adapters/AppThemeAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Shell/ApplicationStyleSheet.h"
#include "src/views/Shell/InterfaceFonts.h"

#include <QApplication>
#include <QFont>

#include <stdexcept>

namespace quanvel {

AppThemeAdapter& AppThemeAdapter::instance()
{
    // The lambda runs once, on the first call, so the fonts are registered before the adapter
    // exists and before any style sheet names them.
    static AppThemeAdapter* adapter = [] {
        registerInterfaceFonts();
        // Lives until process exit; nobody is notified then.
        static AppThemeAdapter theOne;
        return &theOne;
    }();
    return *adapter;
}

AppThemeAdapter::AppThemeAdapter() = default;

AppThemeAdapter::~AppThemeAdapter() = default;

void AppThemeAdapter::configure(QApplication* application)
{
    if (application == nullptr) {
        const std::logic_error error("AppThemeAdapter received a null reference");
        TidewellLogger::instance().logException(error, "src/views/Adapters/AppThemeAdapter", "configure", 53);
        throw error;
    }
    m_application = application;
    // Unique: configuring twice must not make every change broadcast twice.
    connect(AppSettings::instance().GetUiSettings(), &UiSettings::themeChanged, this,
            &AppThemeAdapter::handleThemeChanged, Qt::UniqueConnection);
    // Applies the stored theme now rather than waiting for its first change.
    handleThemeChanged();
}

void AppThemeAdapter::addListener(IAppThemeListener* listener)
{
    m_listeners.add(listener);
}

void AppThemeAdapter::removeListener(IAppThemeListener* listener)
{
    m_listeners.remove(listener);
}

void AppThemeAdapter::buildApplicationStyleSheet()
{
    // Null before configure or once the application object is gone.
    if (m_application.isNull())
        return;
    // The family is written with its quotes, as the style sheets name it.
    QApplication::setFont(QFont(QStringLiteral("\"Montserrat\""), -1, -1, false));
    m_application->setStyleSheet(applicationStyleSheet(m_theme));
}

void AppThemeAdapter::handleThemeChanged()
{
    m_theme = AppSettings::instance().GetUiSettings()->getTheme();
    buildApplicationStyleSheet();
    // Listeners are told even when no style sheet could be set.
    m_listeners.forEach([this](IAppThemeListener* listener) { listener->onThemeChanged(m_theme); });
}

} // namespace quanvel
