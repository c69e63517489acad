/*
 * Builds the array panel's translated choice texts once, on first use, and derives each
 * text-to-number map by inverting its number-to-text map, so both directions always hold the same
 * pairs. Texts are translated under the SpeakerTabAdapter context, so reverse lookups must use the
 * translated wording.
 */
#include "src/views/Adapters/SpeakerBeamOptions.h"

#include <QCoreApplication>

namespace quanvel::speaker_options {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SpeakerTabAdapter", text);
}

template <typename K, typename V>
std::map<V, K> inverted(const std::map<K, V>& map)
{
    std::map<V, K> out;
    // If two numbers shared one text, emplace keeps the first one met, the smaller number, since
    // std::map runs in key order.
    for (const auto& [key, value] : map)
        out.emplace(value, key);
    return out;
}

} // namespace

const std::map<int, QString>& BeamShapeTexts()
{
    static const std::map<int, QString> map{
        {0, tr("Steer / Spread")}, {1, tr("Flat Floor")}, {2, tr("Raked Floor")}};
    return map;
}

const std::map<QString, int>& BeamShapeNumbers()
{
    static const std::map<QString, int> map = inverted(BeamShapeTexts());
    return map;
}

const std::map<int, QString>& BeamCountTexts()
{
    static const std::map<int, QString> map{{1, tr("Single")}, {2, tr("Dual (Dante)")}};
    return map;
}

const std::map<QString, int>& BeamCounts()
{
    static const std::map<QString, int> map = inverted(BeamCountTexts());
    return map;
}

} // namespace quanvel::speaker_options
