/*
 * Builds the Settings window: two frames side by side, each holding one settings panel's widget,
 * above a row with a centred Close button. The constructor makes both panels and lets setupUi
 * build the frames and button row. It then puts each panel's widget into its frame and makes the
 * window non-modal and of fixed size, overriding the modal setup that setupUi leaves behind.
 * Showing and hiding go through setVisible, which schedules the window placement and puts the
 * focus in the venue field. A theme change restyles the button and frames and is passed on to both
 * panels.
 */
#include "src/views/Dashboard/SettingsPage.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/Utility/ApiChecker.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Shell/WindowPlacement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <stdexcept>

namespace quanvel {

namespace {

// These serve as both the fixed size and the size hint. The application frame takes at least 260
// of the 950 pixels of width, and the project frame expands over the rest.
constexpr int kWidth = 950;
constexpr int kHeight = 650;

// With NoFrame no border is drawn, so the sunken shadow has no visible effect unless the shape is
// changed.
QFrame* panelFrame(QWidget* parent, const char* name, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setSizePolicy(horizontal, vertical);
    return frame;
}

} // namespace

SettingsPage::SettingsPage(QWidget* parent) : QDialog(parent)
{
    try {
        m_appSettings = std::make_unique<ApplicationSettingsControl>();
        m_projectPreferences = std::make_unique<ProjectPreferencesControl>();
        // Checked only after both are made, so a failed allocation of either is logged by the
        // handler below and rethrown as a std::runtime_error carrying the same message.
        CheckAlloc(m_appSettings);
        CheckAlloc(m_projectPreferences);
        // setupUi must run first because it creates the two frames the layouts below are attached
        // to.
        setupUi();

        auto* projectLayout = new QHBoxLayout(m_projectFrame);
        auto* appLayout = new QHBoxLayout(m_appFrame);
        // A layout built with a widget as parent is installed on that widget, so these checks read
        // back the layouts just created.
        CheckAlloc(m_projectFrame->layout());
        CheckAlloc(m_appFrame->layout());
        projectLayout->addWidget(m_projectPreferences->widget());
        appLayout->addWidget(m_appSettings->widget());

        // Adds a close button to the title bar and removes the context-help button.
        setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint);
        setWindowTitle(tr("Settings"));
        // Not modal: the main window stays usable while the settings are open.
        setWindowModality(Qt::NonModal);
        setModal(false);
        // Minimum, fixed and maximum sizes are all equal, so neither a layout nor a style can
        // resize the window.
        setMinimumSize(kWidth, kHeight);
        setFixedSize(kWidth, kHeight);
        setMaximumSize(kWidth, kHeight);
        m_ok->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // onThemeChanged sets this same 75 by 30 size again after it replaces the button's style
        // sheet.
        m_ok->setFixedSize(75, 30);
        // Close only hides the dialog, since nothing here asks for deletion on close; the panels
        // and their contents stay for the next show.
        connect(m_ok, &QAbstractButton::clicked, this, &QDialog::close);
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, "src/views/Dashboard/SettingsPage", "SettingsPage", 71);
        throw std::runtime_error(e.what());
    }
}

SettingsPage::~SettingsPage()
{
    // Each panel deletes its own frame, which sits in this window.
    m_appSettings.reset();
    m_projectPreferences.reset();
}

void SettingsPage::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("quanvel__SettingsPage"));
    setWindowTitle(QStringLiteral("Form"));
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto* panels = new QHBoxLayout();
    panels->setObjectName(QStringLiteral("horizontalLayout"));
    m_projectFrame = panelFrame(this, "projectPreferencesFrame", QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_appFrame = panelFrame(this, "appSettingsFrame", QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_appFrame->setMinimumWidth(260);
    panels->addWidget(m_projectFrame);
    panels->addWidget(m_appFrame);
    column->addLayout(panels);

    QFrame* okFrame = panelFrame(this, "okButtonFrame", QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* okRow = new QHBoxLayout(okFrame);
    okRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    okRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new MyPropertyButton(okFrame);
    m_ok->setObjectName(QStringLiteral("buttonOk"));
    m_ok->setText(tr("Close"));
    // Neither default nor auto-default, so Return pressed in a field does not trigger Close;
    // keyPressEvent also drops the keys that reach the dialog itself.
    m_ok->setAutoDefault(false);
    m_ok->setDefault(false);
    okRow->addWidget(m_ok);
    okRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addWidget(okFrame);

    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
}

QSize SettingsPage::sizeHint() const
{
    return {kWidth, kHeight};
}

void SettingsPage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Accepted and dropped, so QDialog's own handling never runs for them; every other key, Escape
    // included, still reaches QDialog.
    case Qt::Key_Space: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void SettingsPage::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Runs after the base call, so the window already has its new visibility when the placement is
    // stored or restored.
    scheduleWindowPlacement(this, visible);
    if (visible) {
        // If the panel has no property named ProjectVenue, the focus is left where it is.
        if (BindableProperty* venue = m_projectPreferences->property(QStringLiteral("ProjectVenue")))
            venue->setFocus(true);
    }
}

void SettingsPage::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Any theme other than Day gets the night colours, which means black frame backgrounds instead
    // of white.
    const bool day = theme == UiTypes::Day;
    m_ok->setStyleSheet(buildStyleSheet(QStringLiteral("QPushButton"), {{QStringLiteral("border-radius"), "15px"}})
                        + buildStyleSheet(QStringLiteral("QPushButton:pressed"),
                                          {{QStringLiteral("border-style"), "offset"},
                                           {QStringLiteral("border-width"), "4px"}}));
    m_ok->setFixedSize(75, 30);
    const QString frameStyle = buildStyleSheet(
        QString(), {{QStringLiteral("background-color"), day ? "#FFFFFF" : "#000000"}, {QStringLiteral("border"), "none"}});
    m_appFrame->setStyleSheet(frameStyle);
    m_projectFrame->setStyleSheet(frameStyle);
    m_appSettings->onThemeChanged(theme);
    m_projectPreferences->onThemeChanged(theme);
}

} // namespace quanvel
