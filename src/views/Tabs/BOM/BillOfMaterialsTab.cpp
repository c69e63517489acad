/*
 * Builds the bill-of-materials page and keeps its colours in step with the theme. Form::setupUi
 * lays out a frame with a row of two buttons above a read-only table. The constructor then
 * attaches a BOMTableModel to the table, fixes the column and header behaviour, and relabels the
 * buttons. It also wires their clicks to a BillOfMaterialsAdapter made on that table.
 * onThemeChanged restyles the buttons, header, table and page by picking a day or a night value
 * for each style property.
 */
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/BOMTableModel.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Tabs/BaseComponents/TabRoutines.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace quanvel {

namespace {
// Both are handed to the logger as the source and line when the constructor fails.
constexpr const char* kSource = "..\\..\\src\\views\\Tabs\\BOM\\BillOfMaterialsTab";
constexpr int kConstructorLine = 80;
} // namespace

// The widgets of the page, made and laid out as the form describes them.
struct BillOfMaterialsTab::Form
{
    // Form holds raw pointers only: every widget is made with the tab or one of its frames as
    // parent, so Qt deletes them with the tab and Form owns nothing.
    QGridLayout* gridLayout = nullptr;
    QFrame* bomContentFrame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* optionsFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    MyPropertyButton* buttonCopy = nullptr;
    MyPropertyButton* buttonPreview = nullptr;
    QTableView* tableBomInfo = nullptr;

    // Builds the tree tab → grid → content frame (vertical layout) → options frame with the two
    // buttons, then the table and a bottom spacer; it is meant to run once on a tab that has no
    // layout yet.
    void setupUi(QWidget* tab)
    {
        // The name set here is temporary: the constructor renames the tab to "tabButtonBom" right
        // after setupUi returns.
        if (tab->objectName().isEmpty())
            tab->setObjectName(QStringLiteral("quanvel__BillOfMaterialsTab"));
        tab->resize(900, 842);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

        gridLayout = new QGridLayout(tab);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        bomContentFrame = new QFrame(tab);
        bomContentFrame->setObjectName(QStringLiteral("bomContentFrame"));
        verticalLayout = new QVBoxLayout(bomContentFrame);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // The 25 pixels of spacing separate the options frame from the table below it.
        verticalLayout->setSpacing(25);
        verticalLayout->setContentsMargins(25, 20, 25, 5);

        optionsFrame = new QFrame(bomContentFrame);
        optionsFrame->setObjectName(QStringLiteral("optionsFrame"));
        optionsFrame->setFrameShape(QFrame::Box);
        optionsFrame->setFrameShadow(QFrame::Sunken);
        horizontalLayout = new QHBoxLayout(optionsFrame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        // The expanding spacer takes all free width, which pushes both buttons to the right edge;
        // the fixed one further down keeps a 20-pixel gap between them.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonCopy = new MyPropertyButton(optionsFrame);
        buttonCopy->setObjectName(QStringLiteral("buttonCopy"));
        horizontalLayout->addWidget(buttonCopy);
        horizontalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
        buttonPreview = new MyPropertyButton(optionsFrame);
        buttonPreview->setObjectName(QStringLiteral("buttonPreview"));
        horizontalLayout->addWidget(buttonPreview);
        verticalLayout->addWidget(optionsFrame);

        tableBomInfo = new QTableView(bomContentFrame);
        tableBomInfo->setObjectName(QStringLiteral("tableBomInfo"));
        tableBomInfo->setMinimumSize(0, 629);
        tableBomInfo->setFrameShape(QFrame::Box);
        tableBomInfo->setFrameShadow(QFrame::Sunken);
        verticalLayout->addWidget(tableBomInfo);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        gridLayout->addWidget(bomContentFrame, 0, 0);

        // Keyboard order is copy, then preview, then the table.
        QWidget::setTabOrder(buttonCopy, buttonPreview);
        QWidget::setTabOrder(buttonPreview, tableBomInfo);

        // Texts are set before slots are connected by name; connectSlotsByName only links slots
        // named on_<object>_<signal>.
        retranslateUi(tab);
        QMetaObject::connectSlotsByName(tab);
    }

    // These labels last only until the constructor overwrites them, so calling retranslateUi again
    // brings back "Copy to Excel" on the copy button.
    void retranslateUi(QWidget* tab)
    {
        // The context must match the one the translations were made under, or translate returns
        // the source text.
        const char* context = "quanvel::BillOfMaterialsTab";
        tab->setWindowTitle(QCoreApplication::translate(context, "Form"));
        buttonCopy->setText(QCoreApplication::translate(context, "Copy to Excel"));
        buttonPreview->setText(QCoreApplication::translate(context, "Preview"));
    }
};

BillOfMaterialsTab::BillOfMaterialsTab(QWidget* parent) : QWidget(parent)
{
    try {
        // The form must exist before setupUi, since setupUi fills its pointers, and every later
        // step reads them.
        m_form = std::make_unique<Form>();
        m_form->setupUi(this);
        setObjectName(QStringLiteral("tabButtonBom"));
        CheckAlloc(m_form->bomContentFrame);

        QTableView* table = m_form->tableBomInfo;
        // The model is parented to the tab, so the tab deletes it.
        auto* model = new BOMTableModel(this);
        CheckAlloc(model);
        table->setModel(model);

        // Columns 0 and 1 start at fixed widths, column 2 stretches to take the remaining width,
        // and column 3 follows its contents.
        table->setColumnWidth(0, 420);
        table->setColumnWidth(1, 249);
        QHeaderView* header = table->horizontalHeader();
        header->setSectionResizeMode(2, QHeaderView::Stretch);
        header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->setObjectName(QStringLiteral("tableBomInfoHeader"));
        // The table is display only: no row numbers, no selection, no editing and no keyboard
        // focus.
        table->verticalHeader()->hide();
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFocusPolicy(Qt::NoFocus);

        // Both buttons get the same fixed 160×24 size; these tr() texts replace the ones
        // retranslateUi set during setupUi.
        m_form->buttonCopy->setFixedSize(160, 24);
        m_form->buttonCopy->setText(tr("Copy to Clipboard"));
        m_form->buttonCopy->setToolTip(tr("Copy report data to the clipboard in the CSV format"));
        m_form->buttonPreview->setFixedSize(160, 24);
        m_form->buttonPreview->setText(tr("Preview"));
        m_form->buttonPreview->setToolTip(tr("Preview as HTML"));

        setFrameFlat(m_form->optionsFrame);
        setFrameFlat(table);

        // The adapter is built on the table and is deleted by the tab's destructor; the button
        // clicks go straight to its slots.
        m_adapter = new BillOfMaterialsAdapter(table);
        CheckAlloc(m_adapter);
        connect(m_form->buttonCopy, &QPushButton::clicked, m_adapter, &BillOfMaterialsAdapter::buttonCopyClicked);
        connect(m_form->buttonPreview, &QPushButton::clicked, m_adapter,
                &BillOfMaterialsAdapter::buttonPreviewClicked);
    } catch (const std::exception& e) {
        // `throw;` rethrows the same exception object with its type intact after it has been
        // logged.
        TidewellLogger::instance().logException(e, kSource, "BillOfMaterialsTab", kConstructorLine);
        throw;
    }
}

// The adapter goes first, while the table it was built on still exists; the widgets themselves are
// deleted later by the QWidget base as children of the tab.
BillOfMaterialsTab::~BillOfMaterialsTab()
{
    delete m_adapter;
    // Form has no destructor, so this frees only the struct of pointers, not the widgets.
    m_form.reset();
}

// Any theme other than Day gets the night values. For example, in Day the copy button has text
// #000000 on #e0e0e0, and on hover it has #F8F8F8 on #242424.
void BillOfMaterialsTab::onThemeChanged(const UiTypes::UiTheme& theme)
{
    const bool day = theme == UiTypes::Day;
    auto pick = [day](const char* dayValue, const char* nightValue) {
        return QString::fromLatin1(day ? dayValue : nightValue);
    };
    auto rule = [](const char* selector, const StyleSheetProperties& properties) {
        return buildStyleSheet(QString::fromLatin1(selector), properties);
    };
    const QString space = QStringLiteral(" ");

    // A single focus rule is built once and appended to both buttons' sheets.
    const QString focus = rule("QPushButton:focus", {{"outline", pick("1px solid #000000", "1px solid #FFFFFF")},
                                                     {"outline-style", "outset"},
                                                     {"outline-radius", "10px"},
                                                     {"border", "none"}});
    // Each button's sheet is several selector rules joined by single spaces; only the copy button
    // gets the pressed rule.
    m_form->buttonCopy->setStyleSheet(
        rule("QPushButton", {{"border-radius", "12px"},
                             {"color", pick("#000000", "#F8F8F8")},
                             {"background-color", pick("#e0e0e0", "#3b3b3b")}}) +
        space +
        rule("QPushButton:hover", {{"color", pick("#F8F8F8", "#242424")},
                                   {"background-color", pick("#242424", "#F8F8F8")}}) +
        space + focus + space + rule("QPushButton:pressed", {{"border-style", "offset"}, {"border-width", "4px"}}));
    // The preview button's base colours run opposite to the copy button's: in Day it has light
    // text on dark grey, in Night dark text on light grey.
    m_form->buttonPreview->setStyleSheet(
        rule("QPushButton", {{"border-radius", "12px"},
                             {"color", pick("#F8F8F8", "#000000")},
                             {"background-color", pick("#575757", "#cccccc")}}) +
        space +
        rule("QPushButton:hover", {{"color", pick("#FFFFFF", "#000000")},
                                   {"background-color", pick("#242424", "#F8F8F8")}}) +
        space + focus);

    // The header background is reused as the border colour, so the zero-width section border
    // matches the section fill.
    const QString headerBackground = pick("#cccccc", "#000000");
    m_form->tableBomInfo->horizontalHeader()->setStyleSheet(
        rule("QHeaderView::section", {{"color", pick("#575757", "#aaaaaa")},
                                      {"background-color", headerBackground},
                                      {"border", QStringLiteral("0px solid ") + headerBackground},
                                      {"font-size", "14px"}}));
    m_form->tableBomInfo->setStyleSheet(rule("QTableView", {{"color", pick("#575757", "#aaaaaa")},
                                                            {"background-color", pick("#F8F8F8", "#242424")},
                                                            {"border", "none"},
                                                            {"gridline-color", pick("#cccccc", "#000000")},
                                                            {"font-size", "14px"}}));
    // The QWidget rule on the tab cascades to its children, except where a child's own sheet sets
    // a background.
    setStyleSheet(rule("QWidget", {{"background-color", pick("#F8F8F8", "#242424")}}));
}

} // namespace quanvel
