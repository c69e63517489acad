#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QWidget>

#include <memory>

namespace quanvel {

class BillOfMaterialsAdapter;

// The report page: the bill of materials in a table, with the buttons that
// copy it to the clipboard and preview it in the browser.
class BillOfMaterialsTab : public QWidget, public IAppThemeListener
{
    Q_OBJECT

public:
    // Failures while building are logged and thrown on.
    explicit BillOfMaterialsTab(QWidget* parent = nullptr);
    ~BillOfMaterialsTab() override;

    // The main window loads the bill through it before it shows the page.
    BillOfMaterialsAdapter* adapter() const { return m_adapter; }

    void onThemeChanged(const UiTypes::UiTheme& theme) override;

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    BillOfMaterialsAdapter* m_adapter = nullptr;
};

} // namespace quanvel
