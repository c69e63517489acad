#pragma once

#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldManager.h"
#include "src/data/Field/IFieldMessenger.h"
#include "src/Utility/LargeBlocks.h"
#include "src/data/ThreadedTaskQueue.h"
#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/Adapters/SplColorScale.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/Render/Entity.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace quanvel {

class LoudspeakerClusterNode;
class Node;
class SplPropertiesControl;

namespace view {
class FieldEntity;
}

// The user-interface side of the SPL map pipeline. It keeps one map per venue
// surface (at listener height, plan view), one per loudspeaker array (on its
// median plane, side view) and, while there is an array, one for the plane
// through all arrays. Each map pairs the model node with a field chunk and the
// entity that draws it. Model changes queue tessellations on a background
// thread; the finished chunks go to the engine side through the broker; a
// 50 ms poll takes the results back and paints them on the colour scale.
//
// Everything here runs on the user-interface thread, except the tessellation
// tasks, which touch only their chunk.
class SplAdapter : public AdapterBase, public field::IFieldMessenger, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 50;
    // What one poll takes at most: finished tessellations, engine messages.
    static constexpr int kCompletionsPerPoll = 100;
    static constexpr int kMessagesPerPoll = 10;
    // One pass of the poll, or of a recolouring of many maps, takes no more
    // messages or maps once it has run this long: the rest waits for the
    // next turn of the event loop, so that input and frames get theirs.
    static constexpr std::chrono::milliseconds kPassBudget{6};

    struct QuadPoints
    {
        math::Vec3 p1, p2, p3, p4;
    };
    // The box of the venue that the median planes span: taken once for every
    // fit of the planes, whatever their number.
    using PlaneBoxFunction = std::function<math::BBox()>;
    // The corners of an array's median plane across that box; for no array,
    // of the plane through all arrays.
    using QuadPointsFunction =
        std::function<QuadPoints(const std::shared_ptr<LoudspeakerClusterNode>&, const math::BBox& venue)>;

    enum PairingType : std::int32_t { Surface = 1, Speaker = 2 };

    struct UpdatePairing
    {
        std::int32_t type = Surface;
        std::shared_ptr<Node> node; // empty for the plane through all arrays
        field::FieldChunkPtr chunk;
        std::shared_ptr<view::FieldEntity> entity;
        // When the node last changed, when a result of the chunk's current
        // grid last arrived, when the entity was last updated from the chunk.
        std::uint64_t nodeStamp = 0;
        std::uint64_t resultStamp = 0;
        std::uint64_t entityStamp = 0;
        std::array<math::Vec3, 4> corners{};
        // Tessellations queued and not yet completed: until they are, no
        // result is one of the grid the node asks for.
        int tessellationsPending = 0;
        // A median plane to fit at the next fit of the planes, and whether its
        // chunk then goes to the engine side as a new one.
        bool planeDue = false;
        bool planeAsNew = false;
        // The map waits to be recoloured in the current band and range.
        bool recolourDue = false;
        // The chunk's result last found to be one of its grid; forgotten
        // when a new tessellation is queued.
        mutable std::weak_ptr<acoustics::FieldPointsData> fittedResult;
    };
    using PairingPtr = std::shared_ptr<UpdatePairing>;

    explicit SplAdapter(SplPropertiesControl* control, QObject* parent = nullptr);
    ~SplAdapter() override;

    // 1 everything changed, 2 added, 3 modified, 4 removed.
    void NodeChanged(int change, const std::shared_ptr<Node>& node);
    void UpdateSplMaps(bool keepCurrentSpeaker);
    void Recalculate();
    void SetAutoCalculate(bool on);
    void SetShowSplMap(bool on);
    void SetCurrentSpeaker(const std::shared_ptr<Node>& node);
    void RefreshSpeaker(const std::shared_ptr<Node>& node);
    void HandleEntityVisibility(const std::shared_ptr<Node>& node);
    void setQuadPointsFunction(QuadPointsFunction function) { quadPoints_ = std::move(function); }
    void setPlaneBoxFunction(PlaneBoxFunction function) { planeBox_ = std::move(function); }
    // How free memory goes back to the system after a rebuild of every map
    // (GiveFreeMemoryBack unless set).
    void setMemoryGiveBack(std::function<void()> giveBack) { giveMemoryBack_ = std::move(giveBack); }

    // Side 0 of the broker.
    field::FieldMessagePtr Receive() override;
    using field::IFieldMessenger::Post;
    void Post(std::int32_t kind, const field::NodeList& nodes) override;
    void Post(std::int32_t kind, const field::FieldChunkList& chunks) override;
    field::FieldMessagePtr Checkout(const field::FieldChunkList& chunks) override;
    // Side 1 of the broker, for the engine-side handler.
    field::IFieldMessenger* engineMessenger();
    // Called, on the posting thread, whenever a message has been queued for
    // the engine side (the main window wakes the handler with it).
    void SetEngineSideNotice(std::function<void()> notice);

    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;
    void PushSettingsToControl();

    const std::vector<PairingPtr>& pairings() const { return pairings_; }
    const field::FieldManager& broker() const { return fieldManager_; }
    bool isRetired(std::uint64_t chunkId) const { return retiredChunkIds_.count(chunkId) != 0; }
    bool autoCalculate() const { return autoCalculate_; }
    bool showSplMap() const { return showSplMap_; }
    const std::shared_ptr<Node>& currentSpeaker() const { return currentSpeaker_; }
    const field::FieldChunkPtr& medianPlaneChunk() const { return medianPlaneChunk_; }
    const SplColorScale& colorScale() const { return colorScale_; }
    double dataMax() const { return dataMax_; }

public slots:
    // Runs finished tessellations' completions, then takes the engine side's messages.
    void PollEngineMessages();
    // Fits the colour range to the highest level of the visible maps.
    void AutoAdjustRange();
    // Every map recoloured in the current band and range, spread over turns
    // of the event loop, the shown maps first.
    virtual void RepaintSplMaps();
    // Maps still wait for the recolouring a display setting asked for.
    bool recolouring() const { return recolourQueued_; }
    // kPassBudget unless set; a pass always goes one map or message forward.
    void setPassBudget(std::chrono::milliseconds budget) { passBudget_ = budget; }

private slots:
    // A poll asked for from another thread (PollRequest).
    void TakePollRequest();
    // One pass of the recolouring that RepaintSplMaps asked for.
    void RecolourSome();

signals:
    void RebuildAll();
    void EntityUpdate(bool sideView, bool add, quanvel::view::EntityPtr entity);

public:
    void UpdateChunkToEntity(const field::FieldChunkPtr& chunk);

    // Many maps added, changed or removed in one go (every map rebuilt or
    // cleared, a run of items pasted, deleted, moved, undone or redone): the
    // median planes are fitted to the venue and the visibility of all maps is
    // updated once, when the outermost batch ends, rather than after each
    // map. A null adapter makes an empty batch, and a batch that outlives its
    // adapter ends without it.
    class VisibilityBatch
    {
    public:
        explicit VisibilityBatch(SplAdapter* adapter);
        ~VisibilityBatch();
        VisibilityBatch(const VisibilityBatch&) = delete;
        VisibilityBatch& operator=(const VisibilityBatch&) = delete;

    private:
        QPointer<SplAdapter> adapter_;
    };

private:
    std::uint64_t takeStamp() { return stampCounter_++; }
    PairingPtr FindPairing(const std::shared_ptr<Node>& node, const field::FieldChunkPtr& chunk,
                           const std::shared_ptr<view::FieldEntity>& entity) const;
    PairingPtr FindOrAddPairing(std::int32_t type, const std::shared_ptr<Node>& node,
                                const field::FieldChunkPtr& chunk, const std::shared_ptr<view::FieldEntity>& entity);
    std::shared_ptr<view::FieldEntity> MakeFieldEntity(const std::shared_ptr<Node>& node,
                                                       const field::FieldChunkPtr& chunk);
    PairingPtr MakeSpeakerPairing(const std::shared_ptr<Node>& node);
    void RemovePairing(PairingPtr pairing, bool post);
    void ErasePairings(const std::shared_ptr<Node>& node, const field::FieldChunkPtr& chunk,
                       const std::shared_ptr<view::FieldEntity>& entity);
    int SpeakerPairingCount() const;
    void ResetPairingEntity(const PairingPtr& pairing);
    void ProcessSurface(int action, const std::shared_ptr<Node>& node, bool post);
    void ProcessSpeaker(int action, const std::shared_ptr<Node>& node, bool post);
    void TesselateSpeaker(const PairingPtr& pairing, bool isNew, bool post, const math::BBox& venue);
    void QueueTessellation(const PairingPtr& pairing, double resolution, const math::Mat4& transform, bool isNew,
                           bool post, const std::array<math::Vec3, 4>& corners);
    // Every median plane fitted to the venue now.
    void RetessellateSpeakers();
    // The planes marked due, or every plane, fitted to the venue: at once, or
    // when the outermost batch ends.
    void FitPlanes(bool every);
    void FitPlanesNow();
    // A surface added, changed or removed: with automatic calculation the
    // median planes, which span the venue, follow it.
    void SurfacesChanged();
    void CleanSplMaps(bool destroying);
    void UpdateVisibility(const PairingPtr& pairing);
    void UpdateVisibility(const PairingPtr& pairing, bool allowed);
    void UpdateVisibilityAll();
    void PushColourMapToControl();
    void SetSplRange(double lower, double upper);
    bool ResultIsCurrent(const UpdatePairing& pairing) const;
    void QueueRecolourPass();
    // The colour-map image of the maps for the range [min, max] and the
    // colour scale as it stands.
    const QImage& ColourMapOf(double min, double max);
    void GiveMemoryBackIfDue();
    bool EveryMapIsCurrent() const;

    // A poll asked for from any thread: a result or a finished tessellation
    // is taken up on the next turn of the event loop rather than on the
    // timer's next tick. Several requests before it runs make one poll.
    class PollRequest
    {
    public:
        explicit PollRequest(SplAdapter* adapter) : adapter_(adapter) {}
        void request();
        // The adapter is going: later requests do nothing.
        void forget();
        // On the user-interface thread, as the asked-for poll begins.
        void taken();

    private:
        std::mutex lock_;
        SplAdapter* adapter_;
        std::atomic<bool> queued_{false};
    };
    const std::shared_ptr<PollRequest> pollRequest_ = std::make_shared<PollRequest>(this);

    QTimer pollTimer_;
    field::FieldManager fieldManager_;
    field::IFieldMessenger* uiMessenger_ = nullptr;
    std::vector<PairingPtr> pairings_;
    // The pairings by what they pair (each node, chunk and entity is in one
    // pairing at most), and the count of arrays' pairings: a paste, delete,
    // undo or redo of many surfaces looks one up for each surface.
    std::unordered_map<const Node*, PairingPtr> pairingByNode_;
    std::unordered_map<const field::FieldChunk*, PairingPtr> pairingByChunk_;
    std::unordered_map<const view::FieldEntity*, PairingPtr> pairingByEntity_;
    int speakerPairings_ = 0;
    std::set<std::uint64_t> retiredChunkIds_;
    SplColorScale colorScale_;
    struct ColourMapKey
    {
        double min = 0, max = 0, scaleMin = 0, scaleMax = 0;
        std::int32_t scheme = 0;
        bool operator==(const ColourMapKey& o) const
        {
            return min == o.min && max == o.max && scaleMin == o.scaleMin && scaleMax == o.scaleMax &&
                   scheme == o.scheme;
        }
    };
    ColourMapKey colourMapKey_;
    QImage colourMap_;
    SplPropertiesControl* splPropertiesControl_ = nullptr;
    field::FieldChunkPtr medianPlaneChunk_;
    std::shared_ptr<Node> currentSpeaker_;
    QuadPointsFunction quadPoints_;
    PlaneBoxFunction planeBox_;
    bool autoCalculate_ = false;
    bool showSplMap_ = true;
    int visibilityBatches_ = 0;
    bool visibilityPending_ = false;
    bool planesPending_ = false;
    // A recolouring pass is queued.
    bool recolourQueued_ = false;
    std::chrono::milliseconds passBudget_ = kPassBudget;
    bool planesEvery_ = false;
    double dataMax_ = 0.0;
    double rangeSpan_ = 30.0;
    ThreadedTaskQueue taskQueue_;
    std::uint64_t stampCounter_ = 1;
    // A rebuild of every map left memory to give back.
    bool memoryToGiveBack_ = false;
    std::function<void()> giveMemoryBack_ = [] { GiveFreeMemoryBack(); };
};

} // namespace quanvel
