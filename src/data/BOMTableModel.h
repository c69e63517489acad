#pragma once

#include "acoustics/packages/BOM.h"

#include <QAbstractTableModel>

namespace quanvel {

// The bill of materials as a four-column table: item, SKU, description and
// quantity. A short bill is followed by empty filler rows, so that the table
// always shows at least kMinimumRows lines.
class BOMTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kMinimumRows = 20;
    static constexpr int kColumns = 4;

    explicit BOMTableModel(QObject* parent = nullptr);
    ~BOMTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Texts are read as UTF-8; the quantity is an unsigned integer. Filler
    // rows are empty but aligned like the bill's rows.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Row i of the bill. An index outside the bill is logged and thrown as
    // std::out_of_range.
    const acoustics::BOMInfo& getBomInfo(int i) const;
    // Replaces the bill; views see one model reset.
    void setBom(const acoustics::BOM& bom);
    // The number of bill rows, without filler rows.
    int size() const;

private:
    acoustics::BOM m_bom;
};

} // namespace quanvel
