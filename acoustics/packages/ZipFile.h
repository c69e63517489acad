#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace juce {
class InputStream;
class ZipFile;
} // namespace juce

namespace quanvel::acoustics {

/// A loudspeaker package opened as a zip archive. A missing, unreadable or non-zip
/// file behaves as an archive without entries.
class ZipFile
{
public:
    /// What the archive directory says of one entry.
    struct EntryInfo
    {
        std::string name;
        uint64_t size = 0;
        int64_t time = 0; ///< milliseconds since 1970-01-01 00:00 UTC
    };

    /// A readable, little-endian stream over one entry, decompressed into memory
    /// once. Reads past the end give zero values and never fail; the stream notes
    /// the first sign of damage (a read past the end, an impossible length) so
    /// that readers can refuse a damaged entry instead of using its zeros.
    class ZipStream
    {
    public:
        class Impl;

        explicit ZipStream(std::unique_ptr<Impl> impl);
        /// A stream over bytes in memory (copied), as a package entry would give them.
        static std::unique_ptr<ZipStream> fromBytes(const void* data, size_t size);
        ~ZipStream();
        ZipStream(const ZipStream&) = delete;
        ZipStream& operator=(const ZipStream&) = delete;

        int read(void* buffer, int count);
        int32_t readInt();
        float readFloat();
        std::string readString();
        void skip(int64_t count);

        /// Bytes the entry still holds by its declared length (an upper bound:
        /// a damaged entry may deliver fewer).
        int64_t getRemaining() const;
        /// Why the entry is damaged; empty while it is not.
        const std::string& getDamage() const { return damage; }
        bool isDamaged() const { return !damage.empty(); }
        /// Notes a sign of damage; the first one is kept.
        void markDamaged(const std::string& reason);

    private:
        std::unique_ptr<Impl> impl;
        std::string damage;
    };

    explicit ZipFile(std::string path);
    /// An archive read from a stream (in-memory packages of tests and fuzzers).
    explicit ZipFile(std::unique_ptr<juce::InputStream> source, std::string path = {});
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    EntryInfo getEntryInfo(int index) const;
    int getNumEntries() const;
    /// The entry of exactly that name; empty when it is missing, empty, dated at or
    /// before 1970, or larger than maxEntrySize.
    std::unique_ptr<ZipStream> getStream(const std::string& name, bool ignoreCase = false);
    /// Why getStream gives nothing for that entry, as the end of a sentence ("is
    /// missing", "is empty", "is too large: ..."); empty when it would give a stream.
    std::string whyNoStream(const std::string& name, bool ignoreCase = false);
    const std::string& getPath() const { return path; }

    /// Entries are decompressed into memory whole; a directory that claims more
    /// than this for one entry is not believed. The largest real entry, a model
    /// with several 1-degree directivity grids, stays well below it.
    static constexpr uint64_t maxEntrySize = 64u * 1024u * 1024u;

private:
    std::unique_ptr<juce::ZipFile> archive;
    std::string path;
};

} // namespace quanvel::acoustics
