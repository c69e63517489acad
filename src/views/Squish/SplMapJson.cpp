/*
 * Builds the JSON view of the SPL maps. splMapToJson copies the adapter's pairings, names each
 * one's type and, when it has a chunk, that chunk's destination and name; addPoints then adds the
 * chunk's computed points with their levels on the project's octave mode and centre frequency.
 * Pairings whose type or chunk kind has no text are skipped. The chunk's lock guards both the copy
 * of its result pointer and the read of its values.
 */
#include "src/views/Squish/SplMapJson.h"

#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/Node.h"
#include "src/views/Adapters/SplAdapter.h"

#include <QJsonArray>

#include <mutex>
#include <vector>

namespace quanvel {

namespace {

using Guard = std::lock_guard<std::recursive_timed_mutex>;

// Type codes 1–3 have names; any other code gives an empty string, and splMapToJson then skips the
// pairing.
QString typeText(std::int32_t type)
{
    switch (type) {
    case 1: return QStringLiteral("Surface");
    case 2: return QStringLiteral("Speaker");
    case 3: return QStringLiteral("Chunk");
    default: return QString();
    }
}

// Kind codes 0–3 have names; an unknown kind gives an empty string and drops the pairing.
QString destinationText(std::int32_t kind)
{
    switch (kind) {
    case 0: return QStringLiteral("none");
    case 1: return QStringLiteral("side");
    case 2: return QStringLiteral("plan");
    case 3: return QStringLiteral("all");
    default: return QString();
    }
}

// Adds "points" when the chunk holds a computed result.
void addPoints(QJsonObject& object, field::FieldChunk& chunk, int bandCode, double frequency)
{
    // The tessellation thread replaces a chunk's result under the chunk's
    // lock: the pointer is only ever copied under it.
    std::shared_ptr<acoustics::FieldPointsData> result;
    {
        const Guard guard(chunk.lock);
        result = chunk.currentResult;
    }
    // No result yet, or no data set: the object gets no "points" key at all, not an empty array.
    if (!result)
        return;
    std::shared_ptr<acoustics::DataSet> dataSet = result->getDataSet();
    if (!dataSet)
        return;
    std::vector<acoustics::ValueEntry> levels;
    {
        // Locked again for the read, as the result may be replaced between the two blocks; the
        // local shared pointers keep this result and its data set alive meanwhile.
        const Guard guard(chunk.lock);
        dataSet->getValues(levels, bandCode, frequency);
    }
    const std::vector<acoustics::FieldPoint> where = result->getPoints();
    QJsonArray points;
    // Points and levels pair by index up to the shorter list: 5 points with 3 levels give 3
    // entries.
    for (std::size_t i = 0; i < where.size() && i < levels.size(); ++i)
        points.append(QJsonObject{{QStringLiteral("x"), where[i].x},
                                  {QStringLiteral("y"), where[i].y},
                                  {QStringLiteral("z"), where[i].z},
                                  {QStringLiteral("spl"), levels[i].value}});
    object.insert(QStringLiteral("points"), points);
}

} // namespace

QJsonObject splMapToJson(const SplAdapter& adapter)
{
    const ProjectSettings& settings = ProjectDefinition::instance().settings();
    const int bandCode = settings.getSplOctaveMode();
    const double frequency = settings.getSplFreqCtr();

    // Records by value: they share node, chunk and entity with the adapter's.
    std::vector<SplAdapter::UpdatePairing> pairings;
    // Null pairing pointers are left out.
    for (const SplAdapter::PairingPtr& pairing : adapter.pairings())
        if (pairing)
            pairings.push_back(*pairing);

    QJsonArray list;
    for (const SplAdapter::UpdatePairing& pairing : pairings) {
        const QString type = typeText(pairing.type);
        if (type.isEmpty())
            continue;
        QJsonObject object{{QStringLiteral("type"), type}};
        // A pairing without a chunk is still listed, with only type and freq.
        if (pairing.chunk) {
            const QString destination = destinationText(pairing.chunk->kind);
            if (destination.isEmpty())
                continue;
            object.insert(QStringLiteral("destination"), destination);
            // Without a node only the median-plane chunk gets a name; other chunks go unnamed.
            if (pairing.node)
                object.insert(QStringLiteral("name"), QString::fromStdString(pairing.node->name()));
            else if (pairing.chunk->kind == field::FieldChunk::MedianPlane)
                object.insert(QStringLiteral("name"), QStringLiteral("MedialPlane"));
            addPoints(object, *pairing.chunk, bandCode, frequency);
        }
        // Every listed pairing carries the centre frequency, with points or without.
        object.insert(QStringLiteral("freq"), frequency);
        list.append(object);
    }
    return {{QStringLiteral("pairings"), list}};
}

} // namespace quanvel
