/*
 * Turns passwords into base64 text of a protected blob and reads such text back. Writing protects
 * the password under its purpose and then encodes the blob; reading decodes, checks for the blob
 * form and opens it, and the returned form tells the caller how the text was understood. Both
 * directions need the purpose built from the same setting name and server.
 */
#include "foundation/StoredPassword.h"

#include <openssl/evp.h>

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/system/DataProtection.h"

namespace {

std::string EncodeBase64(const std::vector<std::uint8_t>& bytes) {
    // Base64 gives 4 characters for each started group of 3 bytes, and EVP_EncodeBlock also writes
    // a closing NUL: 4 bytes need 4 * 2 + 1 = 9 places, and the resize below leaves 8 characters.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

// Checks strictly before decoding, because EVP_DecodeBlock skips blanks around the text. It also
// takes its length as an int, hence the INT_MAX limit.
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
    // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ==" yields 3 bytes, of which 2 are
    // dropped, leaving the single byte "A".
    const std::size_t padding = text.ends_with("==") ? 2 : (text.ends_with('=') ? 1 : 0);
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) - padding : 0);
    return bytes;
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string foundation::StoredPasswordPurpose(std::string_view settingName, std::string_view server) {
    std::string purpose(settingName);
    // The NUL keeps the two parts apart, so "ab" with "c" differs from "a" with "bc". It is added
    // for an empty server too; leaving it out there would change the purpose of values already
    // stored.
    purpose += '\0';
    purpose += server;
    return purpose;
}

std::string foundation::ProtectStoredPassword(std::string_view password, std::string_view purpose) {
    if (password.empty()) {
        return {};
    }
    std::vector<std::uint8_t> blob;
    return plat::CryptProtectData(BytesOf(password), BytesOf(purpose), &blob) ? EncodeBase64(blob) : std::string();
}

StoredPasswordForm foundation::ReadStoredPassword(std::string_view stored, std::string_view purpose,
                                                  std::string* password) {
    const std::vector<std::uint8_t> blob = DecodeBase64(stored);
    // A plain password may happen to be valid base64, so the decoded bytes must also have the blob
    // form before the text counts as protected.
    if (!plat::IsProtectedDataBlob(blob)) {
        password->assign(stored);
        return StoredPasswordForm::Plain;
    }
    std::vector<std::uint8_t> bytes;
    StoredPasswordForm form = StoredPasswordForm::Protected;
    // Every value stored since has a purpose, so one that opens without any was stored before. Only a value that
    // failed as data is tried so; one that failed for want of a usable key would fail the same way again.
    if (!plat::CryptUnprotectData(blob, BytesOf(purpose), &bytes)) {
        const bool unbound =
            plat::GetLastError() == plat::ERROR_INVALID_DATA && plat::CryptUnprotectData(blob, {}, &bytes);
        form = unbound ? StoredPasswordForm::Unbound : StoredPasswordForm::Unreadable;
    }
    password->assign(bytes.begin(), bytes.end());
    return form;
}
