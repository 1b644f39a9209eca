#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "foundation/SharedBytes.h"

class CFileDownloader;

// The bytes a download received and the callback told when it has finished (never after a cancel). The bytes
// arrive in pieces, kept in a list and joined into one buffer only at the end.
class CDataDownloader {
public:
    using Callback = std::function<void(CDataDownloader*)>;

    // `callback` may be empty.
    explicit CDataDownloader(Callback callback);
    virtual ~CDataDownloader() = default;
    CDataDownloader(const CDataDownloader&) = delete;
    CDataDownloader& operator=(const CDataDownloader&) = delete;

    // The data and, through `size`, its size; size 0 means nothing was received.
    SharedBytes GetBuffer(std::size_t& size) const;

protected:
    enum class PieceResult { Piece, End, Failed, TooLarge };

    // Reads one piece of at most 65536 bytes from `source` and keeps it. End when the body ended with the
    // `expected` length (0: any); Failed for a failed read or a body that ended short of `expected`; TooLarge
    // once the bytes kept pass a non-zero `limit`.
    PieceResult ReadPieceFrom(CFileDownloader& source, std::uint64_t limit, std::uint64_t expected);
    std::uint64_t PiecesSize() const { return m_piecesSize; }
    // The kept pieces become the data.
    void JoinPieces();
    void DropPieces();
    // Tells the callback, when there is one.
    void NotifyDone();

private:
    SharedBytes m_data;
    std::size_t m_size = 0;
    Callback m_callback;
    std::list<std::vector<std::uint8_t>> m_pieces;
    std::uint64_t m_piecesSize = 0;
};
