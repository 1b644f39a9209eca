/*
 * Assembles a multipart form body in a single string, one part per map entry, then the closing
 * boundary.
 */
#include "net/ReportBody.h"

#include <fmt/printf.h>

#include "foundation/vocabulary/TextConvert.h"

const char net::kReportBoundary[] = "--MULTI-PARTS-FORM-DATA-BOUNDARY";

std::string net::BuildReportBody(const std::map<std::wstring, std::string>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        body += fmt::sprintf("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n", kReportBoundary,
                             WideToUtf8(name));
        // Appended byte for byte with no escaping, so NUL bytes in a value stay in the body.
        body += value;
        body += "\r\n";
    }
    body += fmt::sprintf("--%s--\r\n", kReportBoundary);
    return body;
}
