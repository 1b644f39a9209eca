/*
 * Runs a download as a small state machine: each Step does one thing, opening the request, reading
 * the status or reading one piece, and then returns to its caller. All endings go through Finish,
 * which settles the data, closes the handles and reports.
 */
#include "net/CAsyncDataDownloader.h"

CAsyncDataDownloader::CAsyncDataDownloader(std::shared_ptr<CUserSettings> settings, CLogger* log,
                                           const std::wstring& url, Callback callback, std::uint64_t sizeLimit)
    : CFileDownloader(std::move(settings), log),
      CDataDownloader(std::move(callback)),
      m_url(url),
      m_sizeLimit(sizeLimit) {}

void CAsyncDataDownloader::Step() {
    if (m_done) {
        return;
    }
    // A cancelled job does no more work, but ends, so that a runner stepping it lets it go.
    if (m_cancelled) {
        Finish(false);
        return;
    }
    switch (m_state) {
        case kOpen:
            if (OpenRequest(m_url)) {
                m_state = kStatus;
            } else {
                Finish(false);
            }
            break;
        case kStatus:
            StepStatus();
            break;
        case kReading:
            StepReading();
            break;
        case kFinished:
            break;
    }
}

void CAsyncDataDownloader::Cancel() {
    // The flag is set before the abort, so that a step whose transfer breaks off because of it
    // already finds the job cancelled and does not call back.
    m_cancelled = true;
    AbortTransfer();
}

void CAsyncDataDownloader::StepStatus() {
    m_contentLength = QueryStatus();
    // A length of 0 passes, and the limit is then left to the reading. With a limit of 1000, a
    // length of 1000 is read and 1001 ends the job.
    if (m_contentLength != 0 && m_sizeLimit != 0 && m_sizeLimit < m_contentLength) {
        SetTooLarge();
        Finish(false);
    } else {
        m_state = kReading;
    }
}

void CAsyncDataDownloader::StepReading() {
    switch (ReadPieceFrom(*this, m_sizeLimit, m_contentLength)) {
        case PieceResult::Piece:
            break;
        case PieceResult::End:
            Finish(true);
            break;
        case PieceResult::TooLarge:
            SetTooLarge();
            Finish(false);
            break;
        case PieceResult::Failed:
            Finish(false);
            break;
    }
}

void CAsyncDataDownloader::Finish(bool complete) {
    m_state = kFinished;
    if (complete) {
        JoinPieces();
    } else {
        DropPieces();
    }
    CloseHandles();
    // Set only after the data is joined or dropped and the handles are closed, so that whoever
    // sees IsDone finds the result settled; set before NotifyDone, so that the callback sees a
    // finished job.
    m_done = true;
    if (!m_cancelled) {
        NotifyDone();
    }
}
