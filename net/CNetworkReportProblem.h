#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/CNetworkJobWithCB.h"
#include "platform/inet/WinInet.h"

class CClient;

// A problem report carried to the service's report address as a multipart form POST: the report text (a report
// file, or a description with the system information and the log) with the user name, the program version and the
// network name. Built once at the first step, streamed in pieces of 1024 bytes, one per step, so that the runner
// keeps serving its other jobs; a failed attempt is retried no sooner than 5000 ms later, up to 7 attempts, each
// sending the whole body again. A report made from texts is also saved in the user's documents folder, so that it
// can be sent by other means. Reports go only over https: any other report address is refused with a log line (the
// copy is still saved) and the job finishes with 1. Built and stepped on the network runner's thread.
class CNetworkReportProblem : public CNetworkJobWithCB {
public:
    // The report address split: secure only for the "https" scheme.
    struct ReportAddress {
        bool secure = false;
        std::wstring host;
        std::wstring path = L"/";
        std::uint16_t port = 0;
    };

    // A report of the file `reportFile` (at most 8 MiB of it, less a leading UTF-8 byte-order mark).
    CNetworkReportProblem(CClient* client, const std::wstring& reportFile, std::unique_ptr<IConsequence> callback);
    // A report of texts, saved as a copy too.
    CNetworkReportProblem(CClient* client, const std::string& description, const std::string& systemInformation,
                          const std::string& log, std::unique_ptr<IConsequence> callback);
    ~CNetworkReportProblem() override;

    // Finishes with 0 when the whole body was sent, with 1 after 7 failed attempts or for a refused address.
    void Step() override;

    // The path after "://" begins at its first "/" ("/" when there is none); the host ends at the last ":", after
    // which the port stands; a port of 0 or above 65535 becomes 443 for https, else 80.
    static ReportAddress ParseUrl(const std::wstring& url);

    // The report file; for a report of texts, the saved copy once the body is built.
    const std::wstring& GetReportFile() const { return m_reportFile; }
    const std::string& GetBody() const { return m_body; }
    bool GetNotifyOnFailure() const { return m_notifyOnFailure; }
    void SetNotifyOnFailure(bool notify) { m_notifyOnFailure = notify; }

private:
    CNetworkReportProblem(CClient* client, std::unique_ptr<IConsequence> callback);

    void BuildBody();
    std::string DataText() const;
    void SaveCopy(const std::string& data);
    bool OpenAttempt();
    void SendPiece();
    void FailAttempt();
    void CloseHandles();

    CClient* m_client;
    std::string m_description;
    std::string m_systemInformation;
    std::string m_log;
    std::wstring m_reportFile;
    plat::HINTERNET m_session = nullptr;
    plat::HINTERNET m_connection = nullptr;
    plat::HINTERNET m_request = nullptr;
    ReportAddress m_address;
    std::wstring m_url;
    std::string m_body;
    std::size_t m_bytesSent = 0;
    std::optional<std::uint64_t> m_retryTime;
    int m_attempts = 0;
    bool m_sending = false;
    bool m_notifyOnFailure = false;
};
