#pragma once

#include <string>
#include <utility>
#include <vector>

// One link between the user's company network and another company's network, as the contact list describes it.
// Never changed once read: the link manager replaces its whole list instead.
struct CrosslinkInfo {
    std::string id;
    std::wstring network;
    // The link's id when the parameters give no company name.
    std::wstring companyName;
    std::wstring companyAddress;
    std::wstring companyContactPerson;
    std::wstring companyContactEmail;
    std::wstring companyContactPhone;
    std::wstring companyLogo;
    std::wstring privateMessage;
    // Shared channels: the channel's name and the text shown for it.
    std::vector<std::pair<std::wstring, std::wstring>> sharedChannels;
};
