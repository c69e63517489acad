/*
 * Keeps per-point, per-band interference terms between sound arrays, charged against a shared byte
 * budget. When one array is replaced, inserted or removed, it updates those terms and a point's
 * band levels without summing every array again. findOneArrayChange compares array snapshots and
 * finds that single edit. ArrayTermsStep::make then plans the new row layout, reusing the old
 * terms in place or making new ones. ArrayTermsStep::update is called once per kept point; it
 * answers false where rounding would make the updated level unsure, so the caller must recompute
 * such a point another way.
 */
#include "acoustics/engine/ArrayTerms.h"

#include "acoustics/core/BandTables.h"
#include "acoustics/engine/BlockArrivals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quanvel::acoustics {
namespace {

// The float at or above a size, so that a size kept as a float never lets a
// level pass that the size itself would stop.
float roundedUp(double size)
{
    // Also true for NaN, which fails every comparison, so NaN becomes infinity.
    if (!(size <= static_cast<double>(std::numeric_limits<float>::max())))
        return std::numeric_limits<float>::infinity();
    const float near = static_cast<float>(size);
    // A cast may round down; moving one float up keeps the stored size at least the exact one.
    return static_cast<double>(near) >= size ? near : std::nextafter(near, std::numeric_limits<float>::infinity());
}

} // namespace

bool TermsBudget::take(std::size_t bytes)
{
    std::size_t used = used_.load();
    do
    {
        // Checked as used > limit - bytes so the sum cannot wrap. On a failed exchange, used is
        // reloaded and both checks run again against the new value.
        if (bytes > limit_.load() || used > limit_.load() - bytes)
            return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

void TermsBudget::give(std::size_t bytes)
{
    used_ -= bytes;
}

std::shared_ptr<ArrayTerms> ArrayTerms::make(std::size_t points, std::size_t arrays, std::vector<std::size_t> rows,
                                             const std::shared_ptr<TermsBudget>& budget,
                                             std::shared_ptr<ArrayTerms> spare)
{
    // Passes its own copy of spare, which makeUsing may move from.
    return makeUsing(points, arrays, std::move(rows), budget, spare);
}

std::shared_ptr<ArrayTerms> ArrayTerms::makeUsing(std::size_t points, std::size_t arrays,
                                                  std::vector<std::size_t> rows,
                                                  const std::shared_ptr<TermsBudget>& budget,
                                                  std::shared_ptr<ArrayTerms>& spare)
{
    if (!budget || arrays == 0 || points == 0)
        return nullptr;
    // Pads the row list with empty rows up to fewRows, so every terms object has at least that
    // many.
    rows.resize(std::max(rows.size(), fewRows), noArray);
    const std::size_t perPoint = bytesPerPoint(arrays, rows.size());
    // Refuses a point count whose byte total would overflow size_t.
    if (points > ~std::size_t(0) / perPoint)
        return nullptr;
    const std::size_t bytes = points * perPoint;
    // An array index that does not exist becomes an empty row instead of failing.
    for (auto& row : rows)
        if (row >= arrays)
            row = noArray;
    // The spare already holds its bytes of the budget.
    if (spare && spare.use_count() == 1 && spare->budget_ == budget && spare->bytes_ == bytes
        && spare->arrays_ == arrays && spare->points() == points && spare->rows_.size() == rows.size())
    {
        // The spare is reused only when no one else holds it and its budget and every size match.
        // It already holds its bytes of the budget, so nothing is taken again. Its kept flags are
        // cleared, so no stale point is read as valid.
        std::shared_ptr<ArrayTerms> taken = std::move(spare);
        taken->rows_ = std::move(rows);
        std::fill(taken->kept_.begin(), taken->kept_.end(), std::uint8_t(0));
        taken->updates = 0;
        return taken;
    }
    // A budget that has no room gives null; the caller may retry with fewer rows.
    if (!budget->take(bytes))
        return nullptr;
    return std::shared_ptr<ArrayTerms>(new ArrayTerms(points, arrays, std::move(rows), budget, bytes));
}

std::shared_ptr<ArrayTerms> ArrayTerms::makeWithEveryRow(std::size_t points, std::size_t arrays,
                                                         std::vector<std::size_t> rows,
                                                         const std::shared_ptr<TermsBudget>& budget,
                                                         std::shared_ptr<ArrayTerms> spare)
{
    // Example: for 4 arrays and rows {2, 2, 7}, the duplicate and the out-of-range 7 are dropped,
    // then the unnamed arrays follow in order, giving {2, 0, 1, 3}.
    std::vector<std::size_t> every;
    std::vector<bool> named(arrays, false);
    for (const std::size_t row : rows)
        if (row < arrays && !named[row])
        {
            named[row] = true;
            every.push_back(row);
        }
    for (std::size_t a = 0; a < arrays; ++a)
        if (!named[a])
            every.push_back(a);
    // A row for every array is tried only above fewRows and only for at most everyRowUpTo arrays.
    // When that fails or is not allowed, the rows the caller named first are kept.
    if (every.size() > fewRows && arrays <= everyRowUpTo)
        if (auto terms = makeUsing(points, arrays, every, budget, spare))
            return terms;
    every.resize(std::min(every.size(), fewRows));
    return makeUsing(points, arrays, std::move(every), budget, spare);
}

std::size_t ArrayTerms::bytesPerPoint(std::size_t arrays, std::size_t rows)
{
    // Per band, each slot is a double and the largest size is a float; the final byte is the
    // point's kept flag. This matches the three allocations in the constructor.
    return BandCount * (arrayTermSlots(arrays, rows) * sizeof(double) + sizeof(float)) + 1;
}

ArrayTerms::ArrayTerms(std::size_t points, std::size_t arrays, std::vector<std::size_t> rows,
                       std::shared_ptr<TermsBudget> budget, std::size_t bytes)
    : arrays_(arrays), rows_(std::move(rows)), budget_(std::move(budget)), bytes_(bytes)
{
    try
    {
        values_.reset(new double[points * valuesPerPoint()]);
        largest_.reset(new float[points * BandCount]);
        kept_.assign(points, 0);
    }
    catch (...)
    {
        // makeUsing took these bytes before construction, and the destructor will not run after a
        // throw, so they are returned here exactly once.
        budget_->give(bytes_);
        throw;
    }
}

ArrayTerms::~ArrayTerms()
{
    budget_->give(bytes_);
}

void ArrayTerms::setKept(std::size_t i, bool kept)
{
    kept_[i] = kept ? 1 : 0;
    // A freshly kept point starts its rounding bound at zero.
    if (kept)
        std::fill(largest_.get() + i * BandCount, largest_.get() + (i + 1) * BandCount, 0.0f);
}

std::size_t ArrayTerms::valuesPerPoint() const
{
    return BandCount * slotCount();
}

bool findOneArrayChange(const std::vector<ArraySnapshot>& before, const std::vector<ArraySnapshot>& now,
                        OneArrayChange& change)
{
    const std::size_t shorter = std::min(before.size(), now.size());
    std::size_t first = 0;
    // The first index where the two lists differ, or the shorter length when one is a prefix of
    // the other.
    while (first < shorter && sameArrivals(before[first], now[first]))
        ++first;
    // The rest must match, past the one array that differs.
    const auto restMatches = [&](std::size_t fromBefore, std::size_t fromNow) {
        if (before.size() - fromBefore != now.size() - fromNow)
            return false;
        for (std::size_t i = fromBefore, j = fromNow; i < before.size(); ++i, ++j)
            if (!sameArrivals(before[i], now[j]))
                return false;
        return true;
    };
    if (before.size() == now.size())
    {
        // With equal lengths, exactly one array must differ. If none differ (first == shorter),
        // there is no change.
        if (first == shorter || !restMatches(first + 1, first + 1))
            return false;
        change = {first, first};
        return true;
    }
    // Example: before [A, B, C], now [A, X, B, C] gives first = 1, and B, C match after it, so X
    // was inserted at 1. Appending at the end also passes, since both tails are empty.
    if (now.size() == before.size() + 1 && restMatches(first, first + 1))
    {
        change = {noArray, first};
        return true;
    }
    if (before.size() == now.size() + 1 && restMatches(first + 1, first))
    {
        change = {first, noArray};
        return true;
    }
    return false;
}

std::size_t OneArrayChange::placeNow(std::size_t at) const
{
    // Maps an index before the edit to its index now. After an insertion at now, indices from now
    // on move up by one. After a removal, the removed index has no place and later ones move down.
    // A replacement keeps every index.
    if (before == noArray)
        return at >= now ? at + 1 : at;
    if (now == noArray)
        return at == before ? noArray : at > before ? at - 1 : at;
    return at;
}

std::size_t OneArrayChange::placeBefore(std::size_t at) const
{
    // The inverse of placeNow.
    if (before == noArray)
        return at == now ? noArray : at > now ? at - 1 : at;
    if (now == noArray)
        return at >= before ? at + 1 : at;
    return at;
}

std::unique_ptr<ArrayTermsStep> ArrayTermsStep::make(const std::shared_ptr<ArrayTerms>& before,
                                                     const OneArrayChange& change, std::size_t arraysNow,
                                                     const std::shared_ptr<TermsBudget>& budget,
                                                     std::shared_ptr<ArrayTerms> spare)
{
    // A step needs terms to start from, a chain shorter than maxUpdates, at least two arrays now,
    // and a real edit.
    if (!before || before->updates >= maxUpdates || arraysNow < 2
        || (change.before == noArray && change.now == noArray))
        return nullptr;
    // An insertion means one fewer array before and a removal one more. These sizes and indices
    // must agree with the terms given, or there is no step.
    const std::size_t arraysBefore = arraysNow + (change.now == noArray ? 1 : 0) - (change.before == noArray ? 1 : 0);
    if (before->arrays() != arraysBefore || (change.before != noArray && change.before >= arraysBefore)
        || (change.now != noArray && change.now >= arraysNow))
        return nullptr;

    // The edited array's row first, then those of the arrays edited before
    // it; each row after is read from the row before of the same array.
    const std::vector<std::size_t> rowsBefore = before->rows();
    std::vector<std::size_t> wanted;
    std::size_t rowBefore = noArray;
    if (change.now != noArray)
        wanted.push_back(change.now);
    for (std::size_t q = 0; q < rowsBefore.size(); ++q)
    {
        if (rowsBefore[q] == noArray)
            continue;
        // The row of the replaced or removed array is not carried over. rowBefore remembers it so
        // update can read the old interference from it.
        if (rowsBefore[q] == change.before)
            rowBefore = q;
        else
            wanted.push_back(change.placeNow(rowsBefore[q]));
    }

    std::shared_ptr<ArrayTerms> after;
    // Nothing else holds them (the caller took them from the last result):
    // each point is read whole before it is written, so they can be updated
    // where they lie.
    if (before.use_count() == 1 && arraysNow == arraysBefore)
    {
        after = before;
        // In place, the row count stays as it was, so the new list is cut or padded with empty
        // rows to that count.
        wanted.resize(before->rowCount(), noArray);
        after->rows_ = wanted;
    }
    else if (!(after = ArrayTerms::makeUsing(before->points(), arraysNow, wanted, budget, spare)))
    {
        // Where others hold the terms before, fewer rows would lose more than
        // updating them where they lie once the caller lets go of them.
        if (before.use_count() > 1 && arraysNow == arraysBefore)
            return nullptr;
        // Second try with only the first fewRows rows, the edited array's row first among them.
        wanted.resize(std::min(wanted.size(), ArrayTerms::fewRows));
        if (!(after = ArrayTerms::makeUsing(before->points(), arraysNow, wanted, budget, spare)))
            return nullptr;
    }
    const std::vector<std::size_t>& rows = after->rows();
    std::vector<std::size_t> sources(rows.size(), noArray);
    // For each new row of an array that was neither edited nor removed, finds the old row of the
    // same array, mapped through placeNow. Rows of the edited array keep noArray, as update fills
    // them from the new sums.
    for (std::size_t q = 0; q < rows.size(); ++q)
        for (std::size_t r = 0; r < rowsBefore.size(); ++r)
            if (rows[q] != noArray && rows[q] != change.now && rowsBefore[r] != noArray
                && rowsBefore[r] != change.before && change.placeNow(rowsBefore[r]) == rows[q])
                sources[q] = r;
    // Counts steps since the terms were last made whole; makeUsing resets this to 0.
    after->updates = before->updates + 1;
    return std::unique_ptr<ArrayTermsStep>(
        new ArrayTermsStep(before, std::move(after), change, rowBefore, std::move(sources)));
}

ArrayTermsStep::ArrayTermsStep(std::shared_ptr<ArrayTerms> before, std::shared_ptr<ArrayTerms> after,
                               const OneArrayChange& change, std::size_t rowBefore, std::vector<std::size_t> rowSource)
    : before_(std::move(before)), after_(std::move(after)), change_(change), rowBefore_(rowBefore),
      rowSource_(std::move(rowSource))
{
}

bool ArrayTermsStep::update(std::size_t i, const BandMajorArrivals& now, const std::uint32_t* groupEnds,
                            const BandMajorArrivals* was, double* level)
{
    // Only a point whose old terms are kept can be updated.
    if (i >= before_->points() || i >= after_->points() || !before_->kept(i))
        return false;
    const std::size_t arraysBefore = before_->arrays(), arraysNow = after_->arrays();
    const std::size_t slotsBefore = before_->slotCount(), slotsNow = after_->slotCount();
    const std::size_t edited = change_.now;
    // Per worker, reused from point to point.
    thread_local std::vector<double> old, changed, wasRow, powers, next, levels;
    // The whole old point is copied out before anything is written, which is what allows after_ to
    // be the same object as before_.
    old.assign(before_->at(i), before_->at(i) + BandCount * slotsBefore);
    float largest[BandCount];
    std::copy(before_->largestSizes(i), before_->largestSizes(i) + BandCount, largest);
    changed.resize(BandCount * arraysNow);
    wasRow.resize(BandCount * arraysNow);
    powers.resize(BandCount);
    const bool sumBefore = needsArrivalsBefore();
    // When the sum needs the arrivals before and none are given, the step cannot be done.
    if (sumBefore && !was)
        return false;
    // As read below, changed holds per band the edited array's own term at its index and its
    // interference with each other array. wasRow holds that interference before, and powers holds
    // a magnitude used in the rounding bound.
    if (!sumBandMajorOfOneArray(now, groupEnds, arraysNow, edited, sumBefore ? was : nullptr, changed.data(),
                                wasRow.data(), powers.data()))
        return false;
    next.resize(BandCount * slotsNow);
    levels.resize(BandCount);
    const auto& rowsNow = after_->rows();
    for (std::size_t b = 0; b < BandCount; ++b)
    {
        const double* o = old.data() + b * slotsBefore;
        const double* c = changed.data() + b * arraysNow;
        const double* w = wasRow.data() + b * arraysNow;
        double* n = next.data() + b * slotsNow;
        // The edited array's interference with array h before: from its row
        // if it was kept, else from its arrivals before, none if it is new.
        const auto interferenceBefore = [&](std::size_t h) {
            if (change_.before == noArray)
                return 0.0;
            // Index h is in today's numbering, so it is mapped back with placeBefore before
            // indexing the old terms.
            return rowBefore_ != noArray ? o[arraysBefore * (1 + rowBefore_) + change_.placeBefore(h)] : w[h];
        };
        const double termsBefore = change_.before != noArray ? o[change_.before] : 0.0;
        double termsNow = edited != noArray ? c[edited] : 0.0;
        // Sums the magnitudes of everything added or taken away, as a bound on the rounding in
        // total.
        double size = std::abs(level[b]) + std::abs(termsBefore);
        for (std::size_t h = 0; h < arraysNow; ++h)
        {
            if (h == edited)
                continue;
            const double apartBefore = interferenceBefore(h);
            const double apartNow = edited != noArray ? c[h] : 0.0;
            termsNow += 2.0 * apartNow;
            size += 2.0 * (std::abs(apartBefore) + std::abs(apartNow));
            // Each other array's term moves by twice the change of its pair interference with the
            // edited array.
            n[h] = o[change_.placeBefore(h)] + 2.0 * (apartNow - apartBefore);
        }
        if (edited != noArray)
            n[edited] = termsNow;
        size += std::abs(termsNow);
        // Swaps the edited array's old term for its new one. For example, level 10, termsBefore 3
        // and termsNow 4 give 11.
        const double total = level[b] - termsBefore + termsNow;
        // The last level and every term carry the rounding of the largest
        // sums they came through since the terms were summed: a level that
        // fell far over earlier steps is held against those, not this one's.
        const double largestSize = std::max({static_cast<double>(largest[b]), size, powers[b]});
        // Also false for a level that is not a number.
        if (!(std::abs(total) >= sureShare * largestSize))
            return false;
        // An early false above leaves level and the stored point untouched. In newly made terms,
        // that point stays not kept.
        levels[b] = total;
        // Rounded up to a float so the bound carried into later steps never shrinks.
        largest[b] = roundedUp(largestSize);
        for (std::size_t q = 0; q < rowsNow.size(); ++q)
        {
            double* row = n + arraysNow * (1 + q);
            const std::size_t r = rowsNow[q];
            // Empty rows are zeroed so no old values linger in them.
            if (r == noArray)
                std::fill(row, row + arraysNow, 0.0);
            else if (r == edited)
                std::copy(c, c + arraysNow, row);
            else
            {
                // Other rows are copied from the same array's old row in old numbering. The edited
                // array's column is taken from its new sums.
                const double* source = o + arraysBefore * (1 + rowSource_[q]);
                for (std::size_t h = 0; h < arraysNow; ++h)
                    row[h] = h == edited ? c[r] : source[change_.placeBefore(h)];
            }
        }
    }
    // Results are written only after every band has passed the rounding check.
    std::copy(next.begin(), next.end(), after_->at(i));
    std::copy(largest, largest + BandCount, after_->largest_.get() + i * BandCount);
    after_->kept_[i] = 1;
    std::copy(levels.begin(), levels.end(), level);
    return true;
}

} // namespace quanvel::acoustics
