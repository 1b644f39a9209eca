#include "foundation/StoredPassword.h"

#include <openssl/evp.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/DataProtection.h"

namespace {

std::string EncodeBase64(const std::vector<std::uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

bool IsBase64Text(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0 || text.size() > INT_MAX) {
        return false;
    }
    const std::size_t padding = text.ends_with("==") ? 2 : (text.ends_with('=') ? 1 : 0);
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')) {
            return false;
        }
    }
    return true;
}

// The bytes of a strict base64 text (no blanks, "=" only as padding); empty when the text is not one.
std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    if (!IsBase64Text(text)) {
        return {};
    }
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    const std::size_t padding = text.ends_with("==") ? 2 : (text.ends_with('=') ? 1 : 0);
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) - padding : 0);
    return bytes;
}

}  // namespace

std::string foundation::ProtectStoredPassword(std::string_view password) {
    if (password.empty()) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(password.data());
    std::vector<std::uint8_t> blob;
    return plat::CryptProtectData({bytes, password.size()}, &blob) ? EncodeBase64(blob) : std::string();
}

StoredPasswordForm foundation::ReadStoredPassword(std::string_view stored, std::string* password) {
    const std::vector<std::uint8_t> blob = DecodeBase64(stored);
    if (!plat::IsProtectedDataBlob(blob)) {
        password->assign(stored);
        return StoredPasswordForm::Plain;
    }
    std::vector<std::uint8_t> bytes;
    if (!plat::CryptUnprotectData(blob, &bytes)) {
        password->clear();
        return StoredPasswordForm::Unreadable;
    }
    password->assign(bytes.begin(), bytes.end());
    return StoredPasswordForm::Protected;
}
