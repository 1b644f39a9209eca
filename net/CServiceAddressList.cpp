/*
 * Turns hosts into full service addresses and collects them in a list that grows until Replace
 * starts it anew, the latest addition being current until ResetToFirst.
 */
#include "net/CServiceAddressList.h"

#include "foundation/vocabulary/TextConvert.h"

CServiceAddressList::CServiceAddressList(const std::string& host, std::uint16_t port, std::string path,
                                         Selector selector)
    : m_port(port), m_path(std::move(path)), m_selector(selector) {
    Replace(host);
}

void CServiceAddressList::Replace(const std::string& host) {
    m_candidates.clear();
    Add(host);
}

void CServiceAddressList::Add(const std::string& host) {
    m_candidates.push_back(FormAddress(host));
    m_current = m_candidates.back();
}

void CServiceAddressList::AddDiscovered(const BackupHole& entry) {
    Add(WideToUtf8(entry.*m_selector));
}

void CServiceAddressList::ResetToFirst() {
    // The list has a first element because the constructor and Replace both end by adding one.
    m_current = m_candidates.front();
}

std::string CServiceAddressList::FormAddress(const std::string& host) const {
    std::string address = host;
    // Port 443 turns "h" into "h:443" but leaves "h:8443" alone.
    if (m_port != 0 && host.find(':') == std::string::npos) {
        address += ':';
        address += std::to_string(m_port);
    }
    return address + m_path;
}
