/*
 * Wraps codec packets in an Ogg file and lets an external decoder turn it into samples, so that a
 * test can check a stream against another implementation. OggStream puts headers and encoded
 * packets in order and computes their end positions; DecodeWithProgram passes such a list to
 * WriteOggFile, starts the decoder through RunProgram and reads back the raw file it left. A
 * failure at either step ends as an empty vector.
 */
#include "tests/audio/OggFile.h"

#include <ogg/ogg.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "tests/audio/CodecTestSupport.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace test {

namespace {

void WritePage(std::ofstream& file, const ogg_page& page) {
    file.write(reinterpret_cast<const char*>(page.header), page.header_len);
    file.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

bool WriteOggFile(const std::filesystem::path& path, const std::vector<OggPacket>& packets) {
    std::ofstream file(path, std::ios::binary);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5EED);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // libogg wants a mutable pointer, hence the copy; ogg_stream_packetin copies the bytes
        // again, so this one may end with the iteration.
        std::vector<std::uint8_t> bytes = packets[i].bytes;
        ogg_packet packet{};
        packet.packet = bytes.data();
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.e_o_s = i + 1 == packets.size() ? 1 : 0;
        packet.granulepos = packets[i].granulePosition;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        if (packets[i].header) {
            // Flushing ends the page even when it is nearly empty, so the next packet starts a new
            // one; pageout below waits until enough data has gathered.
            while (ogg_stream_flush(&stream, &page) != 0) {
                WritePage(file, page);
            }
        } else {
            while (ogg_stream_pageout(&stream, &page) != 0) {
                WritePage(file, page);
            }
        }
    }
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        WritePage(file, page);
    }
    ogg_stream_clear(&stream);
    return static_cast<bool>(file);
}

int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // posix_spawnp leaves the strings unmodified, and they live in `arguments` until the child
        // has ended.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A child ended by a signal has no exit code, so it also answers -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::vector<std::uint8_t> CommentHeader(std::string_view magic) {
    constexpr std::string_view kVendor = "talvik";
    std::vector<std::uint8_t> header(magic.begin(), magic.end());
    // The vendor length as 32 bits, little-endian: 6 becomes 6, 0, 0, 0. The four zeros after the
    // name are the comment count.
    header.insert(header.end(), {static_cast<std::uint8_t>(kVendor.size()), 0, 0, 0});
    header.insert(header.end(), kVendor.begin(), kVendor.end());
    header.insert(header.end(), {0, 0, 0, 0});
    return header;
}

std::vector<OggPacket> OggStream(const std::vector<std::vector<std::uint8_t>>& headers,
                                 const std::vector<RecordingFilter::Received>& packets, std::int64_t start,
                                 std::int64_t unitsPerMs) {
    std::vector<OggPacket> stream;
    for (const auto& header : headers) {
        stream.push_back({header, 0, true});
    }
    std::int64_t position = start;
    for (const auto& packet : packets) {
        // With start 312 and 48 units a millisecond, a first packet of 120 ms ends at 312 + 5760 =
        // 6072.
        position += packet.duration * unitsPerMs;
        stream.push_back({packet.bytes, position, false});
    }
    return stream;
}

std::vector<std::int16_t> DecodeWithProgram(const std::vector<OggPacket>& packets, std::vector<std::string> command) {
    TempFolder folder;
    if (!WriteOggFile(folder / "stream.ogg", packets)) {
        return {};
    }
    command.push_back((folder / "stream.ogg").string());
    command.push_back((folder / "decoded.raw").string());
    return RunProgram(command) == 0 ? ReadRawSamples(folder / "decoded.raw") : std::vector<std::int16_t>();
}

}  // namespace test
