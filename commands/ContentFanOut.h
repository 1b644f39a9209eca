#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "commands/ContentBodies.h"
#include "commands/Services.h"
#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkLocation.h"

class CClient;
class CNetworkSendContentAttempt;

// One attempt to deliver content to a contact or channel, fanned out over the recipient's locations: at its first
// step it chooses the addresses (on a retry the recipient's primary location alone, unless the recipient forbids it
// or has none; else every location, each UDP location of weight 11 to 40 followed, after the recipient's own, by a
// copy through the supernode's pipe), builds the body once and starts one request per address. Each step polls the
// requests in order and stops at the first that ended: a success finishes the job with 0, a failure drops that
// request, and when none is left the job finishes with 33. The history item's sent result follows each end but a
// cancel (36).
//
// Made on the thread that starts the postage attempt; stepped, finished and cancelled on the network job runner's
// thread.
class ContentFanOut : public CNetworkJobWithCB {
public:
    static constexpr int kNoLocationAccepted = 33;

    ~ContentFanOut() override;

    void Step() override;

    // Every attempt of a postage item after its first.
    void SetUseAlternate() { m_useAlternate = true; }
    // The key that enciphers the body; an empty range clears it.
    void SetContentKey(std::span<const std::uint8_t> key) { m_contentKey.assign(key.begin(), key.end()); }
    // Marks a retry (`again`) and, while the user keeps the history on the server, takes the item's content key.
    void PrepareAttempt(bool again, CClient* client, std::span<const std::uint8_t> contentKey);

    const std::string& GetBody() const { return m_body; }
    bool IsViaAlternate() const { return m_viaAlternate; }
    const std::vector<std::shared_ptr<CNetworkSendContentAttempt>>& GetAttempts() const { return m_attempts; }
    const std::shared_ptr<CHistoryItem>& GetHistoryItem() const { return m_historyItem; }

protected:
    // `kind` names the content in the log lines ("message", "alert"), `tag` opens the line without locations.
    ContentFanOut(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                  std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts, commands::Services services,
                  std::unique_ptr<IConsequence> callback, const wchar_t* kind, const wchar_t* tag);

    virtual std::string BuildBody() = 0;
    // Whether the recipient refuses a retry through its primary location alone.
    virtual bool ForbidsAlternate() const = 0;
    virtual std::shared_ptr<CNetworkSendContentAttempt> MakeAttempt(const CNetworkLocation& location,
                                                                    const std::string& sendId) = 0;
    // The outcome of the attempt, once: the history item's sent result.
    virtual void OnDone(bool delivered);

    CClient* GetClient() const { return m_client; }
    const std::shared_ptr<BUDDY_::CItem>& GetRecipient() const { return m_recipient; }
    const std::string& GetEid() const { return m_eid; }
    std::int64_t GetSts() const { return m_sts; }
    const std::vector<std::uint8_t>& GetContentKey() const { return m_contentKey; }
    const commands::Services& GetServices() const { return m_services; }
    // The recipient's feature bit 0x1, by which it refuses retries through its primary location alone.
    bool RecipientHasFeature1() const;
    // How this attempt addresses its body: the recipient, eid, the item's unique server id, sts, the way it goes.
    commands::ContentAddress Address() const;

private:
    void Begin();
    // The addresses of this attempt, with the log line's prefix and address texts.
    std::vector<CNetworkLocation> ChooseAddresses(std::wstring& logText);
    void End(bool delivered);

    CClient* const m_client;
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    const std::string m_eid;
    const std::shared_ptr<CHistoryItem> m_historyItem;
    const std::int64_t m_sts;
    const commands::Services m_services;
    const wchar_t* const m_kind;
    const wchar_t* const m_tag;
    std::string m_body;
    std::vector<std::shared_ptr<CNetworkSendContentAttempt>> m_attempts;
    std::vector<std::uint8_t> m_contentKey;
    bool m_started = false;
    bool m_useAlternate = false;
    bool m_viaAlternate = false;
};
