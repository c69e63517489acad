/*
 * Value types that render themselves as text: numbers in fixed notation with a chosen number of
 * decimals, and strings in double quotes. An entry joins a quoted key with its rendered values,
 * separated by commas. indent gives three spaces per depth level.
 */
#include "src/Export/XglcValues.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace quanvel {

floatN::floatN(float v, std::int8_t p) : value(v), precision(p) {}

std::string floatN::toString() const
{
    // The classic locale keeps '.' as decimal point whatever locale the
    // toolkit has set for the process; EASE reads only that form.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // A negative precision counts as zero decimals. For example floatN(2.5f, 2) gives 2.50.
    out << std::fixed << std::setprecision(precision < 0 ? 0 : precision)
        << static_cast<double>(value);
    return out.str();
}

stringVal::stringVal(std::string t) : text(std::move(t)) {}

std::string stringVal::toString() const
{
    // The text is written between quotes as it stands, with no escaping.
    return '"' + text + '"';
}

StringablePtr makeFloat(float value, std::int8_t precision)
{
    return std::make_shared<floatN>(value, precision);
}

StringablePtr makeString(std::string text)
{
    return std::make_shared<stringVal>(std::move(text));
}

XglcEntry::XglcEntry(std::string_view k, std::vector<StringablePtr> v)
    : key(k), values(std::move(v))
{
}

// For a key K with values 1.50 and "x" the result is "K", 1.50, "x". A null value leaves ", " with
// nothing after it, and an entry with no values is just the quoted key.
std::string XglcEntry::toString() const
{
    std::string text;
    text += '"';
    text.append(key.data(), key.size());
    text += '"';
    for (const auto& value : values) {
        text += ", ";
        if (value)
            text += value->toString();
    }
    return text;
}

// A depth of zero or less gives an empty string, and a depth of 2 gives six spaces.
std::string indent(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "   ";
    return text;
}

} // namespace quanvel
