#pragma once

#include <cstdint>
#include <string>

#include "ui/kit/dialogs/CPageDlg.h"

// The options page of how the client reaches the service: the listening port, TLS, TCP only, UPnP, and an HTTP(S)
// or SOCKS5 proxy with optional authentication. Apply stores them and has the client rebuild its connection when
// any changed: a TLS change while present signs in again, anything else reports the connection lost. Used on the UI
// thread.
class CConnectionDlg : public CPageDlgImpl<297> {
public:
    static constexpr int kPageId = 105;
    // The page's controls.
    static constexpr int kListeningPort = 1134;
    static constexpr int kTls = 395;
    static constexpr int kOnlyTcp = 1081;
    static constexpr int kNoUpnp = 1466;
    static constexpr int kUseProxy = 1071;
    static constexpr int kProxyTypeLabel = 1117;
    static constexpr int kProxyType = 1089;
    static constexpr int kHostLabel = 1119;
    static constexpr int kHost = 1114;
    static constexpr int kPortLabel = 1120;
    static constexpr int kProxyPort = 1115;
    static constexpr int kAuthentication = 1116;
    static constexpr int kUserNameLabel = 1121;
    static constexpr int kUserName = 1000;
    static constexpr int kPasswordLabel = 1122;
    static constexpr int kPassword = 1001;

    explicit CConnectionDlg(const PageServices& services);

    void Load() override;
    bool Apply() override;
    void Localise() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    void LoadProxy();
    bool ApplyProxy();
    void Reconnect(bool tlsChanged, bool changed);
    void EnableProxyControls();
    void ShowPorts();
    std::string Utf8Text(int id) const;

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnProxySwitch(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnChanged(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnPortChange(plat::WORD, plat::WORD id, plat::HWND, bool&);
    plat::LRESULT OnPortKillFocus(plat::WORD, plat::WORD, plat::HWND, bool&);

    std::wstring m_placeholder = L"Auto";
    // As typed: a listening port above 65535 is stored as automatic, a proxy port outside 1..65535 is left out.
    std::uint32_t m_listeningPort = 0;
    std::uint32_t m_proxyPort = 0;
};
