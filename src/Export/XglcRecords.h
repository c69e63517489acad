/*
 * Declares the record tree that a configuration file is written from. Each class holds the values
 * of its lines as public fields, which the builder sets, and a depth that sets its indentation in
 * steps of three spaces. The default depths trace the nesting: configuration 1, element 2, input
 * list 4, input 5, overrides and filter blocks 6, channel and filter header 7, filter 8, sample
 * 10. A document writes its header and then its configuration, and each record appends the text of
 * its children.
 */
#pragma once

// The record tree of an EASE GLL configuration file. Each record writes its
// own lines; nesting shows only through indentation and line order, and the
// number of nested items is written on the line that opens them.

#include "src/Export/XglcValues.h"

#include <string>
#include <vector>

namespace quanvel {

// One frequency sample of a filter; all three values default to zero with eight decimals.
class XglcSample
{
public:
    XglcSample();
    std::string toString() const;

    int depth = 10;
    floatN frequency;
    floatN real;
    floatN imaginary;
};

class XglcFilter
{
public:
    XglcFilter();
    std::string toString() const;

    int depth = 8;
    std::string name;
    std::string secondName;
    std::string kind;
    bool bypass = false;
    floatN gain;
    floatN delay;
    // Written in vector order after the filter's settings; its size supplies the count line.
    std::vector<XglcSample> samples;
    floatN timeSamples;
    floatN sampleRate;
};

class XglcChannel
{
public:
    XglcChannel();
    std::string toString() const;

    int depth = 7;
    bool bypass = false;
    floatN gain;
    floatN delay;
    bool invertPolarity = false;
    std::vector<XglcFilter> filters;
};

class XglcFilterHeader
{
public:
    XglcFilterHeader();
    std::string toString() const;

    int depth = 7;
    // The three fixed lines that open every filter block, set by the constructor.
    XglcEntry gfb;
    XglcEntry format;
    XglcEntry formatVersion;
};

// Has no constructor of its own: the name stays empty until the builder sets it.
class XglcOverrideFilter
{
public:
    std::string toString() const;

    int depth = 6;
    std::string name;
    XglcFilterHeader header;
    XglcChannel channel;
};

class XglcExternalFilter
{
public:
    XglcExternalFilter();
    std::string toString() const;

    int depth = 6;
    XglcEntry entry;
    XglcFilterHeader header;
    XglcChannel channel;
};

class XglcOverrides
{
public:
    std::string toString() const;

    int depth = 6;
    std::string internalFilter;
    std::string overrideSetting;
    std::vector<XglcOverrideFilter> filters;
};

class XglcInput
{
public:
    std::string toString() const;

    int depth = 5;
    XglcOverrides overrides;
    XglcExternalFilter external;
};

class XglcInputList
{
public:
    std::string toString() const;

    int depth = 4;
    std::vector<XglcInput> items;
};

class XglcElement
{
public:
    std::string toString() const;

    int depth = 2;
    stringVal boxType;
    floatN gain;
    stringVal inputConfig;
    XglcInputList inputs;
};

// The values of the "Used System" line of the configuration.
class XglcUsedSystem
{
public:
    std::vector<StringablePtr> values() const;

    stringVal model;
    stringVal version;
    // Compared with the CL keyword to decide whether the Cluster line is written.
    stringVal kind;
    floatN value;
    stringVal maker;
};

class XglcConfiguration
{
public:
    std::string toString() const;

    int depth = 1;
    XglcUsedSystem usedSystem;
    floatN angle;
    std::vector<XglcElement> elements;
    // Appears in the output only on the Cluster line, so it is not written for any other kind.
    stringVal name;
};

// Has no fields: it always writes the same three lines at depth 0.
class XglcHeader
{
public:
    std::string toString() const;
};

class XglcDocument
{
public:
    std::string toString() const;

    XglcHeader header;
    XglcConfiguration configuration;
};

} // namespace quanvel
