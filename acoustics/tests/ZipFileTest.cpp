/*
 * Tests ZipFile, which reads entries from an archive, and ZipStream, which reads an entry's bytes.
 * The archives are built in memory from a PackageSpec through lpkgen. The checks cover entry
 * lookup by name, entry info, and files that are missing or not archives. For streams they cover
 * little-endian reads that yield zero past the end and mark the stream damaged, skipping, and the
 * length-prefixed strings and counted point lists of readModelString and readModelPoints.
 */
#include "acoustics/packages/ModelReads.h"
#include "acoustics/packages/ZipFile.h"

#include "tools/lpkgen/PackageSpec.h"
#include "tools/lpkgen/RecordWriter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

using namespace quanvel::acoustics;
using quanvel::lpkgen::PackageSpec;
using quanvel::lpkgen::RecordWriter;

namespace {
std::unique_ptr<ZipFile> archiveOf(const PackageSpec& package)
{
    const auto bytes = quanvel::lpkgen::packageBytes(package);
    // The final true makes the memory stream keep its own copy, so the local bytes may go once
    // this returns.
    return std::make_unique<ZipFile>(std::make_unique<juce::MemoryInputStream>(bytes.data(), bytes.size(), true));
}

std::vector<char> text(const std::string& s)
{
    return std::vector<char>(s.begin(), s.end());
}

std::unique_ptr<ZipFile::ZipStream> streamOf(const std::vector<char>& bytes)
{
    return ZipFile::ZipStream::fromBytes(bytes.data(), bytes.size());
}
} // namespace

TEST(ZipFile, OpensEntriesByExactName)
{
    auto zip = archiveOf({{{"Main.xml", text("<Root/>")}, {"Data/M.spm", text("abc")}}});
    EXPECT_TRUE(zip->getStream("Main.xml"));
    // Names are matched case-sensitively unless the second argument is true, and only as whole
    // paths: the bare file name of Data/M.spm finds nothing.
    EXPECT_FALSE(zip->getStream("main.xml"));
    EXPECT_TRUE(zip->getStream("main.xml", true));
    EXPECT_FALSE(zip->getStream("M.spm"));
    EXPECT_EQ(zip->getStream("Data/M.spm")->readString(), "abc");
}

TEST(ZipFile, TwinNamesGiveTheFirstEntry)
{
    auto zip = archiveOf({{{"A", text("first")}, {"A", text("second!")}}});
    EXPECT_EQ(zip->getStream("A")->readString(), "first");
}

TEST(ZipFile, ZeroLengthEntryIsListedButNotOpened)
{
    auto zip = archiveOf({{{"Empty", {}}, {"Full", text("x")}}});
    EXPECT_EQ(zip->getEntryInfo(0).name, "Empty");
    EXPECT_EQ(zip->getEntryInfo(0).size, 0u);
    EXPECT_GT(zip->getEntryInfo(0).time, 0);
    // An empty entry appears in the listing with size 0 and a set time, yet getStream gives no
    // stream for it.
    EXPECT_FALSE(zip->getStream("Empty"));
    EXPECT_TRUE(zip->getStream("Full"));
}

TEST(ZipFile, EntryInfoOutOfRangeIsEmpty)
{
    auto zip = archiveOf({{{"A", text("x")}}});
    for (int index : {-1, 1, 1000})
    {
        const auto info = zip->getEntryInfo(index);
        // Negative and past-the-end indices both give an info with empty name, zero size and zero
        // time.
        EXPECT_TRUE(info.name.empty() && info.size == 0 && info.time == 0) << index;
    }
}

TEST(ZipFile, MissingOrNonZipFileHasNoEntries)
{
    juce::TemporaryFile notZip(".lpk");
    ASSERT_TRUE(notZip.getFile().replaceWithText("this is not a zip archive"));
    // A missing file, a text file and an empty path all give an archive with no entries.
    for (const std::string& path : {std::string("/nonexistent/x.lpk"), notZip.getFile().getFullPathName().toStdString(),
                                    std::string()})
    {
        ZipFile zip(path);
        EXPECT_EQ(zip.getNumEntries(), 0) << path;
        EXPECT_FALSE(zip.getStream("Main.xml")) << path;
    }
}

TEST(ZipStream, ReadsLittleEndianAndZeroesPastTheEnd)
{
    RecordWriter w;
    w.i32(-2).f32(1.5f).bytes("\x07\x00", 2);
    auto s = streamOf(w.data());
    EXPECT_EQ(s->readInt(), -2);
    EXPECT_EQ(s->readFloat(), 1.5f);
    EXPECT_FALSE(s->isDamaged());
    // A read of four bytes with two left consumes them, returns 0 and marks the stream damaged.
    // Further reads return zero too.
    EXPECT_EQ(s->readInt(), 0); // two bytes left: consumed, 0
    EXPECT_EQ(s->getRemaining(), 0);
    EXPECT_TRUE(s->isDamaged());
    EXPECT_EQ(s->readFloat(), 0.0f);
}

TEST(ZipStream, ReadStringStopsAtTheZeroByte)
{
    auto s = streamOf({'a', 'b', 0, 'c'});
    EXPECT_EQ(s->readString(), "ab");
    EXPECT_EQ(s->readString(), "c");
    EXPECT_FALSE(s->isDamaged());
}

TEST(ZipStream, SkipStopsAtTheEnd)
{
    auto s = streamOf({1, 2, 3, 4, 5});
    // A negative skip is ignored, so only skip(1) moves: 5 bytes become 4.
    s->skip(-3);
    s->skip(1);
    EXPECT_EQ(s->getRemaining(), 4);
    s->skip(100);
    EXPECT_EQ(s->getRemaining(), 0);
    EXPECT_TRUE(s->isDamaged());
}

TEST(ZipStream, ReadWithoutBufferCopiesNothing)
{
    auto s = streamOf({1, 2, 3, 4});
    // With no buffer nothing is read or consumed.
    EXPECT_EQ(s->read(nullptr, 4), 0);
    EXPECT_EQ(s->getRemaining(), 4);
}

TEST(ReadModelString, Cases)
{
    struct Case
    {
        const char* what;
        std::vector<char> bytes;
        std::string text;
        int64_t remaining;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"zero inside the length", {5, 0, 0, 0, 'A', 'B', 0, 'X', 'Y', '!'}, "AB", 1, false},
        {"length 0", {0, 0, 0, 0, 'Z'}, "", 1, false},
        {"length past the end", {9, 0, 0, 0, 'A', 'B'}, "AB", 0, true},
        {"negative length", {char(0xfb), char(0xff), char(0xff), char(0xff), 'A', 'B'}, "", 2, true},
        {"huge length", {char(0xff), char(0xff), char(0xff), 0x7f, 'A'}, "A", 0, true},
    };
    for (const auto& c : cases)
    {
        auto s = streamOf(c.bytes);
        EXPECT_EQ(readModelString(*s), c.text) << c.what;
        EXPECT_EQ(s->getRemaining(), c.remaining) << c.what;
        EXPECT_EQ(s->isDamaged(), c.damaged) << c.what;
    }
}

TEST(ReadModelPoints, ReadsCountedPointsAndRefusesCountsPastTheEnd)
{
    RecordWriter w;
    // A count of 2 points is followed by 3 floats per point, giving 6 values; the trailing 77 is
    // left unread.
    w.i32(2).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).i32(77);
    auto s = streamOf(w.data());
    const ValueArray points = readModelPoints(*s);
    ASSERT_EQ(points.getCount(), 6u);
    EXPECT_EQ(points[5], 6.0);
    EXPECT_EQ(s->readInt(), 77);
    EXPECT_FALSE(s->isDamaged());

    RecordWriter huge;
    huge.i32(0x7fffffff).f32(1);
    auto h = streamOf(huge.data());
    // A count beyond the entry reads only the floats present and marks the stream damaged.
    EXPECT_EQ(readModelPoints(*h).getCount(), 1u); // only what the entry holds
    EXPECT_TRUE(h->isDamaged());

    RecordWriter negative;
    negative.i32(-4).f32(1);
    auto n = streamOf(negative.data());
    EXPECT_EQ(readModelPoints(*n).getCount(), 0u);
    // A negative count yields no points and leaves the float after it unread.
    EXPECT_EQ(n->getRemaining(), 4);
}
