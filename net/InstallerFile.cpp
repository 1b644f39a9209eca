/*
 * Opens a file as a checked stdio stream and computes the MD5 digest of such a stream with
 * OpenSSL, piece by piece, so that memory use does not grow with the file.
 */
#include "net/InstallerFile.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <array>

#include "platform/system/Files.h"

namespace {

constexpr std::size_t kPieceSize = 65536;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

net::OpenFile net::OpenInstallerFile(const std::filesystem::path& path) {
    OpenFile file(plat::OpenPrivateFile(path, "rb"));
    struct stat info {};
    // The file type comes from the open descriptor, so it describes the very file that later reads
    // use. On a refusal `file` closes the stream as it goes out of scope.
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    return file;
}

bool net::DigestOfFile(std::FILE* file, Md5Bytes& digest) {
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    // Starting from the beginning makes the digest independent of earlier reads. The stream is
    // left at its end, so a later reader must seek first.
    if (!context || std::fseek(file, 0, SEEK_SET) != 0 || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return false;
    }
    std::array<unsigned char, kPieceSize> piece;
    std::size_t read = 0;
    while ((read = std::fread(piece.data(), 1, piece.size(), file)) > 0) {
        if (EVP_DigestUpdate(context.get(), piece.data(), read) != 1) {
            return false;
        }
    }
    unsigned int length = 0;
    // fread gives 0 at the end and on an error alike; ferror tells them apart, so a half-read file
    // yields no digest.
    return !std::ferror(file) && EVP_DigestFinal_ex(context.get(), digest.data(), &length) == 1 &&
           length == digest.size();
}
