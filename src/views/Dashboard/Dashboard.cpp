/*
 * Builds the start page as a centred column with two frames. The upper frame holds the
 * project-preferences panel and the application-settings panel side by side; the lower frame holds
 * five file tiles and a Continue button. The constructor creates both panel objects, calls setupUi
 * to build the frames, and only then moves each panel's widget into its frame, because holdPanel
 * needs frames that setupUi creates. Tile clicks become onOpenFileClicked carrying a path or an
 * empty string, and Continue is forwarded as onContinueButtonClicked. onThemeChanged restyles this
 * widget's own parts, then passes the theme on to both panels and every tile.
 */
#include "src/views/Dashboard/Dashboard.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/OpenFileButton.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace quanvel {

namespace {

// A boxed, sunken frame with no focus policy, so tabbing passes through it to the controls it
// contains.
QFrame* sunkenBox(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// A bold headline label at the given point size, never taller than 30 px so a large font cannot
// stretch its row.
QLabel* headline(QWidget* parent, const char* name, const QString& text, int points)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Montserrat Bold"), points);
    font.setBold(true);
    label->setFont(font);
    label->setMaximumHeight(30);
    return label;
}

// A frame holding the panel's widget in a vertical layout of its own.
void holdPanel(QFrame* frame, QWidget* panel, Qt::Alignment alignment = Qt::Alignment())
{
    // Passing the frame as parent installs this layout on it, and addWidget reparents the panel
    // into the frame.
    auto* layout = new QVBoxLayout(frame);
    CheckAlloc(layout);
    layout->addWidget(panel, 0, alignment);
}

} // namespace

Dashboard::Dashboard(QWidget* parent) : QWidget(parent)
{
    try {
        // Both panels are created without a parent and owned here; only their widgets enter the
        // widget tree, through holdPanel below.
        m_appSettings = std::make_unique<ApplicationSettingsControl>();
        m_projectPreferences = std::make_unique<ProjectPreferencesControl>();
        CheckAlloc(m_appSettings);
        CheckAlloc(m_projectPreferences);
        // Must run before the holdPanel calls, which dereference the frame pointers that setupUi
        // sets.
        setupUi();
        holdPanel(m_projPrefFrame, m_projectPreferences->widget());
        holdPanel(m_appSettingsFrame, m_appSettings->widget(), Qt::AlignHCenter);
        m_continueButton->setMinimumSize(200, 40);
        connect(m_continueButton, &QAbstractButton::clicked, this, &Dashboard::onContinueButtonClicked);
        // Index 0 keeps the default OpenFile type. Tiles 1 to 4 become recent tiles, and
        // setButtonType leaves them blank and unfocusable until setRecentDocuments gives them
        // files.
        for (int i = 1; i < m_tiles.size(); ++i)
            m_tiles[i]->setButtonType(OpenFileButton::RecentFile);
        for (OpenFileButton* tile : m_tiles) {
            CheckAlloc(tile);
            connect(tile, &OpenFileButton::onOpenFileButtonClicked, this,
                    [this](OpenFileButton::ButtonType type, const QFileInfo& file) {
                        // The open tile sends an empty string. A recent tile sends the absolute
                        // path of its file. A recent tile whose QFileInfo has an empty path also
                        // sends an empty string.
                        const bool hasFile = type == OpenFileButton::RecentFile && !file.filePath().isEmpty();
                        emit onOpenFileClicked(hasFile ? file.absoluteFilePath() : QString());
                    });
        }
    } catch (const std::exception& e) {
        // The destructor body does not run when a constructor throws, but the members already
        // built and the QWidget base are still destroyed.
        TidewellLogger::instance().logException(e, "src/views/Dashboard/Dashboard", "Dashboard", 90);
        // Rethrown as std::runtime_error with the same message, so callers see one exception type
        // whatever the original was.
        throw std::runtime_error(e.what());
    }
}

Dashboard::~Dashboard()
{
    // Each panel deletes its own frame, which sits in one of this widget's
    // frames; it must go while those frames still exist.
    m_appSettings.reset();
    m_projectPreferences.reset();
}

void Dashboard::setupUi()
{
    setObjectName(QStringLiteral("quanvel__Dashboard"));
    resize(1252, 1231);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The expanding spacers on both sides of the column keep it horizontally centred when the page
    // is wider than its contents.
    auto* outer = new QHBoxLayout(this);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* column = new QVBoxLayout();
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* propertiesFrame = new QFrame(this);
    propertiesFrame->setObjectName(QStringLiteral("framePropertiesFrame"));
    auto* propertiesColumn = new QVBoxLayout(propertiesFrame);
    m_createLabel = headline(propertiesFrame, "createProjlabel", tr("Create New Project"), 18);
    propertiesColumn->addWidget(m_createLabel);
    auto* panelsRow = new QHBoxLayout();
    panelsRow->setContentsMargins(0, 16, 0, 0);
    m_projPrefFrame = sunkenBox(propertiesFrame, "projPrefFrame");
    m_appSettingsFrame = sunkenBox(propertiesFrame, "appSettingsFrame");
    // A fixed horizontal policy keeps the settings frame at its size hint, so the preferences
    // frame beside it takes all the extra width.
    m_appSettingsFrame->setSizePolicy(QSizePolicy::Fixed, m_appSettingsFrame->sizePolicy().verticalPolicy());
    panelsRow->addWidget(m_projPrefFrame);
    panelsRow->addWidget(m_appSettingsFrame);
    propertiesColumn->addLayout(panelsRow);
    column->addWidget(propertiesFrame);

    auto* openFrame = new QFrame(this);
    openFrame->setObjectName(QStringLiteral("frameOpenPrjectContainer1"));
    auto* openColumn = new QVBoxLayout(openFrame);
    m_openLabel = headline(openFrame, "openProjLabel", tr("Open Existing Project"), 20);
    openColumn->addWidget(m_openLabel);
    auto* openInner = new QFrame(openFrame);
    openInner->setObjectName(QStringLiteral("frameOpenProjectContainer2"));
    // A fixed vertical policy capped at 180 px stops the tile row from growing taller when the
    // page does.
    openInner->setSizePolicy(openInner->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    openInner->setMaximumHeight(180);
    QFont innerFont(QStringLiteral("Montserrat Bold"));
    innerFont.setBold(true);
    openInner->setFont(innerFont);
    auto* openRow = new QHBoxLayout(openInner);
    const QMargins rowMargins = openRow->contentsMargins();
    // Only the left margin is dropped, so the tile frame sits flush with the container's left
    // edge.
    openRow->setContentsMargins(0, rowMargins.top(), rowMargins.right(), rowMargins.bottom());

    m_existingProjFrame = sunkenBox(openInner, "existingProjFrame");
    // The height is the 140 px tiles plus the 10 px top and bottom margins set on tileRow.
    m_existingProjFrame->setFixedSize(800, 160);
    auto* tileRow = new QHBoxLayout(m_existingProjFrame);
    tileRow->setSpacing(10);
    tileRow->setContentsMargins(10, 10, 10, 10);
    // The order of these names is the order of m_tiles, so the open tile is always index 0, which
    // the constructor and setRecentDocuments rely on.
    const char* tileNames[] = {"openDocButton", "recDoc1Button", "recDoc2Button", "recDoc3Button", "recDoc4Button"};
    for (const char* name : tileNames) {
        auto* tile = new OpenFileButton(m_existingProjFrame);
        tile->setObjectName(QString::fromLatin1(name));
        tileRow->addWidget(tile);
        m_tiles.append(tile);
    }
    openRow->addWidget(m_existingProjFrame);
    openRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* buttonFrame = new QFrame(openInner);
    buttonFrame->setObjectName(QStringLiteral("verticalFrame"));
    auto* buttonColumn = new QVBoxLayout(buttonFrame);
    m_continueButton = new MyPropertyButton(buttonFrame);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    m_continueButton->setText(tr("Continue"));
    m_continueButton->setCursor(Qt::PointingHandCursor);
    m_continueButton->setFlat(false);
    m_continueButton->setDefault(false);
    m_continueButton->setMinimumSize(200, 40);
    buttonColumn->addWidget(m_continueButton);
    buttonColumn->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // With the spacer below it in buttonColumn, the button stays at the top right of the row.
    openRow->addWidget(buttonFrame, 0, Qt::AlignRight);
    openColumn->addWidget(openInner);
    column->addWidget(openFrame);
}

void Dashboard::setRecentDocuments(const QStringList& paths)
{
    // next counts recent tiles only. For example, with paths {a, b}, tiles 1 and 2 show a and b,
    // tiles 3 and 4 get an empty QFileInfo and turn blank, and a fifth path would be ignored.
    int next = 0;
    for (OpenFileButton* tile : m_tiles) {
        if (tile->buttonType() != OpenFileButton::RecentFile)
            continue;
        tile->setFile(next < paths.size() ? QFileInfo(paths.at(next)) : QFileInfo());
        ++next;
    }
}

void Dashboard::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // A zero-delay timer runs after the current event handling, once the show or hide has settled.
    // The isVisible check inside makes a hide call do nothing, and using this as the context drops
    // the call if the dashboard is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // A hidden field would still take the keys: select all, the arrows of
        // a nudge and every shortcut a line edit claims would go to a control
        // nobody sees instead of the tab that shows.
        if (!m_projectPreferences || !isVisible())
            return;
        if (BindableProperty* venue = m_projectPreferences->property(QStringLiteral("ProjectVenue")))
            venue->setFocus(true);
    });
}

void Dashboard::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Every theme other than Day takes the dark colours.
    const bool day = theme == UiTypes::Day;
    m_continueButton->setStyleSheet(
        buildStyleSheet(QStringLiteral("QPushButton"), {{QStringLiteral("background-color"), day ? "#575757" : "#cccccc"},
                                                        {QStringLiteral("border-radius"), "20px"},
                                                        {QStringLiteral("color"), day ? "#F8F8F8" : "#000000"}})
        + buildStyleSheet(QStringLiteral("QPushButton:hover"),
                          {{QStringLiteral("background-color"), day ? "#242424" : "#F8F8F8"},
                           {QStringLiteral("color"), day ? "#FFFFFF" : "#000000"}})
        + buildStyleSheet(QStringLiteral("QPushButton:focus"),
                          {{QStringLiteral("border"), "none"},
                           {QStringLiteral("outline"), day ? "1px solid #000000" : "1px solid #FFFFFF"},
                           {QStringLiteral("outline-radius"), "18px"},
                           {QStringLiteral("outline-style"), "outset"}}));
    const QString labelStyle = buildStyleSheet(
        QStringLiteral("QLabel"), {{QStringLiteral("color"), "#777777"}, {QStringLiteral("font-size"), "20px"}});
    // The two headline labels use the same style in both themes.
    m_createLabel->setStyleSheet(labelStyle);
    m_openLabel->setStyleSheet(labelStyle);
    const QString background = day ? "#FFFFFF" : "#000000";
    const QString panelFrame = buildStyleSheet(
        QString(), {{QStringLiteral("background-color"), background}, {QStringLiteral("border"), "none"}});
    m_projPrefFrame->setStyleSheet(panelFrame);
    m_appSettingsFrame->setStyleSheet(panelFrame);
    m_existingProjFrame->setStyleSheet(buildStyleSheet(
        QStringLiteral("QFrame"), {{QStringLiteral("background-color"), background}, {QStringLiteral("border"), "none"}}));
    // The panels and tiles are restyled after this widget's own frames, each through its own
    // onThemeChanged.
    m_appSettings->onThemeChanged(theme);
    m_projectPreferences->onThemeChanged(theme);
    for (OpenFileButton* tile : m_tiles)
        tile->onThemeChanged(theme);
}

} // namespace quanvel
