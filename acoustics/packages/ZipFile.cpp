/*
 * Wraps a juce::ZipFile so that one package entry at a time can be handed out as a ZipStream.
 * getStream looks a name up, checks the directory's size, time and name, opens the entry and wraps
 * it in a buffered Impl sized to the whole entry, so later reads come from memory. ZipStream
 * decodes little-endian ints, floats and zero-terminated strings from that buffer. Short reads and
 * over-long skips do not fail: they record the first damage reason. whyNoStream repeats
 * getStream's checks one by one to give a reason phrase, and ends by calling getStream itself.
 * When the archive is null, every query answers with nothing.
 */
#include "acoustics/packages/ZipFile.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace quanvel::acoustics {

/// The whole entry in one buffer: the model is read as thousands of four-byte
/// values, each then a copy from memory instead of a call into the inflater.
class ZipFile::ZipStream::Impl : public juce::BufferedInputStream
{
public:
    // The true flag makes BufferedInputStream own and delete entryStream. A bufferSize equal to
    // the entry length lets one fill hold the whole entry.
    Impl(juce::InputStream* entryStream, int bufferSize)
        : juce::BufferedInputStream(entryStream, bufferSize, true)
    {
    }
    ~Impl() override = default;
};

namespace {
int bufferSizeFor(juce::InputStream& source)
{
    const auto length = source.getTotalLength();
    // An unknown (negative) length gives a buffer of 0, and any length above the cap gives the
    // cap. For example, -1 gives 0 and 100 MiB gives 67108864. The cap fits in an int, so the cast
    // cannot overflow.
    return int(std::clamp<juce::int64>(length, 0, juce::int64(ZipFile::maxEntrySize)));
}
} // namespace

ZipFile::ZipStream::ZipStream(std::unique_ptr<Impl> impl_) : impl(std::move(impl_)) {}

ZipFile::ZipStream::~ZipStream() = default;

std::unique_ptr<ZipFile::ZipStream> ZipFile::ZipStream::fromBytes(const void* data, size_t size)
{
    // The true flag makes the stream keep its own copy, so the caller's bytes may go away once
    // fromBytes returns. Impl then takes ownership of the stream.
    auto* source = new juce::MemoryInputStream(data, size, true);
    const int bufferSize = bufferSizeFor(*source);
    return std::make_unique<ZipStream>(std::make_unique<Impl>(source, bufferSize));
}

int ZipFile::ZipStream::read(void* buffer, int count)
{
    if (buffer == nullptr || !impl || count <= 0)
        return 0;
    const int got = impl->read(buffer, count);
    // Any shortfall, including a read at the very end, counts as damage. The max keeps a negative
    // result from reaching the caller.
    if (got < count)
        markDamaged("the entry ends early");
    return std::max(got, 0);
}

int32_t ZipFile::ZipStream::readInt()
{
    unsigned char b[4] = {};
    // A short read yields 0; read has already noted the damage.
    if (read(b, 4) != 4)
        return 0;
    // Bytes are assembled least significant first, so 01 00 00 00 gives 1 whatever the host byte
    // order.
    const uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return int32_t(u);
}

float ZipFile::ZipStream::readFloat()
{
    const int32_t bits = readInt();
    float value;
    static_assert(sizeof value == sizeof bits);
    // memcpy reinterprets the bits without aliasing problems. The 0 that readInt returns on a
    // short read becomes 0.0f.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string ZipFile::ZipStream::readString()
{
    std::string text;
    if (!impl)
        return text;
    char c = 0;
    // Reads go straight to impl, one byte at a time, rather than through read. Reaching the end
    // without a terminator returns what was read and marks nothing.
    while (impl->read(&c, 1) == 1 && c != 0)
        text.push_back(c);
    return text;
}

void ZipFile::ZipStream::skip(int64_t count)
{
    if (!impl || count <= 0)
        return;
    // A skip past the end notes damage, then skips only what is left.
    if (count > getRemaining())
        markDamaged("the entry ends early");
    impl->skipNextBytes(std::min(count, getRemaining()));
}

void ZipFile::ZipStream::markDamaged(const std::string& reason)
{
    // Later reasons never replace the first one, and an empty reason becomes a generic one, so
    // isDamaged stays true once it is set.
    if (damage.empty())
        damage = reason.empty() ? "damaged entry" : reason;
}

int64_t ZipFile::ZipStream::getRemaining() const
{
    // A negative count from the stream (unknown length) is reported as 0.
    return impl ? std::max<int64_t>(impl->getNumBytesRemaining(), 0) : 0;
}

ZipFile::ZipFile(std::string path_) : path(std::move(path_))
{
    if (path.empty())
        return;
    // Relative paths resolve against the working directory. A path that is not an existing file
    // leaves archive null.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
    if (file.existsAsFile())
        archive = std::make_unique<juce::ZipFile>(file);
}

ZipFile::ZipFile(std::unique_ptr<juce::InputStream> source, std::string path_) : path(std::move(path_))
{
    // The true flag makes juce::ZipFile own the released stream.
    if (source)
        archive = std::make_unique<juce::ZipFile>(source.release(), true);
}

ZipFile::~ZipFile() = default;

int ZipFile::getNumEntries() const
{
    return archive ? archive->getNumEntries() : 0;
}

ZipFile::EntryInfo ZipFile::getEntryInfo(int index) const
{
    EntryInfo info;
    if (!archive)
        return info;
    if (const auto* entry = archive->getEntry(index))
    {
        info.name = entry->filename.toStdString();
        // A negative size is stored as 0, so getStream refuses that entry as empty.
        info.size = uint64_t(std::max<juce::int64>(entry->uncompressedSize, 0));
        info.time = entry->fileTime.toMilliseconds();
    }
    return info;
}

std::unique_ptr<ZipFile::ZipStream> ZipFile::getStream(const std::string& name, bool ignoreCase)
{
    if (!archive)
        return nullptr;
    const int found = archive->getIndexOfFileName(juce::String::fromUTF8(name.c_str()), ignoreCase);
    const EntryInfo info = getEntryInfo(found);
    // An unknown name gives index -1, whose info stays at its defaults, so the size test refuses
    // it.
    if (info.size == 0 || info.time <= 0 || info.name.empty() || info.size > maxEntrySize)
        return nullptr;

    // The first entry that matches in size, time and name: the one found above
    // unless an earlier one is its exact twin.
    int index = -1;
    // The loop stops at the first entry that matches, because index is no longer negative.
    for (int i = 0; i < getNumEntries() && index < 0; ++i)
    {
        const EntryInfo candidate = getEntryInfo(i);
        if (candidate.size == info.size && candidate.time == info.time && candidate.name == info.name)
            index = i;
    }
    if (index < 0)
        return nullptr;

    std::unique_ptr<juce::InputStream> entryStream(archive->createStreamForEntry(index));
    // The opened stream's own length is checked again against the cap, apart from what the
    // directory claimed.
    if (!entryStream || entryStream->getTotalLength() > juce::int64(maxEntrySize))
        return nullptr;
    const int bufferSize = bufferSizeFor(*entryStream);
    return std::make_unique<ZipStream>(std::make_unique<ZipStream::Impl>(entryStream.release(), bufferSize));
}

std::string ZipFile::whyNoStream(const std::string& name, bool ignoreCase)
{
    if (!archive)
        return "is missing: the archive cannot be read";
    const int found = archive->getIndexOfFileName(juce::String::fromUTF8(name.c_str()), ignoreCase);
    if (found < 0)
        return "is missing";
    const EntryInfo info = getEntryInfo(found);
    // The checks run in the same order as getStream's. For example, an entry of 73400320 bytes
    // gives "is too large: 73400320 bytes, over the cap of 64 MiB".
    constexpr uint64_t mebibyte = 1024u * 1024u;
    if (info.size > maxEntrySize)
        return "is too large: " + std::to_string(info.size) + " bytes, over the cap of " +
               std::to_string(maxEntrySize / mebibyte) + " MiB";
    if (info.size == 0)
        return "is empty";
    if (info.time <= 0)
        return "is dated at or before 1970";
    // Calling getStream covers failures the directory cannot show, such as an entry that does not
    // open or an over-long stream.
    if (getStream(name, ignoreCase))
        return {};
    return "cannot be opened";
}

} // namespace quanvel::acoustics
