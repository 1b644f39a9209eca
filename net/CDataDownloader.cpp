/*
 * Collects a body piece by piece and joins it once at the end, so the growing data is not copied
 * again for every piece. A deriving class reads with ReadPieceFrom while it gives Piece, then
 * joins or drops the pieces. NotifyDone has to come after JoinPieces, because the callback fetches
 * the result through GetBuffer.
 */
#include "net/CDataDownloader.h"

#include "net/CFileDownloader.h"

namespace {

constexpr plat::DWORD kPieceSize = 65536;

}  // namespace

CDataDownloader::CDataDownloader(Callback callback) : m_callback(std::move(callback)) {}

SharedBytes CDataDownloader::GetBuffer(std::size_t& size) const {
    size = m_size;
    return m_data;
}

CDataDownloader::PieceResult CDataDownloader::ReadPieceFrom(CFileDownloader& source, std::uint64_t limit,
                                                            std::uint64_t expected) {
    std::vector<std::uint8_t> piece(kPieceSize);
    plat::DWORD read = 0;
    if (!source.ReadPiece(piece.data(), kPieceSize, read)) {
        return PieceResult::Failed;
    }
    if (read == 0) {
        // A body that ends before its announced length is cut, not complete.
        return expected != 0 && m_piecesSize < expected ? PieceResult::Failed : PieceResult::End;
    }
    piece.resize(read);
    m_pieces.push_back(std::move(piece));
    m_piecesSize += read;
    // The piece that passes the limit is already kept: with a limit of 100000, the second full
    // piece makes 131072 and gives TooLarge.
    return limit != 0 && m_piecesSize > limit ? PieceResult::TooLarge : PieceResult::Piece;
}

void CDataDownloader::JoinPieces() {
    auto data = MakeSharedBytesOfSize(0);
    data->reserve(static_cast<std::size_t>(m_piecesSize));
    for (const auto& piece : m_pieces) {
        data->insert(data->end(), piece.begin(), piece.end());
    }
    m_size = data->size();
    // An empty body gives null data, not an empty buffer.
    m_data = m_size != 0 ? std::move(data) : nullptr;
    DropPieces();
}

void CDataDownloader::DropPieces() {
    m_pieces.clear();
    m_piecesSize = 0;
}

void CDataDownloader::NotifyDone() {
    if (m_callback) {
        m_callback(this);
    }
}
