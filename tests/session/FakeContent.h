#pragma once

#include <json/value.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "net/CNetworkJob.h"
#include "session/CClientNode.h"
#include "session/ContentHistory.h"
#include "session/SharedImages.h"
#include "tests/session/FakeVoice.h"

namespace test {

// The neighbours of received content, faked: the history with its location items, the shared images with their
// items, the picture downloads and the emergency manager, each writing its calls into a journal ("name args", items
// by name, images as "#number"). Items and locations are stand-ins the node only hands on.
class FakeContent : public ContentHistory, public SharedImages {
public:
    using Item = SharedImages::Item;
    using Image = SharedImages::Image;

    explicit FakeContent(std::shared_ptr<Journal> journal);

    // A known transfer of `item` with that id, which FindImage finds.
    Image AddKnownImage(const Item& item, const std::string& id);

    // The location of a command that has a "usid" member, whose text is its unique server id.
    Location LocationFromPush(const Json::Value& command, const Item& item, bool fromDispatchAccount) override;
    std::string GetUniqueServerId(const Location& location) override;
    void QueueItemUpdate(const Image& image) override;
    void SetDeliveryStatusById(const Item& item, const std::string& id, int kind, int status) override;

    Image FindImage(const Item& item, const std::string& id) override;
    void UpdateReview(const Item& item, const std::wstring& author, const std::string& server, const std::string& id,
                      const session::ImageReview& review) override;
    Image AddIncomingImage(const Announcement& image) override;
    void OnReceipt(const Item& item, const std::string& server, const std::string& id, std::int64_t time,
                   const std::string& status) override;
    void SetReview(const Image& image, const session::ImageReview& review) override;
    void SetExternalId(const Image& image, const std::string& eid) override;
    void MarkSentOnBehalf(const Image& image) override;
    void KeepCommandText(const Image& image, const std::string& command) override;
    void SetCrosslink(const Image& image, const std::shared_ptr<CCrosslinkMsgDetails>& details) override;

    // The number of an image this fake made, as "#number".
    static std::string Name(const Image& image);
    std::shared_ptr<Journal> GetJournal() const { return m_journal; }

private:
    Image NewImage();

    const std::shared_ptr<Journal> m_journal;
    mutable std::mutex m_mutex;
    int m_images = 0;
    std::map<std::string, Image> m_known;
    std::map<const void*, std::string> m_uniqueIds;
};

// A picture download that notes its one step in the journal and is then done.
class FakePictureRead : public CNetworkJob {
public:
    FakePictureRead(std::shared_ptr<Journal> journal, std::string entry);

    void Step() override;
    bool IsDone() const override { return m_done; }
    void Cancel() override { m_done = true; }

private:
    const std::shared_ptr<Journal> m_journal;
    const std::string m_entry;
    std::atomic<bool> m_done = false;
};

// The node's services with the content fakes, whose picture downloads and emergency events write into the same
// journal, and the voice side.
CClientNode::Services ContentNodeServices(const std::shared_ptr<FakeContent>& content,
                                          std::shared_ptr<VoiceMessages> messages,
                                          std::shared_ptr<VoiceHistory> history);

}  // namespace test
