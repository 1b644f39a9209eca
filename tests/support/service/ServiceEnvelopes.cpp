/*
 * Builds the bytes of envelopes, confirmations, keep-alives and media as strings ready to send.
 * The JSON, reply and push envelopes set up a CPacketWriter and go through Serialized(); the
 * confirmation, keep-alive and media headers are formatted into a local buffer instead. Two header
 * lines, "c" and "sign", are inserted into the finished text.
 */
#include "tests/support/service/ServiceEnvelopes.h"

#include <cstdint>
#include <vector>

#include "foundation/NetworkAddressText.h"
#include "net/CPacketWriter.h"
#include "net/EnvelopeTemplates.h"
#include "net/MediaFrame.h"

namespace test {
namespace {

constexpr std::size_t kHeaderBufferSize = 1024;
constexpr std::size_t kDeflatedBodySize = 1024;

std::string Serialized(CPacketWriter& writer, const std::string& body) {
    if (!writer.Serialize(body)) {
        // A failed write gives an empty string, so callers can tell it from an envelope.
        return {};
    }
    const auto& bytes = writer.GetBody();
    // Built with explicit lengths, so zero bytes in a deflated or enciphered body survive.
    return writer.GetHeader() + std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string JsonEnvelope(const std::string& body, const std::string& cid, const std::string& rid,
                         const std::string& userName, const std::string& route) {
    CPacketWriter writer("json");
    writer.SetCid(cid);
    writer.SetRid(rid);
    writer.SetUserName(userName);
    writer.SetRt(route);
    return Serialized(writer, body);
}

std::string ReplyEnvelope(const std::string& body, const std::string& cid, const std::string& rid,
                          const ReplySigning& signing) {
    CPacketWriter writer(signing.contentType, signing.sender, signing.network);
    writer.SetCid(cid);
    writer.SetRid(rid);
    // The limit itself counts as large: a body of 1023 bytes goes as it is, one of 1024 is
    // deflated.
    writer.SetCompress(body.size() >= kDeflatedBodySize);
    writer.SetSigner(signing.signer);
    writer.SetEncryptionKey(signing.receiver);
    return Serialized(writer, body);
}

std::string PushEnvelope(const PushedCommand& command, const std::string& cid, const std::string& rid,
                         const std::string& route) {
    CPacketWriter writer("json", command.sender, "network");
    writer.SetCid(cid);
    writer.SetRid(rid);
    writer.SetRt(route);
    writer.SetSigner(command.signer);
    std::string envelope = Serialized(writer, command.body);
    // The writer has no "c" header, which only the service sends; the signature covers the body alone.
    const std::string firstLine = "MB\nct:json";
    // The prefix test also skips the empty text of a failed write, where an insert at position 10
    // would throw.
    if (command.c && envelope.starts_with(firstLine)) {
        // The line goes right behind the content type: "MB\nct:json\n..." becomes
        // "MB\nct:json\nc:1\n...".
        envelope.insert(firstLine.size(), "\nc:1");
    }
    return envelope;
}

std::string WithSignature(std::string envelope, const std::string& signature) {
    // The first blank line ends the header. "X\n\nbody" with signature "S" becomes
    // "X\nsign:S\n\nbody"; a text without a blank line is returned unchanged.
    if (const auto end = envelope.find("\n\n"); end != std::string::npos) {
        envelope.insert(end, "\nsign:" + signature);
    }
    return envelope;
}

std::string ConfirmEnvelope(const std::string& cid, const std::string& rid) {
    char text[kHeaderBufferSize];
    // The formatter's result is used as the text's length, so the string does not depend on a
    // terminating zero.
    return std::string(text, FormatConfirmHeader(text, sizeof text, "confirm", cid.c_str(), rid.c_str(), 0));
}

std::string KeepAliveEnvelope(const std::string& contentType, const std::string& userName, const std::string& network) {
    char text[kHeaderBufferSize];
    return std::string(
        text, FormatUserNetworkHeader(text, sizeof text, contentType.c_str(), userName.c_str(), network.c_str()));
}

std::string MediaEnvelope(const std::string& mid, const std::string& pid, unsigned duration,
                          const std::string& payload) {
    char text[kHeaderBufferSize];
    const std::size_t length = FormatMediaHeader(text, sizeof text, "supernode", nullptr, "a", mid.c_str(), pid.c_str(),
                                                 duration, static_cast<unsigned>(payload.size()));
    // The header already states the payload's size, so the payload must follow it unchanged.
    return std::string(text, length) + payload;
}

std::string MediaFrame(int mid, int pid, const std::string& payload) {
    std::uint8_t header[MediaFrameHeader::kSize];
    // The length field is a signed 16-bit number, so a payload may have at most 32767 bytes. `pid`
    // keeps its low 16 bits: 65537 is written as 1.
    WriteMediaFrame(header, sizeof header, static_cast<std::int16_t>(payload.size()), mid,
                    static_cast<std::uint16_t>(pid));
    return std::string(header, header + sizeof header) + payload;
}

CNetworkLocation UdpLocationOf(const sockaddr_in& address) {
    CNetworkLocation location;
    location.address = address;
    location.text = FormatAddress(address, 0, false, true);
    return location;
}

CNetworkLocation TcpLocationOf(const sockaddr_in& address, int rank) {
    // Starts from the UDP location, so the address and text are the same; the flag and the rank
    // tell the two apart.
    CNetworkLocation location = UdpLocationOf(address);
    location.tcp = true;
    location.rank = rank;
    return location;
}

}  // namespace test
