// The application style sheets and the interface fonts.
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Shell/ApplicationStyleSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QRegularExpression>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace quanvel {
namespace {

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("cannot read ") + path;
    return QString::fromUtf8(file.readAll());
}

// The sheet's rules one per line, so a failure shows the rule that differs.
QStringList rulesOf(const QString& sheet)
{
    return sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct SheetCase
{
    UiTypes::UiTheme theme;
    const char* golden;
};

void PrintTo(const SheetCase& c, std::ostream* out)
{
    *out << c.golden;
}

class Sheets : public ::testing::TestWithParam<SheetCase>
{
};

TEST_P(Sheets, MatchTheirGoldenText)
{
    const QString golden = readText(QStringLiteral(QUANVEL_TEST_DATA_DIR "/") + GetParam().golden);
    const QString sheet = applicationStyleSheet(GetParam().theme);
    const QStringList want = rulesOf(golden), got = rulesOf(sheet);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].trimmed().toStdString(), want[i].trimmed().toStdString()) << "rule " << i + 1;
}

// Widgets of every kind the sheet names, polished under it: the toolkit
// reports a sheet it cannot parse as a warning ("Could not parse application
// stylesheet").
TEST_P(Sheets, ToolkitParsesThemWithoutAWarning)
{
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                messages << text;
        });
    qApp->setStyleSheet(applicationStyleSheet(GetParam().theme));
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* splitter = new QSplitter;
        splitter->addWidget(new QLabel(QStringLiteral("left")));
        splitter->addWidget(new QLabel(QStringLiteral("right")));
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        for (QWidget* w : std::initializer_list<QWidget*>{
                 new QPushButton(QStringLiteral("&New")), new QLineEdit(QStringLiteral("1234567")), combo,
                 new QScrollBar(Qt::Vertical), new QScrollBar(Qt::Horizontal), new QSlider(Qt::Horizontal),
                 splitter, line})
            layout->addWidget(w);
        window.ensurePolished();
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        menu.ensurePolished();
    }
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Themes, Sheets,
                         ::testing::Values(SheetCase{UiTypes::Day, "DaySheet.qss"},
                                           SheetCase{UiTypes::Night, "NightSheet.qss"}),
                         [](const auto& info) { return std::string(info.param.golden).substr(0, 3) == "Day" ? "Day" : "Night"; });

// The pictures the sheets name are compiled into every program with the views.
TEST_P(Sheets, NameOnlyCompiledInPictures)
{
    const QString sheet = applicationStyleSheet(GetParam().theme);
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int count = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext(); ++count) {
        const QString path = it.next().captured(1);
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
    EXPECT_EQ(count, 3);
}

TEST(ApplicationStyleSheet, AnyThemeButDayLooksLikeNight)
{
    EXPECT_EQ(applicationStyleSheet(static_cast<UiTypes::UiTheme>(7)), applicationStyleSheet(UiTypes::Night));
    EXPECT_NE(applicationStyleSheet(UiTypes::Day), applicationStyleSheet(UiTypes::Night));
}

// The interface fonts are compiled in and registered by the broadcaster's
// first use; both families must resolve to themselves, not to a fallback.
TEST(InterfaceFonts, BothFamiliesResolve)
{
    AppThemeAdapter::instance();
    if (!QFile::exists(QStringLiteral(":/Resources/Fonts/Montserrat-Regular.ttf")))
        GTEST_SKIP() << "the font files are not in this build";
    for (const char* family : {"Montserrat", "Montserrat Bold"}) {
        const QFontInfo info{QFont(QString::fromLatin1(family))};
        EXPECT_EQ(info.family().toStdString(), family);
    }
}

// The application font names the family within quotes, as the sheets do.
TEST(InterfaceFonts, ApplicationFontIsMontserrat)
{
    AppThemeAdapter& adapter = AppThemeAdapter::instance();
    adapter.configure(qApp);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("\"Montserrat\""));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Montserrat"));
    EXPECT_EQ(qApp->styleSheet(), applicationStyleSheet(adapter.currentTheme()));
}

} // namespace
} // namespace quanvel
