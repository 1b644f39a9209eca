/*
 * Downloads one URL in a single blocking step: it opens the request, refuses an announced length
 * over the limit, then gathers pieces until the end and joins them.
 */
#include "net/CSyncDataDownloader.h"

CSyncDataDownloader::CSyncDataDownloader(std::shared_ptr<CUserSettings> settings, CLogger* log, const std::wstring& url,
                                         Callback callback, std::uint64_t sizeLimit)
    : CFileDownloader(std::move(settings), log),
      CDataDownloader(std::move(callback)),
      m_url(url),
      m_sizeLimit(sizeLimit) {}

void CSyncDataDownloader::Step() {
    if (m_done) {
        return;
    }
    if (!m_cancelled && OpenRequest(m_url) && !m_cancelled) {
        ReadBody(QueryStatus());
    }
    CloseHandles();
    // Asked again because Cancel may have come from another thread during the transfer. The done
    // flag is set last, so an owner that sees it knows the callback has returned.
    if (!m_cancelled) {
        NotifyDone();
    }
    m_done = true;
}

void CSyncDataDownloader::Cancel() {
    m_cancelled = true;
    AbortTransfer();
}

void CSyncDataDownloader::ReadBody(std::uint64_t length) {
    // An announced length over the limit is refused before anything is read or held.
    if (m_sizeLimit != 0 && length > m_sizeLimit) {
        SetTooLarge();
        return;
    }
    for (;;) {
        // Pieces gathered so far are dropped on both failing ends, so a partial body is never
        // joined.
        switch (ReadPieceFrom(*this, m_sizeLimit, length)) {
            case PieceResult::Piece:
                continue;
            case PieceResult::End:
                JoinPieces();
                return;
            case PieceResult::TooLarge:
                SetTooLarge();
                DropPieces();
                return;
            case PieceResult::Failed:
                DropPieces();
                return;
        }
    }
}
