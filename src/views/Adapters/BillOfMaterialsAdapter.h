#pragma once

#include "src/data/Scene/Node.h"
#include "src/views/Adapters/AdapterBase.h"

#include <QByteArray>
#include <QString>

class QTableView;

namespace quanvel {

class BOMTableModel;

// Collects the bill of materials of the project's loudspeaker modules into the
// report table's model, with the project's title, venue, designer, version and
// notes, and produces the report: tab-separated text on the clipboard and an
// HTML page opened in the desktop's browser.
class BillOfMaterialsAdapter : public AdapterBase
{
    Q_OBJECT

public:
    // parent must be a QTableView whose model is a BOMTableModel; otherwise the
    // allocation check fails (logged, std::logic_error thrown).
    explicit BillOfMaterialsAdapter(QObject* parent);
    ~BillOfMaterialsAdapter() override;

    // Rebuilds the bill and the header values from the project. Without a
    // venue root, logs and leaves both as they were.
    void load();

    // Replaces "&", "<" and ">" by their HTML entities; each character once.
    static QString escapeHtml(const QString& text);
    // The report page as UTF-8, from the values of the last load.
    QByteArray buildHtmlReport() const;

public slots:
    // Loads, then puts the report text on the application clipboard.
    void buttonCopyClicked();
    // Loads, writes the report page and opens it; a page that cannot be
    // written is reported in a message box.
    void buttonPreviewClicked();

protected:
    // The root of the venue tree the bill is collected from.
    virtual Node::Ptr venueRoot() const;

private:
    QString clipboardText() const;
    // The file the next preview writes: "Report Preview.html" in the temporary
    // folder when that folder is the user's alone, else in a private folder
    // made inside it. Empty when no such place can be made.
    QString previewPath();
    void dropPrivateFolder();

    QString title;
    QString designer;
    QString version;
    QString venue;
    QString notes;
    QTableView* view = nullptr;
    BOMTableModel* model = nullptr;
    // Made on the first preview in a shared temporary folder (the parent);
    // removed, with the page in it, when the adapter goes.
    QString privateFolder;
    QString privateFolderParent;
};

} // namespace quanvel
