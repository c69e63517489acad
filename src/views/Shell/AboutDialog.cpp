/*
 * Builds the About box in code: a logo at top left, a column of labels beside it, and an OK button
 * that closes the dialog. The info label is filled once, at construction, from the two version
 * helpers. The licence label becomes a clickable link only when onThemeChanged writes it, and
 * activating that link reaches openLicenseTerms, which opens the path built in the constructor.
 */
#include "src/views/Shell/AboutDialog.h"

#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Shell/OpenLocalFile.h"
#include "src/views/Shell/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStringList>
#include <QVBoxLayout>

namespace quanvel {

namespace {

// The dialog's fixed size, used both by setFixedSize and by sizeHint so the two never disagree.
constexpr int kWidth = 450;
constexpr int kHeight = 300;

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("quanvel__AboutDialog"));
    auto* column = new QVBoxLayout(this);
    CheckAlloc(column);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout_2"));
    top->setContentsMargins(top->contentsMargins().left(), 10, top->contentsMargins().right(),
                            top->contentsMargins().bottom());
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("labelLogo"));
    m_logo->setFixedSize(100, 100);
    m_logo->setAlignment(Qt::AlignCenter);
    top->addWidget(m_logo, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setObjectName(QStringLiteral("verticalLayout_2"));
    texts->setSpacing(5);
    texts->setContentsMargins(10, texts->contentsMargins().top(), texts->contentsMargins().right(),
                              texts->contentsMargins().bottom());
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("labelInfo"));
    texts->addWidget(m_info, 0, Qt::AlignTop);
    m_license = new QLabel(tr("Licence Terms"), this);
    m_license->setObjectName(QStringLiteral("licenseLbl"));
    m_license->setTextFormat(Qt::AutoText);
    texts->addWidget(m_license, 0, Qt::AlignTop);
    auto* empty = new QLabel(this);
    empty->setObjectName(QStringLiteral("emptyLabel"));
    texts->addWidget(empty);
    top->addLayout(texts);
    column->addLayout(top);
    auto* bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    bottom->setSpacing(6);
    bottom->setContentsMargins(bottom->contentsMargins().left(), bottom->contentsMargins().top(), 6,
                               bottom->contentsMargins().bottom());
    m_ok = new MyPropertyButton(this);
    m_ok->setObjectName(QStringLiteral("buttonOk"));
    m_ok->setText(tr("OK"));
    m_ok->setFixedSize(120, 24);
    m_ok->setIconSize(QSize(16, 16));
    bottom->addWidget(m_ok, 0, Qt::AlignRight);
    column->addLayout(bottom);
    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::close);

    setWindowTitle(tr("About Pyxo Design Tool"));
    setFixedSize(kWidth, kHeight);
    m_licensePath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator()
                    + tr("EULA.pdf");
    m_license->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       | Qt::LinksAccessibleByKeyboard);
    // With external links off, the label emits linkActivated instead of handing its placeholder
    // href to the desktop, so the fixed path above is opened whatever the link says.
    m_license->setOpenExternalLinks(false);
    connect(m_license, &QLabel::linkActivated, this, &AboutDialog::openLicenseTerms);

    // Three lines: the application name, "Version <app>" and "Engine <engine>". Without an engine
    // the last line is just "Engine " with nothing after it.
    m_info->setText(QStringList({tr("Pyxo Design Tool"), tr("Version") + QLatin1Char(' ') + applicationVersionString(),
                                 tr("Engine") + QLatin1Char(' ') + engineVersionString()})
                        .join(QLatin1Char('\n')));
}

AboutDialog::~AboutDialog() = default;

QSize AboutDialog::sizeHint() const
{
    return {kWidth, kHeight};
}

QString AboutDialog::engineVersionString()
{
    const auto engine = CurrentAcousticsEngine();
    if (!engine)
        return {};
    QStringList parts;
    for (const auto number : engine->getVersion())
        parts << QString::number(number);
    return parts.join(QLatin1Char('.'));
}

QString AboutDialog::applicationVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    // Falls back to the compiled-in QUANVEL_APP_VERSION when the application object holds no
    // version.
    return version.isEmpty() ? QString::fromLatin1(QUANVEL_APP_VERSION) : version;
}

void AboutDialog::openLicenseTerms(const QString& /*link*/)
{
    openLocalFileOrWarn(m_licensePath);
}

void AboutDialog::onThemeChanged(const UiTypes::UiTheme& theme)
{
    CheckAlloc(m_license);
    // Replaces the label text with a rich-text link coloured by theme: Day gets one colour and
    // every other theme gets another.
    m_license->setText(QStringLiteral("<a href=\"#\" style=\"color: %1;\">%2</a>")
                           .arg(theme == UiTypes::Day ? QStringLiteral("#0000FF") : QStringLiteral("#FFFFFF"),
                                tr("License Terms")));
}

void AboutDialog::resizeEvent(QResizeEvent* event)
{
    // Reloads the logo from resources on every resize and scales it to the label's fixed 100 by
    // 100 size, keeping its aspect ratio, before the base class handles the event.
    const QPixmap logo(QStringLiteral(":/Resources/Icons/PyxoDesignTool.png"));
    m_logo->setPixmap(logo.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    QDialog::resizeEvent(event);
}

void AboutDialog::setVisible(bool visible)
{
    // The base class shows or hides the dialog first; window placement is scheduled afterwards
    // with the same flag.
    QDialog::setVisible(visible);
    scheduleWindowPlacement(this, visible);
}

} // namespace quanvel
