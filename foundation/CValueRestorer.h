#pragma once

// Remembers a re-entrancy flag's value so that it can be put back when the guarded work ends.
class CValueRestorer {
public:
    explicit CValueRestorer(bool& flag) : m_flag(flag), m_saved(flag) {}
    ~CValueRestorer() { Restore(); }
    CValueRestorer(const CValueRestorer&) = delete;
    CValueRestorer& operator=(const CValueRestorer&) = delete;

    void Restore() { m_flag = m_saved; }

private:
    bool& m_flag;
    bool m_saved;
};
