/*
 * Converts scene-node values to and from the text stored in a PropertyMap. Every writer overwrites
 * the key's entry. Numbers go through streams fixed to the classic locale. Compound values use
 * bracketed forms: "(1,2,3)" for a vector, "(255,0,0,255)" for a colour, and four "| ... |" rows
 * for a matrix. Every reader first looks the key up and parses into a local. It copies into the
 * caller's variable only on success, so a failed read leaves that variable untouched.
 */
#include "src/data/PropertyMap.h"

#include <QRegularExpression>
#include <QString>

#include <locale>
#include <sstream>

namespace quanvel {

namespace {

// Default stream formatting (precision 6, general notation), with the classic
// locale so that no user setting changes the stored texts.
struct TextWriter : std::ostringstream
{
    // The locale is imbued at construction, before any output is written.
    TextWriter() { imbue(std::locale::classic()); }
};

struct TextReader : std::istringstream
{
    explicit TextReader(const std::string& text) : std::istringstream(text)
    {
        imbue(std::locale::classic());
    }
    // Extracts one non-blank character and checks it.
    bool expect(char wanted)
    {
        // Extraction skips whitespace. At the end of the text it fails, and the result is false.
        char c = 0;
        *this >> c;
        return !fail() && c == wanted;
    }
    // Unlike the stream's own good(), reaching the end of the text counts as success: reading
    // "1.5" to its end sets eofbit, yet the number was read.
    bool good() const { return !fail() && !bad(); }
};

// The pointer points into the map and stays valid only while that entry exists.
const std::string* find(const PropertyMap& map, const std::string& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Empty or non-numeric text sets failbit, and so does an int out of range such as "99999999999";
// value is then left unchanged.
template <typename Number>
bool readNumber(const PropertyMap& map, const std::string& key, Number& value)
{
    const std::string* text = find(map, key);
    if (!text)
        return false;
    TextReader in(*text);
    Number read{};
    in >> read;
    if (!in.good())
        return false;
    value = read;
    return true;
}

} // namespace

void setProperty(PropertyMap& map, const std::string& key, const std::string& value)
{
    map[key] = value;
}

void setProperty(PropertyMap& map, const std::string& key, const char* value)
{
    // A null pointer is stored as an empty string.
    map[key] = value ? value : "";
}

void setProperty(PropertyMap& map, const std::string& key, bool value)
{
    map[key] = value ? "true" : "false";
}

void setProperty(PropertyMap& map, const std::string& key, double value)
{
    TextWriter out;
    // Six significant digits: 0.1234567 is stored as "0.123457".
    out << value;
    map[key] = out.str();
}

void setProperty(PropertyMap& map, const std::string& key, int value)
{
    map[key] = std::to_string(value);
}

void setProperty(PropertyMap& map, const std::string& key, const QColor& value)
{
    TextWriter out;
    // Opaque red becomes "(255,0,0,255)", without spaces, as the reader's pattern requires.
    out << '(' << value.red() << ',' << value.green() << ',' << value.blue() << ',' << value.alpha() << ')';
    map[key] = out.str();
}

void setProperty(PropertyMap& map, const std::string& key, const math::Vector3T<double>& value)
{
    TextWriter out;
    out << '(' << value.x << ',' << value.y << ',' << value.z << ')';
    map[key] = out.str();
}

void setProperty(PropertyMap& map, const std::string& key, const math::Matrix4T& value)
{
    TextWriter out;
    // The identity matrix becomes "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |".
    for (int row = 0; row < 4; ++row) {
        out << "| ";
        for (int column = 0; column < 4; ++column)
            out << value(row, column) << ' ';
        out << '|';
    }
    map[key] = out.str();
}

bool getProperty(const PropertyMap& map, const std::string& key, std::string& value)
{
    const std::string* text = find(map, key);
    if (!text)
        return false;
    value = *text;
    return true;
}

bool getProperty(const PropertyMap& map, const std::string& key, bool& value)
{
    const std::string* text = find(map, key);
    if (!text)
        return false;
    // "True" or "1" also reads, as false.
    value = *text == "true";
    return true;
}

bool getProperty(const PropertyMap& map, const std::string& key, double& value)
{
    return readNumber(map, key, value);
}

bool getProperty(const PropertyMap& map, const std::string& key, int& value)
{
    return readNumber(map, key, value);
}

bool getProperty(const PropertyMap& map, const std::string& key, QColor& value)
{
    const std::string* text = find(map, key);
    if (!text)
        return false;
    static const QRegularExpression pattern(
        QStringLiteral("^\\((?<Red>\\d+),(?<Green>\\d+),(?<Blue>\\d+),(?<Alpha>\\d+)\\)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(*text));
    if (!match.hasMatch())
        return false;
    int channels[4] = {};
    const QString names[4] = {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                              QStringLiteral("Alpha")};
    bool inRange = true;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // A digit run too long for an int makes ok false, which gives the invalid colour, just as
        // a channel above 255 does.
        channels[i] = match.captured(names[i]).toInt(&ok);
        inRange = inRange && ok && channels[i] <= 255;
    }
    // A channel above 255 still reads: it gives the invalid colour the toolkit
    // makes of it, so that one odd colour does not cost the whole node (and
    // with it the whole project).
    value = inRange ? QColor(channels[0], channels[1], channels[2], channels[3]) : QColor();
    return true;
}

bool getProperty(const PropertyMap& map, const std::string& key, math::Vector3T<double>& value)
{
    const std::string* text = find(map, key);
    if (!text)
        return false;
    TextReader in(*text);
    math::Vector3T<double> read;
    // A failed number leaves the stream failed, so the next expect() returns false.
    if (!in.expect('('))
        return false;
    in >> read.x;
    if (!in.expect(','))
        return false;
    in >> read.y;
    if (!in.expect(','))
        return false;
    in >> read.z;
    if (!in.expect(')') || !in.good())
        return false;
    value = read;
    return true;
}

bool getProperty(const PropertyMap& map, const std::string& key, math::Matrix4T& value)
{
    const std::string* text = find(map, key);
    if (!text)
        return false;
    TextReader in(*text);
    math::Matrix4T read;
    for (int row = 0; row < 4; ++row) {
        // Each row's opening bar after the first is the second half of the "||" the writer leaves
        // between rows.
        if (!in.expect('|'))
            return false;
        for (int column = 0; column < 4; ++column)
            in >> read(row, column);
        if (!in.expect('|') || !in.good())
            return false;
    }
    // Only a matrix read whole replaces the target.
    value = read;
    return true;
}

} // namespace quanvel
