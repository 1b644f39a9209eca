#pragma once

#include <map>
#include <string>

// The multipart form body of a problem report: for every field, in the order of the field names compared as wide
// texts, the part header "--" + boundary, its Content-Disposition naming the field, a blank line, the value bytes
// and CR LF; then "--" + boundary + "--" and CR LF.

namespace net {

// "--MULTI-PARTS-FORM-DATA-BOUNDARY": every part begins with four dashes.
extern const char kReportBoundary[];

std::string BuildReportBody(const std::map<std::wstring, std::string>& fields);

}  // namespace net
