#pragma once

#include <string>
#include <vector>

namespace quanvel::acoustics {

/// One orderable item of a bill of materials. Rows compare by name, SKU and
/// description; the count takes no part in equality.
class BOMInfo
{
public:
    BOMInfo() = default;
    BOMInfo(std::string name, std::string sku, std::string description, int count = 1);
    virtual ~BOMInfo() = default;

    bool operator==(const BOMInfo& other) const;
    bool operator!=(const BOMInfo& other) const { return !(*this == other); }

    std::string name;
    std::string sku;
    std::string description;
    int count = 1;
};

/// The items a component consists of, in the order they were first seen; no two
/// rows are equal.
class BOM
{
public:
    virtual ~BOM() = default;

    void add(const BOMInfo& row);
    void merge(const BOM& other);

    /// The row at index, or a shared empty row (count 1) past the end.
    const BOMInfo& at(unsigned index) const;
    size_t size() const { return rows.size(); }
    void clear() { rows.clear(); }

private:
    BOMInfo* find(const BOMInfo& row);

    std::vector<BOMInfo> rows;
};

} // namespace quanvel::acoustics
