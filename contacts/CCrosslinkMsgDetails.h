#pragma once

#include <string>

namespace foundation {
class JsonObjectWriter;
}

// For one message that came through a link with another company's network: the link, the original sender and
// the partner company's name and logo URL. Read from incoming messages, stored with the message in the history,
// and used to label the sender with the company's name. Never changed once made.
class CCrosslinkMsgDetails {
public:
    CCrosslinkMsgDetails(std::wstring originalSender, std::string linkId, std::wstring companyName,
                         std::string companyLogo);

    const std::wstring& GetOriginalSender() const { return m_originalSender; }
    const std::string& GetLinkId() const { return m_linkId; }
    const std::wstring& GetCompanyName() const { return m_companyName; }
    const std::string& GetCompanyLogo() const { return m_companyLogo; }

    // The history item's members "csid", "csos", "cscl" and "cscn".
    void WriteJson(foundation::JsonObjectWriter& object) const;
    // `name`, or the original sender when it is empty, then " @ " and the company when there is one.
    std::wstring FormatSender(const std::wstring& name) const;
    // Whether the upper-cased company name contains `text` as given (the history search upper-cases its text);
    // never for an empty company name.
    bool MatchesText(const std::wstring& text) const;

private:
    std::wstring m_originalSender;
    std::string m_linkId;
    std::wstring m_companyName;
    std::string m_companyLogo;
};
