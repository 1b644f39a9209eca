/*
 * Decides whether the typed setup choice is long enough to go on and turns it into a base address,
 * for which the network option wins if both flags are set.
 */
#include "ui/dialogs/wizards/SetupChoice.h"

#include "app/entry/ConfigBaseAddress.h"
#include "foundation/vocabulary/TextConvert.h"

namespace WIZARDS {

namespace {
constexpr std::size_t kShortestText = 4;
}  // namespace

bool SetupChoice::AllowsNext() const {
    return (network && networkName.size() >= kShortestText) || (server && serverAddress.size() >= kShortestText);
}

std::string SetupChoice::BaseAddress(const std::string& domainSuffix) const {
    return WizardBaseAddress(WideToUtf8(network ? networkName : serverAddress), network, domainSuffix);
}

}  // namespace WIZARDS
