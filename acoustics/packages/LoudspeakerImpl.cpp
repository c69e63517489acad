/*
 * Implements the loudspeaker module: its deep copy, its locked index and mute state, and the
 * two-step setup of its acoustic model. setModel stores the polar, transducer and transformer
 * lists with null entries dropped and each list sorted by id. linkModel then makes the
 * transformers children of the module, attaches each transducer to its polar and transformer, and
 * moves it by the centring matrix. The copy clones transformers and transducers, shares polars and
 * EQ data, and links them again.
 */
#include "acoustics/packages/LoudspeakerImpl.h"

#include "src/math/Matrix4T.h"

#include <algorithm>

namespace quanvel::acoustics {

namespace {
using ModuleGuard = std::lock_guard<std::recursive_timed_mutex>;

template <typename List, typename Key>
void removeEmptyAndSort(List& list, Key key)
{
    // Nulls are dropped first because the comparator dereferences every entry.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    // std::sort is not stable, so entries with equal ids may end in any order.
    std::sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return key(*a) < key(*b); });
}
} // namespace

LoudspeakerImpl::LoudspeakerImpl(const LoudspeakerImpl& other)
    : Node(), Placement(), HardwareComponent(), Loudspeaker(), HardwareComponentImpl(other), polars(other.polars),
      muted(other.muted), maxBeams(other.maxBeams), algorithms(other.algorithms), eqData(other.eqData)
{
    // New objects, so the links made below attach to the copy's own transformers and transducers,
    // not to the other module's.
    for (const auto& t : other.transformers)
        transformers.push_back(std::make_shared<Transformer>(*t));
    for (const auto& t : other.transducers)
        transducers.push_back(std::make_shared<Transducer>(*t));
    // linked is not copied and starts false, so this call links the copy's own lists.
    linkModel();
}

int LoudspeakerImpl::getIndex() const
{
    ModuleGuard g(lock);
    return index;
}

void LoudspeakerImpl::setIndex(int value)
{
    ModuleGuard g(lock);
    index = value;
}

void LoudspeakerImpl::setMuted(bool value)
{
    ModuleGuard g(lock);
    muted = value;
}

bool LoudspeakerImpl::isMuted() const
{
    ModuleGuard g(lock);
    return muted;
}

void LoudspeakerImpl::toggleMuted()
{
    ModuleGuard g(lock);
    // The lock is held across both the read and the write, so no other writer falls between them;
    // the mutex is recursive, so the nested guards in setMuted and isMuted can take it again.
    setMuted(!isMuted());
}

bool LoudspeakerImpl::setModel(Polars newPolars, Transducers newTransducers, Transformers newTransformers)
{
    // A list holding only null entries passes this check and is stored empty.
    if (newPolars.empty() || newTransducers.empty() || newTransformers.empty())
        return false;
    removeEmptyAndSort(newPolars, [](const Polar& p) { return p.getId(); });
    removeEmptyAndSort(newTransducers, [](const Transducer& t) { return t.getIndex(); });
    removeEmptyAndSort(newTransformers, [](const Transformer& t) { return t.getTransformerId(); });
    polars = std::move(newPolars);
    transducers = std::move(newTransducers);
    transformers = std::move(newTransformers);
    return true;
}

bool LoudspeakerImpl::linkModel()
{
    // linked is set before the loop, so every later call returns false, however this one ends.
    if (linked || polars.empty() || transformers.empty() || transducers.empty())
        return false;
    linked = true;
    for (const auto& t : transformers)
        addChild(t);
    for (const auto& transducer : transducers)
    {
        // Linear searches by id; the first matching polar and the first matching transformer are
        // used.
        const auto polar = std::find_if(polars.begin(), polars.end(),
                                        [&](const auto& p) { return p->getId() == transducer->getPolarId(); });
        const auto transformer = std::find_if(transformers.begin(), transformers.end(), [&](const auto& t) {
            return t->getTransformerId() == transducer->getTransformerId();
        });
        // A transducer without a match stops linking here; transducers handled earlier stay
        // attached and later ones are left unattached.
        if (polar == polars.end() || transformer == transformers.end())
            return false;
        transducer->setPolar(*polar);
        (*transformer)->addChild(transducer);
        ModuleGuard g(transducer->getPlacementLock());
        // E.g. a centring shift of -0.3 in z moves a transducer from z 0.5 to 0.2.
        transducer->setPosition(math::TransformPoint(getCentringMatrix(), transducer->getPosition()));
    }
    return true;
}

} // namespace quanvel::acoustics
