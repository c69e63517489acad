/*
 * Builds the diagnostics window in code and feeds it live log lines. Showing it attaches the
 * logger and connects the logger's line signal to handleRxLogEvent; hiding it, including through
 * Close, disconnects that feed. The pause state lives only in the Pause button's text: isPaused
 * compares that text with the translated word, and enablePausedControls flips the text together
 * with the enabled state of Copy and Clear.
 */
#include "src/views/Shell/DiagnosticDialog.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Shell/MonospacedFont.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>

namespace quanvel {

DiagnosticDialog::DiagnosticDialog(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("quanvel__DiagnosticDialog"));
    resize(864, 537);
    setWindowTitle(tr("Diagnostics"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* group = new QGroupBox(tr("Log Messages"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    QFont bold = group->font();
    bold.setWeight(75);
    group->setFont(bold);
    group->setFlat(false);
    group->setCheckable(false);
    auto* row = new QHBoxLayout(group);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("lstLogMessages"));
    // Log lines are read in columns: whatever "Courier New" resolves to here,
    // the list shows a face of one advance width.
    m_list->setFont(monospacedFont(QStringLiteral("Courier New"), 12));
    row->addWidget(m_list);
    auto* buttons = new QVBoxLayout();
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    m_pause = new QPushButton(tr("Pause"), group);
    m_pause->setObjectName(QStringLiteral("btnPause"));
    m_copy = new QPushButton(tr("Copy"), group);
    m_copy->setObjectName(QStringLiteral("btnCopy"));
    m_clear = new QPushButton(tr("Clear"), group);
    m_clear->setObjectName(QStringLiteral("btnClear"));
    buttons->addWidget(m_pause);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_clear);
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(buttons);
    outer->addWidget(group);

    auto* closeRow = new QHBoxLayout();
    closeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    closeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    QFont closeFont(QStringLiteral("Montserrat Bold"));
    closeFont.setWeight(75);
    m_close->setFont(closeFont);
    closeRow->addWidget(m_close);
    closeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(closeRow);

    setAttribute(Qt::WA_QuitOnClose, false);
    // Sets the unpaused state. isPaused is false exactly while the text equals the translated
    // Pause, and Copy and Clear start disabled to match.
    m_pause->setText(tr("Pause"));
    m_clear->setEnabled(false);
    m_copy->setEnabled(false);
    connect(m_clear, &QPushButton::clicked, this, &DiagnosticDialog::btnClearClicked);
    connect(m_close, &QPushButton::clicked, this, &DiagnosticDialog::btnCloseClicked);
    connect(m_copy, &QPushButton::clicked, this, &DiagnosticDialog::btnCopyClicked);
    connect(m_pause, &QPushButton::clicked, this, &DiagnosticDialog::btnPauseClicked);
}

DiagnosticDialog::~DiagnosticDialog()
{
    // m_feed is empty unless the dialog is shown, and disconnecting an empty connection simply
    // returns false.
    disconnect(m_feed);
}

void DiagnosticDialog::setVisible(bool visible)
{
    if (visible) {
        TidewellLogger& logger = TidewellLogger::instance();
        // Attaching happens on every show, but the signal is connected only while m_feed is empty,
        // so repeated shows never deliver a line twice.
        TidewellLogger::attachListener(&logger);
        // Lines come from the log writer's thread: queued to this one.
        if (!m_feed)
            m_feed = connect(&logger, &TidewellLogger::logEventRx, this, &DiagnosticDialog::handleRxLogEvent);
    } else if (m_feed) {
        disconnect(m_feed);
        // Resetting m_feed lets the next show connect again.
        m_feed = QMetaObject::Connection();
    }
    QDialog::setVisible(visible);
}

bool DiagnosticDialog::isPaused() const
{
    // The state is read from the button label, so any text other than the translated Pause counts
    // as paused.
    return m_pause->text() != tr("Pause");
}

void DiagnosticDialog::handleRxLogEvent(QString msg)
{
    // Lines that arrive while paused are discarded, not buffered.
    if (isPaused())
        return;
    m_list->insertItem(0, msg);
    // Row 0 is the newest, so the row at index m_maxRows is the oldest. With the default of 5000,
    // the 5001st line raises the count to 5001, and row 5000 is taken out and deleted, because
    // takeItem gives up the list's ownership.
    if (m_list->count() > m_maxRows)
        delete m_list->takeItem(m_maxRows);
}

void DiagnosticDialog::btnPauseClicked()
{
    // Toggles the state: when unpaused this calls enablePausedControls(true), which shows Resume
    // and enables Copy and Clear; when paused it switches back.
    enablePausedControls(!isPaused());
}

void DiagnosticDialog::enablePausedControls(bool isEnabled)
{
    m_pause->setText(isEnabled ? tr("Resume") : tr("Pause"));
    m_clear->setEnabled(isEnabled);
    m_copy->setEnabled(isEnabled);
}

void DiagnosticDialog::btnCopyClicked()
{
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    // Rows are copied top to bottom, newest first, one per line.
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void DiagnosticDialog::btnClearClicked()
{
    m_list->clear();
}

void DiagnosticDialog::btnCloseClicked()
{
    // Goes through the overridden setVisible, so the log feed is disconnected just as with any
    // other hide.
    setVisible(false);
}

} // namespace quanvel
