/*
 * A fixed 150×140 frame that behaves like a button. It holds an icon-only proxy button, a divider
 * line, a name label and an age label. Every click path, by mouse or by key, ends as a click on
 * the proxy button, whose clicked signal emits onOpenFileButtonClicked with the current type and
 * file. The focus policy also serves as the tile's "has content" flag: canTakeFocus is false for a
 * blank recent tile, and both updateStyle and the event handlers read it. setButtonType must come
 * before setFile, because setFile is ignored until the type is RecentFile.
 */
#include "src/views/Dashboard/OpenFileButton.h"

#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace quanvel {

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 140;
// A name of 12 characters or more is cut to 12 characters plus "...". For example,
// "AuditoriumMain" (14 characters) becomes "AuditoriumMa...".
constexpr int kNameLength = 12;

QSpacerItem* expandingSpacer(Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding)
                                       : new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

OpenFileButton::OpenFileButton(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("quanvel__OpenFileButton"));
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::Box);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    const QMargins margins = column->contentsMargins();
    // The top and bottom margins are zeroed so the three expanding spacers share all of the tile's
    // vertical room.
    column->setContentsMargins(margins.left(), 0, margins.right(), 0);
    column->addItem(expandingSpacer(Qt::Vertical));
    auto* buttonRow = new QHBoxLayout();
    m_proxyButton = new MyPropertyButton(this);
    m_proxyButton->setObjectName(QStringLiteral("proxyButton"));
    // The proxy button never takes focus, so tab focus lands on the frame itself, whose event()
    // turns keys into clicks.
    m_proxyButton->setFocusPolicy(Qt::NoFocus);
    buttonRow->addWidget(m_proxyButton);
    buttonRow->addItem(expandingSpacer(Qt::Horizontal));
    column->addLayout(buttonRow);
    column->addItem(expandingSpacer(Qt::Vertical));
    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setMaximumHeight(1);
    column->addWidget(m_line);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("recentFileLabel"));
    m_nameLabel->setFixedHeight(22);
    column->addWidget(m_nameLabel);
    m_ageLabel = new QLabel(this);
    m_ageLabel->setObjectName(QStringLiteral("timeLabel"));
    m_ageLabel->setFixedHeight(22);
    column->addWidget(m_ageLabel);
    column->addItem(expandingSpacer(Qt::Vertical));

    m_nameLabel->setText(tr("OPEN"));
    m_ageLabel->setText(tr("saved"));
    m_proxyButton->setText(QString());
    // Every tile starts as an open tile, so it starts focusable.
    setFocusPolicy(Qt::TabFocus);
    connect(m_proxyButton, &QAbstractButton::clicked, this,
            [this] { emit onOpenFileButtonClicked(m_type, m_file); });
}

OpenFileButton::~OpenFileButton() = default;

void OpenFileButton::setButtonType(ButtonType type)
{
    m_type = type;
    m_nameLabel->clear();
    m_ageLabel->clear();
    // The focus policy is cleared for every type and restored only for the open tile. A recent
    // tile therefore stays blank until setFile gives it a non-empty name.
    setFocusPolicy(Qt::NoFocus);
    if (type == OpenFile) {
        m_nameLabel->setText(tr("OPEN"));
        m_ageLabel->setText(tr("saved"));
        setFocusPolicy(Qt::TabFocus);
    }
}

// Day counts map to text with truncating division. For example, 0 gives "today", 1 gives
// "yesterday", 5 gives "5 days ago", 10 gives "1 week ago", 20 gives "2 weeks ago", 45 gives "1
// month ago" and 95 gives "3 months ago".
QString OpenFileButton::relativeAgeText(qint64 days)
{
    if (days <= 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return QStringLiteral("%1 days ago").arg(days);
    if (days < 14)
        return QStringLiteral("%1 week ago").arg(1);
    if (days < 30)
        return QStringLiteral("%1 weeks ago").arg(days / 7);
    if (days < 60)
        return QStringLiteral("%1 month ago").arg(1);
    return QStringLiteral("%1 months ago").arg(days / 30);
}

void OpenFileButton::setFile(const QFileInfo& file)
{
    // The open tile keeps its fixed texts and never stores a file.
    if (m_type != RecentFile)
        return;
    m_file = file;
    QString name = file.baseName();
    if (name.size() >= kNameLength)
        name = name.left(kNameLength) + tr("...");
    m_nameLabel->setText(name);
    // An empty QFileInfo has an empty base name, so it takes the blank branch: no tooltip, no age,
    // no icon button, disabled and unfocusable.
    if (!name.isEmpty()) {
        setToolTip(QStringLiteral("Opens ") + file.fileName());
        // daysTo counts whole calendar days from the modification date to today, so a file saved
        // late yesterday still reads "yesterday".
        const qint64 days = file.lastModified().date().daysTo(QDate::currentDate());
        m_ageLabel->setText(relativeAgeText(days));
        setFocusPolicy(Qt::TabFocus);
        m_proxyButton->show();
        setEnabled(true);
    } else {
        setToolTip(QString());
        m_ageLabel->clear();
        setFocusPolicy(Qt::NoFocus);
        m_proxyButton->hide();
        setEnabled(false);
    }
    // Restyles without the focus border and recomputes the icon and line colour from the new
    // content state.
    updateStyle(false);
}

void OpenFileButton::onThemeChanged(const UiTypes::UiTheme& theme)
{
    m_day = theme == UiTypes::Day;
    updateStyle(false);
}

void OpenFileButton::pressAndClick()
{
    // The tile shrinks by 5 px in each direction. The setFixedSize call at the top of updateStyle
    // restores the full size on the tile's next restyle.
    setFixedSize(kWidth - 5, kHeight - 5);
    // The timer is tied to the proxy button as its context, and the QPointer is checked again, so
    // a button deleted within the 50 ms is never clicked.
    QTimer::singleShot(50, m_proxyButton, [button = QPointer<MyPropertyButton>(m_proxyButton)] {
        if (button)
            button->click();
    });
}

bool OpenFileButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // Only a tile with content shows the hand cursor and the hover state; a blank tile is
        // still restyled.
        if (canTakeFocus()) {
            setCursor(Qt::PointingHandCursor);
            m_hovered = true;
        }
        updateStyle(false);
        break;
    case QEvent::Leave:
        setCursor(Qt::ArrowCursor);
        m_hovered = false;
        updateStyle(false);
        break;
    // Focus changes redraw the frame with or without the 1 px grey border.
    case QEvent::FocusIn: updateStyle(true); break;
    case QEvent::FocusOut: updateStyle(false); break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on a blank tile goes on to normal handling and starts no click.
        if (canTakeFocus()) {
            pressAndClick();
            // Taken here, as a button takes its press: it goes no further up.
            QFrame::event(event);
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A disabled (empty) tile takes no keys, as any disabled widget.
        if (isEnabled() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter))
            pressAndClick();
        break;
    }
    default: break;
    }
    return QFrame::event(event);
}

void OpenFileButton::updateStyle(bool focused)
{
    // Undoes the shrink that pressAndClick applies.
    setFixedSize(kWidth, kHeight);
    const bool empty = !canTakeFocus();
    // Text colour depends on theme and hover. Day uses a light text when hovered and a dark text
    // otherwise; the dark theme uses two greys.
    const QString text = m_day ? (m_hovered ? "#F8F8F8" : "#575757") : (m_hovered ? "#777777" : "#aaaaaa");
    const QString blank = m_day ? "#FFFFFF" : "#000000";

    QFont nameFont = m_nameLabel->font();
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    nameFont.setCapitalization(QFont::AllUppercase);
    m_nameLabel->setFont(nameFont);
    QFont ageFont = m_ageLabel->font();
    ageFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    ageFont.setCapitalization(QFont::AllLowercase);
    m_ageLabel->setFont(ageFont);

    // Only an enabled tile gets a new frame style sheet. The focused flag adds the grey border,
    // and the hover rule swaps the background.
    if (isEnabled()) {
        const QString background = empty ? blank : (m_day ? "#F8F8F8" : "#242424");
        setStyleSheet(buildStyleSheet(QStringLiteral("QFrame"),
                                      {{QStringLiteral("background-color"), background},
                                       {QStringLiteral("border"), focused ? "1px solid grey" : "none"},
                                       {QStringLiteral("border-radius"), "0px"}})
                      + buildStyleSheet(QStringLiteral("QFrame:hover"),
                                        {{QStringLiteral("background-color"), m_day ? "#575757" : "#cccccc"},
                                         {QStringLiteral("border-radius"), "0px"},
                                         {QStringLiteral("color"), m_day ? "#F8F8F8" : "#777777"}}));
    }
    m_proxyButton->setStyleSheet(buildStyleSheet(QStringLiteral("QPushButton"),
                                                 {{QStringLiteral("background-color"), "transparent"},
                                                  {QStringLiteral("border"), "none"},
                                                  {QStringLiteral("border-radius"), "0px"}}));
    m_nameLabel->setStyleSheet(buildStyleSheet(QStringLiteral("QLabel"),
                                               {{QStringLiteral("background-color"), "transparent"},
                                                {QStringLiteral("border"), "none"},
                                                {QStringLiteral("color"), text},
                                                {QStringLiteral("font-family"), "\"Montserrat Bold\""}}));
    m_ageLabel->setStyleSheet(buildStyleSheet(QStringLiteral("QLabel"),
                                              {{QStringLiteral("background-color"), "transparent"},
                                               {QStringLiteral("border"), "none"},
                                               {QStringLiteral("color"), text},
                                               {QStringLiteral("font-family"), "\"Montserrat\""},
                                               {QStringLiteral("font-weight"), "normal"}}));
    if (empty) {
        m_proxyButton->setIcon(QIcon());
    } else {
        // The icon path is built from the type, the theme and the hover state. For example, a
        // hovered recent tile in the Day theme loads
        // ":/Resources/Buttons/RecentFile_Light_Hover_On.png".
        const QString path = QStringLiteral(":/Resources/Buttons/%1_%2_%3_On.png")
                                 .arg(QLatin1String(m_type == OpenFile ? "OpenFile" : "RecentFile"),
                                      QLatin1String(m_day ? "Light" : "Dark"),
                                      QLatin1String(m_hovered ? "Hover" : "Active"));
        m_proxyButton->setIcon(QIcon(path));
    }
    m_proxyButton->setIconSize(QSize(26, 32));
    m_proxyButton->setFixedSize(32, 32);
    // On a blank tile the line takes the background colour and so disappears; otherwise it matches
    // the text colour.
    m_line->setStyleSheet(buildStyleSheet(QStringLiteral("QFrame"),
                                          {{QStringLiteral("background-color"), empty ? blank : text},
                                           {QStringLiteral("border"), "none"}}));
    m_line->setMaximumHeight(1);
}

} // namespace quanvel
