#include "net/SocketBio.h"

#include <string>

namespace {

int Write(BIO* bio, const char* bytes, int length) {
    BIO_clear_retry_flags(bio);
    const int sent = plat::send(static_cast<plat::SOCKET>(BIO_get_fd(bio, nullptr)), bytes, length, 0);
    if (sent == plat::SOCKET_ERROR && plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) {
        BIO_set_retry_write(bio);
    }
    return sent;
}

int Read(BIO* bio, char* bytes, int length) {
    BIO_clear_retry_flags(bio);
    const int received = plat::recv(static_cast<plat::SOCKET>(BIO_get_fd(bio, nullptr)), bytes, length, 0);
    if (received == plat::SOCKET_ERROR && plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) {
        BIO_set_retry_read(bio);
    }
    // Lets the TLS layer tell a peer that closed without a close_notify from one that is only slow.
    if (received == 0) {
        BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
    }
    return received;
}

int Puts(BIO* bio, const char* text) {
    return Write(bio, text, static_cast<int>(std::char_traits<char>::length(text)));
}

// Descriptor keeping, control and clean-up are those of OpenSSL's own socket BIO; only the transfers differ.
BIO_METHOD* MakeMethod() {
    const BIO_METHOD* socket = BIO_s_socket();
    BIO_METHOD* method =
        BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "talvik socket");
    if (!method) {
        return nullptr;
    }
    BIO_meth_set_write(method, Write);
    BIO_meth_set_read(method, Read);
    BIO_meth_set_puts(method, Puts);
    BIO_meth_set_ctrl(method, BIO_meth_get_ctrl(socket));
    BIO_meth_set_create(method, BIO_meth_get_create(socket));
    BIO_meth_set_destroy(method, BIO_meth_get_destroy(socket));
    return method;
}

}  // namespace

BIO* net::NewSocketBio(plat::SOCKET socket) {
    static BIO_METHOD* const method = MakeMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (bio) {
        BIO_set_fd(bio, socket, BIO_NOCLOSE);
    }
    return bio;
}
