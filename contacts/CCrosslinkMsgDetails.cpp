/*
 * Writes the crosslink details of one message to its history item, builds the sender label and
 * answers the history search. The fields are only read here, so no lock is taken.
 */
#include "contacts/CCrosslinkMsgDetails.h"

#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/CharCase.h"

CCrosslinkMsgDetails::CCrosslinkMsgDetails(std::wstring originalSender, std::string linkId, std::wstring companyName,
                                           std::string companyLogo)
    : m_originalSender(std::move(originalSender)),
      m_linkId(std::move(linkId)),
      m_companyName(std::move(companyName)),
      m_companyLogo(std::move(companyLogo)) {}

void CCrosslinkMsgDetails::WriteJson(foundation::JsonObjectWriter& object) const {
    object.AddText("csid", m_linkId)
        .AddText("csos", WideToUtf8(m_originalSender))
        .AddText("cscl", m_companyLogo)
        .AddText("cscn", WideToUtf8(m_companyName));
}

std::wstring CCrosslinkMsgDetails::FormatSender(const std::wstring& name) const {
    // With no company name the label is the bare name, without the separator.
    std::wstring text = name.empty() ? m_originalSender : name;
    if (!m_companyName.empty()) {
        text += L" @ " + m_companyName;
    }
    return text;
}

bool CCrosslinkMsgDetails::MatchesText(const std::wstring& text) const {
    if (m_companyName.empty()) {
        return false;
    }
    // Only the company name is upper-cased: "Foo" becomes "FOO", so "OO" matches and "oo" does
    // not. An empty `text` matches every non-empty company name.
    std::wstring upper = m_companyName;
    plat::CharUpperW(upper);
    return upper.find(text) != std::wstring::npos;
}
