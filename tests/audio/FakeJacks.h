#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/CardJacks.h"

namespace test {

// Sound cards with jacks for the tests, in place of ALSA's. Each opening of a card gets a pipe whose bytes are its
// events; the test plugs and pulls jacks, refuses openings as a node the user may not read yet does, and takes a
// card away by closing the pipe, as the driver's descriptor hangs up once the card is gone.
class FakeJacks : public plat::JackBackend {
public:
    void AddCard(unsigned card, const std::string& name);
    void SetRefused(unsigned card, bool refused);
    void Plug(unsigned card, const std::string& jack, bool plugged);
    void RemoveCard(unsigned card);

    int Opens(unsigned card);
    bool IsOpen(unsigned card);

    std::unique_ptr<plat::CardJacks> Open(unsigned card) override;

private:
    struct Card;
    class Opened;

    std::mutex m_mutex;
    std::map<unsigned, std::shared_ptr<Card>> m_cards;
};

// Puts a FakeJacks in place of the sound cards' jacks while it lives.
class ScopedFakeJacks {
public:
    ScopedFakeJacks() { plat::SetJackBackend(m_jacks); }
    ~ScopedFakeJacks() { plat::SetJackBackend(nullptr); }
    ScopedFakeJacks(const ScopedFakeJacks&) = delete;
    ScopedFakeJacks& operator=(const ScopedFakeJacks&) = delete;

    FakeJacks& operator*() const { return *m_jacks; }
    FakeJacks* operator->() const { return m_jacks.get(); }

private:
    std::shared_ptr<FakeJacks> m_jacks = std::make_shared<FakeJacks>();
};

}  // namespace test
