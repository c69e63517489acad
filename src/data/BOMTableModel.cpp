/*
 * Table model over its own copy of a bill of materials. setBom replaces the copy inside a model
 * reset, and rowCount pads the table to at least kMinimumRows. data answers the display and
 * alignment roles from getBomInfo and turns any exception into a logged empty value, so views
 * never see a throw.
 */
#include "src/data/BOMTableModel.h"

#include "src/data/Logging/TidewellLogger.h"

#include <algorithm>
#include <stdexcept>

namespace quanvel {

namespace {
// The names under which failures are reported; support matches log lines by them.
constexpr const char* kSource = "..\\..\\src\\data\\BOMTableModel";
// Reported with the failures of data and getBomInfo; these are fixed numbers that do not follow
// the code when it moves.
constexpr int kDataLine = 114;
constexpr int kGetBomInfoLine = 152;
} // namespace

BOMTableModel::BOMTableModel(QObject* parent) : QAbstractTableModel(parent) {}

BOMTableModel::~BOMTableModel() = default;

int BOMTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // A bill of 3 rows still reports 20 rows; a bill of 25 reports 25.
    return std::max(size(), kMinimumRows);
}

int BOMTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant BOMTableModel::data(const QModelIndex& index, int role) const
{
    try {
        if (role == Qt::TextAlignmentRole) {
            // Alignment is also answered for filler rows, because this check comes before the row
            // bound.
            if (index.column() >= 0 && index.column() < 3)
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            if (index.column() == 3)
                return int(Qt::AlignHCenter | Qt::AlignVCenter);
            return {};
        }
        // Rows at or past size() are filler rows and show no text.
        if (role != Qt::DisplayRole || index.row() >= size())
            return {};
        const acoustics::BOMInfo& row = getBomInfo(index.row());
        switch (index.column()) {
        case 0:
            return QString::fromStdString(row.name);
        case 1:
            return QString::fromStdString(row.sku);
        case 2:
            return QString::fromStdString(row.description);
        case 3:
            return static_cast<uint>(row.count);
        default:
            return {};
        }
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "data", kDataLine);
    }
    return {};
}

QVariant BOMTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("ITEM");
    case 1:
        return tr("SKU");
    case 2:
        return tr("DESCRIPTION");
    case 3:
        return tr("QUANTITY");
    default:
        return {};
    }
}

const acoustics::BOMInfo& BOMTableModel::getBomInfo(int i) const
{
    if (i < 0 || i >= size()) {
        const std::out_of_range error("Invalid index for table model");
        TidewellLogger::instance().logException(error, kSource, "getBomInfo", kGetBomInfoLine);
        // Logged before throwing, so callers other than data also leave a record.
        throw error;
    }
    return m_bom.at(static_cast<unsigned>(i));
}

void BOMTableModel::setBom(const acoustics::BOM& bom)
{
    beginResetModel();
    // Passing the model's own bill back skips the copy, but views still get the reset.
    if (&bom != &m_bom)
        m_bom = bom;
    endResetModel();
}

int BOMTableModel::size() const
{
    return static_cast<int>(m_bom.size());
}

} // namespace quanvel
