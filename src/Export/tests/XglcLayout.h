#pragma once

// The line layout of an exported ".xglc" file, written out from the format's
// own description, to check an export line by line: indentation, keywords,
// CR LF line ends, the counts and the number of samples per filter. Sample
// lines are matched by pattern (frequency with 3 decimals, real and imaginary
// with 9), every other line exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace quanvel::test {

// Splits on CR LF; a bare CR or LF, or a text not ended by CR LF, fails.
inline std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text does not end with CR LF";
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    for (const auto& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in: " << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << "bare CR in: " << line;
    }
    return lines;
}

// A number in fixed notation with exactly the given count of decimals.
inline bool fixedNumber(const std::string& token, std::size_t decimals, double& value)
{
    std::size_t i = token.size() > 0 && token[0] == '-' ? 1 : 0;
    const std::size_t point = token.find('.');
    if (point == std::string::npos || point == i || token.size() - point - 1 != decimals)
        return false;
    for (; i < token.size(); ++i) {
        if (i != point && !std::isdigit(static_cast<unsigned char>(token[i])))
            return false;
    }
    value = std::stod(token);
    return true;
}

// "Sample", frequency with 3 decimals, real and imaginary with 9.
inline bool sampleLine(const std::string& text, std::array<double, 3>& values)
{
    const std::string head = "\"Sample\", ";
    if (text.compare(0, head.size(), head) != 0)
        return false;
    std::vector<std::string> tokens;
    std::size_t start = head.size();
    for (;;) {
        const auto comma = text.find(", ", start);
        tokens.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 2;
    }
    return tokens.size() == 3 && fixedNumber(tokens[0], 3, values[0]) && fixedNumber(tokens[1], 9, values[1])
        && fixedNumber(tokens[2], 9, values[2]);
}

class XglcLayout
{
public:
    struct Line
    {
        int blanks;
        std::string text;
        bool sample;
    };

    // One array's file: the configuration name, the name in the "Filter"
    // lines, the number of override filters of each element and the number
    // of samples of each filter.
    XglcLayout(const std::string& configuration, const std::string& arrayName,
               const std::vector<std::size_t>& inputsPerElement, std::size_t samplesPerFilter)
    {
        add(0, "\"GLC\"");
        add(0, "\"Format\", \"GLL Configuration\"");
        add(0, "\"FormatVersion\", \"1.01\"");
        empty();
        add(0, "\"Configuration\"");
        add(3, "\"Used System\", \"Pyxo10 Powered Beam-steering Array Loudspeaker\", \"Pyxo10_v1.0\", \"CL\", "
               "1.00, \"Velkor Dizidididavu\"");
        add(3, "\"Cluster\", \"" + configuration + "\"");
        add(3, "\"Angle\", 0.00");
        add(3, "\"Elements\", " + std::to_string(inputsPerElement.size()));
        for (std::size_t inputs : inputsPerElement) {
            add(6, "\"Element\"");
            add(9, "\"Box Type\", \"Single Pyxo10 v01\"");
            add(9, "\"Gain\", 0.00");
            add(9, "\"Input Config\", \"InputConfigDefault\"");
            add(12, "\"Inputs\", 1");
            add(15, "\"Input\"");
            add(18, "\"Internal Filter\", \"keyFilterDef\"");
            add(18, "\"Override Setting\", \"*Pyxo10 Array\"");
            add(18, "\"Internal Filters To Override\", " + std::to_string(inputs));
            for (std::size_t j = 1; j <= inputs; ++j) {
                const std::string name = j == 1 ? "Top" : j == 12 ? "Bottom" : std::to_string(j);
                add(18, "\"Override Internal Filter\", \"" + name + "\"");
                filterHeaderAndChannel(1, arrayName, samplesPerFilter);
                empty();
            }
            add(18, "\"External Filter\"");
            filterHeaderAndChannel(0, arrayName, 0);
            empty();
        }
    }

    std::size_t size() const { return lines.size(); }

    // Compares line by line and stops at the first difference; answers the
    // values of every sample line.
    std::vector<std::array<double, 3>> check(const std::vector<std::string>& actual) const
    {
        std::vector<std::array<double, 3>> values;
        EXPECT_EQ(actual.size(), lines.size());
        const std::size_t n = std::min(actual.size(), lines.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Line& want = lines[i];
            const std::string& got = actual[i];
            const std::string blanks(static_cast<std::size_t>(want.blanks), ' ');
            if (got.compare(0, blanks.size(), blanks) != 0
                || (got.size() > blanks.size() && got[blanks.size()] == ' ')) {
                ADD_FAILURE() << "line " << i + 1 << " should have " << want.blanks << " blanks: [" << got << "]";
                return values;
            }
            const std::string text = got.substr(blanks.size());
            if (want.sample) {
                std::array<double, 3> v{};
                if (!sampleLine(text, v)) {
                    ADD_FAILURE() << "line " << i + 1 << " is no sample line: [" << got << "]";
                    return values;
                }
                values.push_back(v);
            } else if (text != want.text) {
                ADD_FAILURE() << "line " << i + 1 << ": [" << got << "] should be [" << blanks << want.text << "]";
                return values;
            }
        }
        return values;
    }

private:
    void add(int blanks, std::string text) { lines.push_back({blanks, std::move(text), false}); }
    void empty() { lines.push_back({0, "", false}); }

    // The block of one override filter or of the external filter.
    void filterHeaderAndChannel(std::size_t filters, const std::string& arrayName, std::size_t samplesPerFilter)
    {
        add(21, "\"GFB\"");
        add(21, "\"Format\", \"General Lspk\"");
        add(21, "\"FormatVersion\", \"1.0\"");
        empty();
        add(21, "\"Bypass\", \"No\"");
        add(21, "\"Gain\", 0.00");
        add(21, "\"Delay\", 0.00");
        add(21, "\"Invert Polarity\", \"No\"");
        empty();
        add(21, "\"Filters\", " + std::to_string(filters));
        for (std::size_t f = 0; f < filters; ++f) {
            add(24, "\"Filter\", \"" + arrayName + "\", \"\"");
            add(27, "\"Kind of Filter\", \"FIR Filter\"");
            add(27, "\"Bypass\", \"No\"");
            add(27, "\"Gain\", 0.00");
            add(27, "\"Delay\", 0.00");
            add(27, "\"Frequency Samples\", " + std::to_string(samplesPerFilter));
            add(27, "\"Time Samples\", 1024");
            add(27, "\"Sample Rate\", 48000.00");
            for (std::size_t i = 0; i < samplesPerFilter; ++i)
                lines.push_back({30, "", true});
        }
    }

    std::vector<Line> lines;
};

} // namespace quanvel::test
