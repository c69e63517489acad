#include "src/views/Adapters/SplAdapter.h"

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/TesselateQuad.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerClusterNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Scene/TreeIter.h"
#include "src/data/SplTypes.h"
#include "src/math/FloatCompare.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace quanvel {

namespace {

void logError(const char* text)
{
    TidewellLogger::instance().log(LogLevel::Error, text);
}

ProjectSettings& settings()
{
    return ProjectDefinition::instance().settings();
}

bool isQuad(const std::shared_ptr<Node>& node)
{
    return std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
}

bool isSpeaker(const std::shared_ptr<Node>& node)
{
    return std::dynamic_pointer_cast<LoudspeakerClusterNode>(node) != nullptr;
}

// A plane counts as moved from this summed corner distance on.
constexpr double kMovedDistance = 5.551115123125783e-15;

} // namespace

SplAdapter::VisibilityBatch::VisibilityBatch(SplAdapter* adapter) : adapter_(adapter)
{
    if (adapter_)
        ++adapter_->visibilityBatches_;
}

SplAdapter::VisibilityBatch::~VisibilityBatch()
{
    if (!adapter_ || --adapter_->visibilityBatches_ > 0)
        return;
    if (adapter_->planesPending_)
        adapter_->FitPlanesNow();
    if (adapter_->visibilityPending_)
        adapter_->UpdateVisibilityAll();
}

SplAdapter::SplAdapter(SplPropertiesControl* control, QObject* parent)
    : AdapterBase(parent), splPropertiesControl_(control)
{
    colorScale_.setScheme(SplColorScale::kHueRampWithBlends);
    colorScale_.setRange(80.0, 110.0);
    uiMessenger_ = &fieldManager_.messenger(field::FieldManager::UiSide);
    fieldManager_.SetArrivalNotice(field::FieldManager::UiSide, [request = pollRequest_] { request->request(); });
    taskQueue_.SetCompletionNotice([request = pollRequest_] { request->request(); });
    taskQueue_.Start();
    connect(&pollTimer_, &QTimer::timeout, this, &SplAdapter::PollEngineMessages);
    if (!pollTimer_.isActive())
        pollTimer_.start(kPollIntervalMs);
    PushSettingsToControl();
}

SplAdapter::~SplAdapter()
{
    pollTimer_.stop();
    pollRequest_->forget();
    taskQueue_.Stop();
    splPropertiesControl_ = nullptr;
    CleanSplMaps(true);
}

field::FieldMessagePtr SplAdapter::Receive()
{
    return uiMessenger_->Receive();
}

void SplAdapter::Post(std::int32_t kind, const field::NodeList& nodes)
{
    uiMessenger_->Post(kind, nodes);
}

void SplAdapter::Post(std::int32_t kind, const field::FieldChunkList& chunks)
{
    uiMessenger_->Post(kind, chunks);
}

field::FieldMessagePtr SplAdapter::Checkout(const field::FieldChunkList& chunks)
{
    return uiMessenger_->Checkout(chunks);
}

field::IFieldMessenger* SplAdapter::engineMessenger()
{
    return &fieldManager_.messenger(field::FieldManager::AudioSide);
}

void SplAdapter::SetEngineSideNotice(std::function<void()> notice)
{
    fieldManager_.SetArrivalNotice(field::FieldManager::AudioSide, std::move(notice));
}

void SplAdapter::PollRequest::request()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (adapter_ == nullptr || queued_.exchange(true))
        return;
    // Posting an event is safe from any thread; one still queued when the
    // adapter is deleted is dropped with it. Called by name, so that nothing
    // of ours travels in the event: the thread sanitizer cannot see the
    // toolkit's own locking of its event queue, and would take a capture
    // written here and read on the user-interface thread for a race. What the
    // poll reads is ordered by this lock, which the taker takes first.
    QMetaObject::invokeMethod(adapter_, "TakePollRequest", Qt::QueuedConnection);
}

void SplAdapter::PollRequest::taken()
{
    std::lock_guard<std::mutex> guard(lock_);
    queued_ = false;
}

void SplAdapter::TakePollRequest()
{
    pollRequest_->taken();
    PollEngineMessages();
}

void SplAdapter::PollRequest::forget()
{
    std::lock_guard<std::mutex> guard(lock_);
    adapter_ = nullptr;
}

// ---------------------------------------------------------------- pairings

namespace {
template <typename Index, typename Key>
SplAdapter::PairingPtr lookUp(const Index& index, const Key* key)
{
    if (!key)
        return {};
    const auto found = index.find(key);
    return found == index.end() ? SplAdapter::PairingPtr{} : found->second;
}
} // namespace

SplAdapter::PairingPtr SplAdapter::FindPairing(const std::shared_ptr<Node>& node, const field::FieldChunkPtr& chunk,
                                               const std::shared_ptr<view::FieldEntity>& entity) const
{
    if (PairingPtr found = lookUp(pairingByNode_, node.get()))
        return found;
    if (PairingPtr found = lookUp(pairingByChunk_, chunk.get()))
        return found;
    return lookUp(pairingByEntity_, entity.get());
}

SplAdapter::PairingPtr SplAdapter::FindOrAddPairing(std::int32_t type, const std::shared_ptr<Node>& node,
                                                    const field::FieldChunkPtr& chunk,
                                                    const std::shared_ptr<view::FieldEntity>& entity)
{
    if (PairingPtr found = FindPairing(node, chunk, entity))
        return found;
    auto pairing = std::make_shared<UpdatePairing>();
    pairing->type = type;
    pairing->node = node;
    pairing->chunk = chunk;
    pairing->entity = entity;
    pairings_.push_back(pairing);
    if (node)
        pairingByNode_[node.get()] = pairing;
    if (chunk)
        pairingByChunk_[chunk.get()] = pairing;
    if (entity)
        pairingByEntity_[entity.get()] = pairing;
    if (type == Speaker && node)
        ++speakerPairings_;
    return pairing;
}

std::shared_ptr<view::FieldEntity> SplAdapter::MakeFieldEntity(const std::shared_ptr<Node>& node,
                                                               const field::FieldChunkPtr& chunk)
{
    const QString name = QStringLiteral("FieldEntity for %1")
                             .arg(node ? QString::fromStdString(node->name()) : QStringLiteral("null"));
    auto entity = std::make_shared<view::FieldEntity>(name.toStdString());
    if (!entity) {
        logError("Could not create FieldEntity in MakeFieldEntity");
        return {};
    }
    entity->setVisible(false);
    // Surface maps belong to the plan view, median planes to the side view.
    const bool sideView = chunk && chunk->kind == field::FieldChunk::MedianPlane;
    emit EntityUpdate(sideView, true, entity);
    return entity;
}

SplAdapter::PairingPtr SplAdapter::MakeSpeakerPairing(const std::shared_ptr<Node>& node)
{
    auto chunk = std::make_shared<field::FieldChunk>(field::FieldChunk::MedianPlane);
    auto entity = MakeFieldEntity(node, chunk);
    if (!chunk || !entity) {
        logError("Chunk or field entity not allocated in process speaker");
        return {};
    }
    return FindOrAddPairing(Speaker, node, chunk, entity);
}

void SplAdapter::RemovePairing(PairingPtr pairing, bool post)
{
    if (!pairing)
        return;
    if (pairing->entity) {
        emit EntityUpdate(true, false, pairing->entity);
        emit EntityUpdate(false, false, pairing->entity);
    }
    if (post) {
        if (pairing->chunk)
            Post(field::FieldMessage::ChunksRemoved, field::FieldChunkList{pairing->chunk});
        if (pairing->type == Speaker && pairing->node)
            Post(field::FieldMessage::SpeakerRemoved, field::NodeList{pairing->node});
    }
    ErasePairings(pairing->node, pairing->chunk, pairing->entity);
    if (SpeakerPairingCount() == 0)
        UpdateVisibilityAll();
}

void SplAdapter::ErasePairings(const std::shared_ptr<Node>& node, const field::FieldChunkPtr& chunk,
                               const std::shared_ptr<view::FieldEntity>& entity)
{
    std::vector<PairingPtr> leaving;
    for (PairingPtr found : {lookUp(pairingByNode_, node.get()), lookUp(pairingByChunk_, chunk.get()),
                             lookUp(pairingByEntity_, entity.get())})
        if (found && std::find(leaving.begin(), leaving.end(), found) == leaving.end())
            leaving.push_back(found);
    // Pairings of nothing are in no index.
    if (!node && !chunk && !entity)
        for (const PairingPtr& p : pairings_)
            if (!p->node && !p->chunk && !p->entity)
                leaving.push_back(p);
    for (const PairingPtr& p : leaving) {
        // Results still on their way for this chunk must not be painted.
        if (p->chunk)
            retiredChunkIds_.insert(p->chunk->id);
        if (p->node)
            pairingByNode_.erase(p->node.get());
        if (p->chunk)
            pairingByChunk_.erase(p->chunk.get());
        if (p->entity)
            pairingByEntity_.erase(p->entity.get());
        if (p->type == Speaker && p->node)
            --speakerPairings_;
        pairings_.erase(std::find(pairings_.begin(), pairings_.end(), p));
    }
}

int SplAdapter::SpeakerPairingCount() const
{
    // Only arrays get speaker pairings with a node (the median plane's has
    // none).
    return speakerPairings_;
}

void SplAdapter::ResetPairingEntity(const PairingPtr& pairing)
{
    if (pairing && pairing->entity)
        pairing->entity->Clear();
}

// ---------------------------------------------------------------- model changes

void SplAdapter::NodeChanged(int change, const std::shared_ptr<Node>& node)
{
    if (change == 1) {
        CleanSplMaps(false);
        return;
    }
    if (change < 2 || change > 4)
        return;
    const int action = change == 2 ? 1 : change == 3 ? 3 : 2;
    if (isSpeaker(node))
        ProcessSpeaker(action, node, true);
    else if (isQuad(node))
        ProcessSurface(action, node, true);
}

void SplAdapter::ProcessSurface(int action, const std::shared_ptr<Node>& node, bool post)
{
    if (action == 2) {
        RemovePairing(FindPairing(node, {}, {}), post);
        if (isQuad(node))
            SurfacesChanged();
        return;
    }
    if (action != 1 && action != 3)
        return;
    if (auto quad = std::dynamic_pointer_cast<QuadNode>(node)) {
        PairingPtr pairing = FindPairing(node, {}, {});
        bool isNew = false;
        if (!pairing) {
            auto chunk = std::make_shared<field::FieldChunk>(field::FieldChunk::Surface);
            auto entity = MakeFieldEntity(node, chunk);
            if (!chunk || !entity) {
                logError("Chunk or field entity not allocated in process surface");
                return;
            }
            pairing = FindOrAddPairing(Surface, node, chunk, entity);
            if (!pairing) {
                logError("UpdatePairing not allocated in process surface");
                return;
            }
            isNew = true;
        } else {
            pairing->nodeStamp = takeStamp();
        }
        // At listener height, whether or not the surface uses it for display.
        const double height = quad->listenerHeight();
        std::array<math::Vec3, 4> corners{quad->p1(), quad->p2(), quad->p3(), quad->p4()};
        for (math::Vec3& corner : corners)
            corner.z += height;
        QueueTessellation(pairing, settings().getSplResolution(), quad->localTransform(), isNew, post, corners);
        SurfacesChanged();
    }
    UpdateVisibilityAll();
}

void SplAdapter::ProcessSpeaker(int action, const std::shared_ptr<Node>& node, bool post)
{
    if (action == 2) {
        RemovePairing(FindPairing(node, {}, {}), post);
        if (SpeakerPairingCount() == 0) {
            if (medianPlaneChunk_)
                RemovePairing(FindPairing({}, medianPlaneChunk_, {}), true);
            medianPlaneChunk_.reset();
            for (const PairingPtr& p : std::vector<PairingPtr>(pairings_))
                ResetPairingEntity(p);
        } else if (autoCalculate_) {
            // The array's box has left the venue the other planes span.
            FitPlanes(true);
        }
        return;
    }
    if (action != 1 && action != 3)
        return;
    if (!medianPlaneChunk_) {
        PairingPtr all = MakeSpeakerPairing({});
        if (!all)
            logError("Cannot obtain median plane spl pairing");
        else
            medianPlaneChunk_ = all->chunk;
    }
    if (medianPlaneChunk_) {
        if (PairingPtr all = FindPairing({}, medianPlaneChunk_, {})) {
            all->planeDue = true;
            all->planeAsNew = true;
        }
    }

    if (!isSpeaker(node)) {
        FitPlanes(false);
        return;
    }
    PairingPtr pairing = FindPairing(node, {}, {});
    bool isNew = false;
    if (!pairing) {
        pairing = MakeSpeakerPairing(node);
        if (!pairing) {
            logError("UpdatePairing not allocated in process speaker");
            FitPlanes(false);
            return;
        }
        isNew = true;
    }
    if (post)
        Post(isNew ? field::FieldMessage::SpeakerAdded : field::FieldMessage::SpeakerChanged, field::NodeList{node});
    if (isNew) {
        pairing->planeDue = true;
        pairing->planeAsNew = true;
    } else {
        pairing->nodeStamp = takeStamp();
    }
    // The array is part of the venue every plane spans: with automatic
    // calculation all of them follow it, as a fresh load would fit them.
    FitPlanes(autoCalculate_);
    // The first array makes maps possible.
    if (isNew && SpeakerPairingCount() == 1)
        UpdateVisibilityAll();
}

void SplAdapter::TesselateSpeaker(const PairingPtr& pairing, bool isNew, bool post, const math::BBox& venue)
{
    if (!pairing) {
        logError("TesselateSpeaker called on nullptr");
        return;
    }
    if (!quadPoints_)
        return;
    const QuadPoints plane = quadPoints_(std::dynamic_pointer_cast<LoudspeakerClusterNode>(pairing->node), venue);
    const std::array<math::Vec3, 4> corners{plane.p1, plane.p2, plane.p3, plane.p4};
    double moved = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const double squared = (corners[i] - pairing->corners[i]).squaredLength();
        if (!math::IsNearlyZero(squared))
            moved += std::sqrt(squared);
    }
    pairing->corners = corners;
    if (moved >= kMovedDistance)
        QueueTessellation(pairing, settings().getSplResolution(), math::Mat4(), isNew, post, corners);
}

void SplAdapter::QueueTessellation(const PairingPtr& pairing, double resolution, const math::Mat4& transform,
                                   bool isNew, bool post, const std::array<math::Vec3, 4>& corners)
{
    if (!pairing || !pairing->chunk)
        return;
    field::FieldChunkPtr chunk = pairing->chunk;
    if (chunk->kind == field::FieldChunk::MedianPlane) {
        // The engine computes an array's own plane with that array alone.
        if (auto speaker = std::dynamic_pointer_cast<LoudspeakerClusterNode>(pairing->node))
            chunk->clusterId = speaker->getCluster() ? std::int64_t(speaker->getCluster()->getId()) : -1;
    }
    ++pairing->tessellationsPending;
    pairing->fittedResult.reset();
    std::weak_ptr<UpdatePairing> weakPairing = pairing;
    taskQueue_.Post(
        [chunk, resolution, transform, corners] {
            std::array<math::Vec3, 4> world;
            for (std::size_t i = 0; i < 4; ++i)
                world[i] = math::TransformPoint(transform, corners[i]);
            field::TesselateQuad(chunk, resolution, world[0], world[1], world[2], world[3]);
            std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
            chunk->transform = math::Mat4();
        },
        [this, weakPairing, chunk, isNew, post] {
            if (PairingPtr p = weakPairing.lock())
                --p->tessellationsPending;
            // A map removed meanwhile must not come back into the engine.
            if (post && !isRetired(chunk->id))
                Post(isNew ? field::FieldMessage::ChunksAdded : field::FieldMessage::ChunksUpdated,
                     field::FieldChunkList{chunk});
        });
}

void SplAdapter::SurfacesChanged()
{
    if (autoCalculate_)
        FitPlanes(true);
}

void SplAdapter::RetessellateSpeakers()
{
    planesEvery_ = true;
    FitPlanesNow();
}

void SplAdapter::FitPlanes(bool every)
{
    planesEvery_ = planesEvery_ || every;
    if (visibilityBatches_ > 0) {
        planesPending_ = true;
        return;
    }
    FitPlanesNow();
}

void SplAdapter::FitPlanesNow()
{
    const bool every = std::exchange(planesEvery_, false);
    planesPending_ = false;
    // Taken at the first plane that is fitted: it walks the whole venue.
    std::optional<math::BBox> venue;
    for (const PairingPtr& p : pairings_) {
        // Arrays' planes and the plane of all arrays.
        if (p->type != Speaker)
            continue;
        const bool due = every || p->planeDue;
        const bool asNew = std::exchange(p->planeAsNew, false);
        p->planeDue = false;
        if (!due)
            continue;
        if (!venue)
            venue = planeBox_ ? planeBox_() : math::BBox();
        TesselateSpeaker(p, asNew, true, *venue);
    }
}

void SplAdapter::CleanSplMaps(bool destroying)
{
    if (!ProjectDefinition::instance().venue().root()) {
        logError("Missing root node in clean SPL maps");
        return;
    }
    // At destruction nobody is left to receive removals: the broker goes with us.
    const bool post = !destroying;
    const VisibilityBatch batch(this);
    while (!pairings_.empty()) {
        const PairingPtr last = pairings_.back();
        const std::size_t before = pairings_.size();
        if (last->type == Surface && last->node)
            ProcessSurface(2, last->node, post);
        else if (last->type == Speaker && last->node)
            ProcessSpeaker(2, last->node, post);
        else
            RemovePairing(last, post);
        if (pairings_.size() >= before)
            RemovePairing(last, post);
    }
    currentSpeaker_.reset();
    medianPlaneChunk_.reset();
    if (!destroying) {
        if (splPropertiesControl_)
            splPropertiesControl_->setFrequencyLabel(QVariant(QString()));
        PushSettingsToControl();
    }
}

void SplAdapter::UpdateSplMaps(bool keepCurrentSpeaker)
{
    const std::shared_ptr<Node> current = currentSpeaker_;
    {
        // Ends before the current array comes back, as each map's own update did.
        const VisibilityBatch batch(this);
        CleanSplMaps(false);
        const std::shared_ptr<Node>& root = ProjectDefinition::instance().venue().root();
        if (!root) {
            logError("Missing root node in update SPL maps");
            return;
        }
        for (TreeIterT<std::shared_ptr<Node>> it(root); !it.atEnd(); it.next())
            if (isQuad(it.current()))
                ProcessSurface(1, it.current(), true);
        for (TreeIterT<std::shared_ptr<Node>> it(root); !it.atEnd(); it.next())
            if (isSpeaker(it.current()))
                ProcessSpeaker(1, it.current(), true);
    }
    if (keepCurrentSpeaker)
        currentSpeaker_ = current;
    // What the old maps left free goes back to the system once every new map
    // holds its result. Giving it back locks each heap while it runs: begun
    // earlier, it would hold up every thread that builds, sends or calculates
    // the new maps, for longer than all of that takes on a venue of many
    // maps (a calculation of the maps sent so far can end before the rest
    // are sent). What an earlier rebuild left, with its maps never all
    // calculated, goes now, so that such rebuilds do not pile it up.
    GiveMemoryBackIfDue();
    memoryToGiveBack_ = true;
    emit RebuildAll();
}

bool SplAdapter::EveryMapIsCurrent() const
{
    return std::all_of(pairings_.begin(), pairings_.end(),
                       [this](const PairingPtr& p) { return !p->chunk || ResultIsCurrent(*p); });
}

void SplAdapter::GiveMemoryBackIfDue()
{
    if (!std::exchange(memoryToGiveBack_, false))
        return;
    if (giveMemoryBack_)
        giveMemoryBack_();
}

void SplAdapter::Recalculate()
{
    RetessellateSpeakers();
    // Behind every tessellation queued so far.
    taskQueue_.Post({}, [this] { Post(field::FieldMessage::Recalculate); });
}

void SplAdapter::SetAutoCalculate(bool on)
{
    if (auto engine = CurrentAcousticsEngine())
        engine->setEnabled(on);
    autoCalculate_ = on;
    if (on)
        RetessellateSpeakers();
}

void SplAdapter::SetShowSplMap(bool on)
{
    if (auto engine = CurrentAcousticsEngine()) {
        if (on)
            engine->resume();
        else
            engine->pause();
    }
    showSplMap_ = on;
    Post(on ? field::FieldMessage::MapShown : field::FieldMessage::MapHidden);
    UpdateVisibilityAll();
}

void SplAdapter::SetCurrentSpeaker(const std::shared_ptr<Node>& node)
{
    currentSpeaker_ = node;
    UpdateVisibilityAll();
}

void SplAdapter::RefreshSpeaker(const std::shared_ptr<Node>& node)
{
    PairingPtr pairing = FindPairing(node, {}, {});
    if (pairing && pairing->entity) {
        ResetPairingEntity(pairing);
        ProcessSpeaker(3, node, true);
    }
}

void SplAdapter::HandleEntityVisibility(const std::shared_ptr<Node>& node)
{
    PairingPtr pairing = FindPairing(node, {}, {});
    if (!pairing) {
        logError("Null entity visibility in HandleEntityVisibility");
        return;
    }
    UpdateVisibility(pairing);
}

void SplAdapter::UpdateVisibility(const PairingPtr& p)
{
    UpdateVisibility(p, showSplMap_ && SpeakerPairingCount() >= 1);
}

void SplAdapter::UpdateVisibility(const PairingPtr& p, bool allowed)
{
    if (!p || !p->entity)
        return;
    bool wanted = false;
    if (auto quad = std::dynamic_pointer_cast<QuadNode>(p->node)) {
        // Only values computed after the surface's last change, and painted.
        wanted = allowed && quad->isVisible() && p->nodeStamp < p->resultStamp && p->resultStamp < p->entityStamp;
    } else {
        wanted = allowed && p->node == currentSpeaker_;
    }
    if (wanted != p->entity->isVisible())
        p->entity->setVisible(wanted);
}

void SplAdapter::UpdateVisibilityAll()
{
    if (visibilityBatches_ > 0) {
        visibilityPending_ = true;
        return;
    }
    visibilityPending_ = false;
    const bool allowed = showSplMap_ && SpeakerPairingCount() >= 1;
    for (const PairingPtr& p : std::vector<PairingPtr>(pairings_))
        UpdateVisibility(p, allowed);
}

// ---------------------------------------------------------------- results

bool SplAdapter::ResultIsCurrent(const UpdatePairing& pairing) const
{
    if (pairing.tessellationsPending > 0 || !pairing.chunk)
        return false;
    std::shared_ptr<acoustics::FieldPointsData> result;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(pairing.chunk->lock);
        result = pairing.chunk->currentResult;
    }
    if (!result)
        return false;
    // Asked after every poll while maps arrive: comparing every point of
    // every map each time cost more than painting them.
    if (pairing.fittedResult.lock() == result)
        return true;
    if (!pairing.chunk->ResultFits(*result))
        return false;
    pairing.fittedResult = result;
    return true;
}

void SplAdapter::PollEngineMessages()
{
    // One poll takes a bounded share, so that painting and input get their
    // turns; what it leaves is taken on the next turn of the event loop, not
    // a timer period later: a venue of many maps would otherwise wait a
    // period per hundred maps before its points reach the engine.
    const auto start = std::chrono::steady_clock::now();
    bool more = taskQueue_.ProcessCompleted(kCompletionsPerPoll);
    for (int handled = 0;; ++handled) {
        // A full share taken, or the pass's time spent: there are likely more. (Messages whose chunks
        // the engine side holds stay queued; polling for them at once would
        // only spin.)
        if (handled == kMessagesPerPoll || (handled > 0 && std::chrono::steady_clock::now() - start >= passBudget_)) {
            more = true;
            break;
        }
        field::FieldMessagePtr message = Receive();
        if (!message)
            break;
        if (message->kind == field::FieldMessage::ChunksUpdated) {
            for (const field::FieldChunkPtr& chunk : message->chunks) {
                if (!chunk)
                    continue;
                {
                    std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
                    if (chunk->pendingResult) {
                        chunk->currentResult = chunk->pendingResult;
                        chunk->pendingResult.reset();
                    }
                }
                if (PairingPtr pairing = FindPairing({}, chunk, {})) {
                    // A result of an earlier grid, or one that arrives while
                    // the node's new grid is still being made, is no result
                    // of the node as it stands.
                    if (ResultIsCurrent(*pairing))
                        pairing->resultStamp = takeStamp();
                } else {
                    logError("Unknown chunk returned from engine");
                }
                UpdateChunkToEntity(chunk);
            }
        } else if (message->kind == field::FieldMessage::CalculationFinished) {
            if (settings().getSplAutoAdjustRange())
                AutoAdjustRange();
        }
    }
    if (memoryToGiveBack_ && EveryMapIsCurrent())
        GiveMemoryBackIfDue();
    if (more)
        pollRequest_->request();
}

void SplAdapter::UpdateChunkToEntity(const field::FieldChunkPtr& chunk)
{
    if (!chunk || isRetired(chunk->id))
        return;
    PairingPtr pairing = FindPairing({}, chunk, {});
    // Painted now in the current band and range: no recolouring is owed.
    if (pairing)
        pairing->recolourDue = false;
    std::shared_ptr<acoustics::FieldPointsData> result;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
        result = chunk->currentResult;
    }
    // Only a result of the grid the chunk holds now: one of an earlier grid,
    // even of the same size, belongs to another place.
    if (!result || !chunk->ResultFits(*result))
        return;
    const ProjectSettings& s = settings();
    const double lower = s.getSplLowValue(), upper = s.getSplHighValue();
    const int mode = s.getSplOctaveMode();
    const double frequency = s.getSplFreqCtr();

    std::vector<acoustics::ValueEntry> values;
    if (auto dataSet = result->getDataSet()) {
        std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
        dataSet->getValues(values, mode, frequency);
    }
    // The levels of as many points as there are values.
    const std::size_t pointCount = result->size();
    std::vector<double> levels;
    levels.reserve(std::min(pointCount, values.size()));
    for (std::size_t i = 0; i < pointCount && i < values.size(); ++i)
        levels.push_back(values[i].value);
    if (!pairing) {
        logError("Cannot find pairing in UpdateChunkToEntity");
        return;
    }
    const bool paints = pairing->entity && pointCount > 0 && !levels.empty();
    // The points go along only with a new result: a recolouring needs none.
    const bool newResult = pairing->entityStamp < pairing->resultStamp;
    std::vector<math::Vec3> points;
    if (paints && newResult) {
        const std::vector<acoustics::FieldPoint> resultPoints = result->getPoints();
        points.reserve(resultPoints.size());
        for (const acoustics::FieldPoint& p : resultPoints)
            points.push_back({p.x, p.y, p.z});
    }
    if (paints) {
        std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
        if (!chunk->triangles.empty()) {
            if (newResult)
                pairing->entity->SetGeometry(points, chunk->triangles, chunk->columnIndices, chunk->rowIndices,
                                             chunk->gridColumns, chunk->gridRows);
            // The margins leave room for the scale's blends below and above the range.
            pairing->entity->SetSplValuesWithColorMap(levels, lower - 6.0, upper + 6.0,
                                                      ColourMapOf(lower - 6.0, upper + 6.0));
            pairing->entity->setTransform(chunk->transform);
        }
    }
    pairing->entityStamp = takeStamp();
    UpdateVisibility(pairing);
}

const QImage& SplAdapter::ColourMapOf(double min, double max)
{
    // One image for all maps of a range: made per map, a venue of many maps
    // spent more time on it than on its levels. It follows the scale, which
    // the range changes.
    const ColourMapKey key{min, max, colorScale_.minLevel(), colorScale_.maxLevel(), colorScale_.scheme()};
    if (colourMap_.isNull() || !(key == colourMapKey_)) {
        colourMap_ = view::FieldEntity::ColorMapImage(min, max, ColorFunctionOf(colorScale_));
        colourMapKey_ = key;
    }
    return colourMap_;
}

void SplAdapter::RepaintSplMaps()
{
    // A band change on a venue of thousands of maps recoloured them all in
    // its own event, for seconds. Until its turn comes, a map shows the band
    // and range it showed.
    for (const PairingPtr& p : pairings_)
        if (p->chunk)
            p->recolourDue = true;
    QueueRecolourPass();
}

void SplAdapter::QueueRecolourPass()
{
    if (std::exchange(recolourQueued_, true))
        return;
    QMetaObject::invokeMethod(this, "RecolourSome", Qt::QueuedConnection);
}

void SplAdapter::RecolourSome()
{
    recolourQueued_ = false;
    const auto start = std::chrono::steady_clock::now();
    int recoloured = 0;
    for (const bool shown : {true, false}) {
        for (const PairingPtr& p : std::vector<PairingPtr>(pairings_)) {
            if (!p->recolourDue || (p->entity && p->entity->isVisible()) != shown)
                continue;
            if (recoloured > 0 && std::chrono::steady_clock::now() - start >= passBudget_) {
                QueueRecolourPass();
                return;
            }
            // A map whose texels and colours stay as they were is not drawn
            // again: a range fit that finds the same range costs no frame.
            UpdateChunkToEntity(p->chunk);
            ++recoloured;
        }
    }
}

// ---------------------------------------------------------------- display settings

void SplAdapter::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value)
{
    if (eventType != ValueChanged)
        return;
    ProjectSettings& s = settings();
    if (name == QLatin1String("Spl_Mode")) {
        const int mode = SplTypes::ModeFromVariant(value);
        if (mode != s.getSplOctaveMode()) {
            s.setSplOctaveMode(mode);
            RepaintSplMaps();
        }
        if (s.getSplAutoAdjustRange())
            AutoAdjustRange();
    } else if (name == QLatin1String("Spl_Freq")) {
        const double frequency = value.toDouble();
        if (frequency >= 5.0 && !math::AlmostEqual(frequency, s.getSplFreqCtr())) {
            s.setSplFreqCtr(frequency);
            RepaintSplMaps();
        }
        if (s.getSplAutoAdjustRange())
            AutoAdjustRange();
    } else if (name == QLatin1String("Spl_Min_dB")) {
        SetSplRange(value.toDouble(), s.getSplHighValue());
    } else if (name == QLatin1String("Spl_Max_dB")) {
        SetSplRange(s.getSplLowValue(), value.toDouble());
    } else if (name == QLatin1String("Spl_Adjust_Spl_Range")) {
        AutoAdjustRange();
    } else if (name == QLatin1String("Spl_Auto_Adjust")) {
        const bool on = value.toBool();
        s.setSplAutoAdjustRange(on);
        if (on)
            AutoAdjustRange();
    } else if (name == QLatin1String("Spl_Relative_Or_Absolute")) {
        // A true value means absolute levels.
        s.setSplRelative(!value.toBool());
    } else if (name == QLatin1String("Spl_Res")) {
        const double resolution = value.toDouble();
        if (!math::AlmostEqual(resolution, s.getSplResolution())) {
            s.setSplResolution(resolution);
            UpdateSplMaps(true);
        }
    }
}

void SplAdapter::PushSettingsToControl()
{
    if (!splPropertiesControl_) {
        logError("Missing splPropertiesControl_");
        return;
    }
    const ProjectSettings& s = settings();
    splPropertiesControl_->updateBoundPropertyValue(QStringLiteral("Spl_Mode"), s.getSplOctaveMode());
    splPropertiesControl_->updateBoundPropertyValue(QStringLiteral("Spl_Freq"), s.getSplFreqCtr());
    splPropertiesControl_->updateBoundPropertyValue(QStringLiteral("Spl_Min_dB"), s.getSplLowValue());
    splPropertiesControl_->updateBoundPropertyValue(QStringLiteral("Spl_Max_dB"), s.getSplHighValue());
    splPropertiesControl_->updateBoundPropertyValue(QStringLiteral("Spl_Auto_Adjust"), s.getSplAutoAdjustRange());
    splPropertiesControl_->updateBoundPropertyValue(QStringLiteral("Spl_Res"), s.getSplResolution());
    PushColourMapToControl();
}

void SplAdapter::PushColourMapToControl()
{
    if (!splPropertiesControl_) {
        logError("Missing splPropertiesControl_");
        return;
    }
    const ProjectSettings& s = settings();
    colorScale_.setRange(s.getSplLowValue(), s.getSplHighValue());
    splPropertiesControl_->setSliderValues(s.getSplLowValue(), s.getSplHighValue());
    splPropertiesControl_->setColorMapFunction(ColorFunctionOf(colorScale_));
}

void SplAdapter::SetSplRange(double lower, double upper)
{
    ProjectSettings& s = settings();
    if (math::AlmostEqual(lower, s.getSplLowValue()) && math::AlmostEqual(upper, s.getSplHighValue()))
        return;
    lower = std::min(lower, upper);
    s.setSplLowValue(lower);
    s.setSplHighValue(upper);
    colorScale_.setRange(lower, upper);
    RepaintSplMaps();
    PushColourMapToControl();
}

void SplAdapter::AutoAdjustRange()
{
    const ProjectSettings& s = settings();
    std::vector<acoustics::ValueEntry> values;
    dataMax_ = std::numeric_limits<double>::lowest();
    for (const PairingPtr& p : pairings_) {
        if (!p->chunk || !p->entity || !p->entity->isVisible())
            continue;
        std::lock_guard<std::recursive_timed_mutex> lock(p->chunk->lock);
        const auto& result = p->chunk->currentResult;
        auto dataSet = result ? result->getDataSet() : nullptr;
        if (!dataSet)
            continue;
        // A map still to be recoloured knows only the levels of the band it
        // shows: its levels in the band asked for are taken now, which costs
        // a small part of its recolouring.
        if (p->recolourDue)
            dataSet->getValues(values, s.getSplOctaveMode(), s.getSplFreqCtr());
        double low = 0, high = 0;
        dataSet->getRange(low, high);
        dataMax_ = std::max(dataMax_, high);
    }
    // With no visible computed map, or levels this low, the range stays.
    if (!(dataMax_ > rangeSpan_))
        return;
    const double upper = std::round(std::min(132.0, dataMax_));
    const double lower = std::max(36.0, upper - rangeSpan_);
    SetSplRange(lower, upper);
    if (splPropertiesControl_)
        splPropertiesControl_->setSplRange(lower, upper);
    PushColourMapToControl();
}

} // namespace quanvel
