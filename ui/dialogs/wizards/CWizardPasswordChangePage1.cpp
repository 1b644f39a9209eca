/*
 * Checks the typed passwords, sends the change and steers the wizard by the result. While the user
 * types, the field handlers set Next and the indicator; pressing Next hashes the passwords, runs
 * the local checks and calls Send. The request's code comes back through m_relay to
 * OnRequestFinished, which records it and posts kShowResult, and OnShowResult picks the last page.
 * OnInitDialog must run first, since it fills m_checks, which later steps use without testing.
 * m_message is shared: the complexity checks write to it, and the tip and the balloon show it.
 */
#include "ui/dialogs/wizards/CWizardPasswordChangePage1.h"

#include "client/CClient.h"
#include "commands/CNetworkPasswordChange.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/PostMessageRetry.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/Activation.h"
#include "platform/ui/WindowTree.h"
#include "ui/dialogs/wizards/CWizardPasswordChangePage3.h"
#include "ui/dialogs/wizards/PasswordWizardTexts.h"
#include "ui/kit/thread/ResultRelay.h"
#include "ui/kit/wizards/WindowTexts.h"

using namespace plat;

namespace WIZARDS {
namespace {

constexpr const char* kPage = "page_1";
constexpr DWORD kResultPostBudget = 200;
constexpr int kNotSignedIn = 23;
// Used both when the local check finds the old password wrong and when the server answers
// kServerWrongPassword.
constexpr int kWrongOldPassword = 24;
constexpr int kServerWrongPassword = 2;
constexpr int kUnknownFailure = 1;
constexpr int kNotPosted = 8;

// The three fields as typed, wiped when they go.
struct TypedPasswords {
    std::wstring oldPassword;
    std::wstring newPassword;
    std::wstring confirmation;

    explicit TypedPasswords(HWND page)
        : oldPassword(GetDlgItemTextString(page, CWizardPasswordChangePage1::kOldPassword)),
          newPassword(GetDlgItemTextString(page, CWizardPasswordChangePage1::kNewPassword)),
          confirmation(GetDlgItemTextString(page, CWizardPasswordChangePage1::kConfirmation)) {}
    ~TypedPasswords() {
        PasswordChecks::Wipe(oldPassword);
        PasswordChecks::Wipe(newPassword);
        PasswordChecks::Wipe(confirmation);
    }
    // Not copyable, so the texts have one holder and one wipe.
    TypedPasswords(const TypedPasswords&) = delete;
    TypedPasswords& operator=(const TypedPasswords&) = delete;

    bool PassBasicCheck() const { return PasswordChecks::PassesBasicCheck(oldPassword, newPassword, confirmation); }
};

}  // namespace

CWizardPasswordChangePage1::CWizardPasswordChangePage1(CClient* client, CWizardPasswordChangePage3& errorPage)
    : CMbPropertyPage(client, kPasswordSection, kPage),
      m_client(client),
      m_errorPage(errorPage),
      m_indicator(client ? client->GetLog() : nullptr) {}

CWizardPasswordChangePage1::~CWizardPasswordChangePage1() {
    SetDispatcher(nullptr);
}

bool CWizardPasswordChangePage1::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                      LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CWizardPasswordChangePage1>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CWizardPasswordChangePage1::OnInitDialog),
        Map::OnMessage(WM_DRAWITEM, &CWizardPasswordChangePage1::OnDrawItem),
        Map::OnMessage(kRequestFinished, &CWizardPasswordChangePage1::OnRequestFinished),
        Map::OnMessage(kShowResult, &CWizardPasswordChangePage1::OnShowResult),
        Map::OnCommand(kNewPassword, EN_CHANGE, &CWizardPasswordChangePage1::OnNewPasswordChanged),
        Map::OnCommand(kOldPassword, EN_CHANGE, &CWizardPasswordChangePage1::OnFieldChanged),
        Map::OnCommand(kConfirmation, EN_CHANGE, &CWizardPasswordChangePage1::OnFieldChanged),
        Map::OnCommand(kIndicator, BN_CLICKED, &CWizardPasswordChangePage1::OnIndicator),
        Map::Chain<CMbPropertyPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

void CWizardPasswordChangePage1::SetDispatcher(kit::UiThread* dispatcher) {
    // The old relay was made on the old dispatcher and calls into this page, so it is closed
    // before the pointer changes. Passing the current dispatcher again just drops the relay, as
    // Send does.
    if (m_relay) {
        m_relay->Close();
        m_relay.reset();
    }
    m_dispatcher = dispatcher;
}

LRESULT CWizardPasswordChangePage1::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
    SetLabelTexts();
    const auto settings = m_client->GetSettings();
    m_checks.emplace(
        settings ? PasswordPolicy::From(*settings) : PasswordPolicy{},
        PasswordRuleTexts{PasswordWizardText(m_client, kPage, "len"), PasswordWizardText(m_client, kPage, "case"),
                          PasswordWizardText(m_client, kPage, "nalnum"), PasswordWizardText(m_client, kPage, "num")});
    m_balloonTitle = PasswordWizardText(m_client, kPage, "chk_fail");
    for (const int edit : {kOldPassword, kNewPassword, kConfirmation}) {
        SendDlgItemMessage(edit, EM_LIMITTEXT, kPasswordLimit, 0);
    }
    m_indicator.Attach(GetDlgItem(kIndicator));
    // Left unhandled so that the processing of WM_INITDIALOG goes on past this handler.
    handled = false;
    return 0;
}

void CWizardPasswordChangePage1::SetLabelTexts() {
    const struct {
        int id;
        const char* key;
    } labels[] = {{kOldLabel, "old"}, {kNewLabel, "new"}, {kHintLabel, "password_hint"}, {kConfirmLabel, "confirm"}};
    for (const auto& label : labels) {
        // An empty text leaves the label as the dialog template has it.
        if (const std::wstring text = PasswordWizardText(m_client, kPage, label.key); !text.empty()) {
            SetDlgItemText(label.id, text);
        }
    }
}

LRESULT CWizardPasswordChangePage1::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (wParam != static_cast<WPARAM>(kIndicator)) {
        handled = false;
        return 0;
    }
    m_indicator.OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return 1;
}

bool CWizardPasswordChangePage1::OnSetActive() {
    SendDlgItemMessage(kOldPassword, EM_SETSEL, 0, -1);
    GetFrame()->SetButtons(PSWIZB_NEXT);
    bool handled = true;
    // Called directly to bring Next and the indicator in line with the fields as they stand; the
    // handler ignores its arguments, so dummies do. It comes after SetButtons, which names Next
    // regardless.
    OnNewPasswordChanged(0, 0, nullptr, handled);
    const bool forced = m_checks->GetPolicy().forced;
    // A forced policy shows its rules in place of the general hint, so one of the two labels is
    // visible at a time.
    if (forced) {
        SetDlgItemText(kRulesLabel, m_checks->RulesHint());
    }
    GetDlgItem(kRulesLabel).ShowWindow(forced ? SW_SHOW : SW_HIDE);
    GetDlgItem(kHintLabel).ShowWindow(forced ? SW_HIDE : SW_SHOW);
    return true;
}

HWND CWizardPasswordChangePage1::OnQueryInitialFocus(HWND) {
    UpdateNext();
    return GetDlgItem(kOldPassword);
}

void CWizardPasswordChangePage1::UpdateNext() {
    if (GetFrame()) {
        // The temporary lives to the end of this statement, so the texts are wiped as soon as the
        // check is done.
        GetFrame()->SetNextEnabled(TypedPasswords(m_hWnd).PassBasicCheck());
    }
}

bool CWizardPasswordChangePage1::CheckTypedComplexity() {
    const TypedPasswords typed(m_hWnd);
    return m_checks->CheckComplexity(typed.newPassword, m_message);
}

LRESULT CWizardPasswordChangePage1::OnNewPasswordChanged(WORD, WORD, HWND, bool&) {
    const TypedPasswords typed(m_hWnd);
    if (GetFrame()) {
        GetFrame()->SetNextEnabled(typed.PassBasicCheck());
    }
    const auto indicator = GetDlgItem(kIndicator);
    // An empty field is no failure yet: the indicator is hidden and m_message keeps its last
    // value.
    if (typed.newPassword.empty()) {
        indicator.ShowWindow(SW_HIDE);
        return 0;
    }
    const bool passes = m_checks->CheckComplexity(typed.newPassword, m_message);
    indicator.ShowWindow(passes ? SW_HIDE : SW_SHOW);
    m_indicator.SetTip(m_message);
    return 0;
}

LRESULT CWizardPasswordChangePage1::OnFieldChanged(WORD, WORD, HWND, bool&) {
    UpdateNext();
    return 0;
}

LRESULT CWizardPasswordChangePage1::OnIndicator(WORD, WORD, HWND, bool&) {
    // Checked again so that m_message fits the text now in the field.
    if (!CheckTypedComplexity()) {
        ShowBalloon();
    }
    return 0;
}

void CWizardPasswordChangePage1::ShowBalloon() {
    // The structure only borrows both texts; they are members, so they outlast the call.
    EDITBALLOONTIP tip;
    tip.pszTitle = m_balloonTitle.c_str();
    tip.pszText = m_message.c_str();
    tip.ttiIcon = TTI_ERROR;
    const auto edit = GetDlgItem(kNewPassword);
    edit.SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
    edit.SetFocus();
}

// The page always stays: the wizard moves to the page the checks and the request lead to.
int CWizardPasswordChangePage1::OnWizardNext() {
    bool complex = false;
    {
        // The inner block ends the life of the plain texts before any page change or request; only
        // the verdict and the two hashes go on.
        TypedPasswords typed(m_hWnd);
        if (!typed.PassBasicCheck()) {
            return -1;
        }
        complex = m_checks->CheckComplexity(typed.newPassword, m_message);
        // Stored before the checks below, so m_newHash is also set after a failed attempt and
        // counts only together with a result of 0.
        m_oldHash = PasswordChecks::HashPassword(typed.oldPassword);
        m_newHash = PasswordChecks::HashPassword(typed.newPassword);
    }
    CStatusRecord status;
    m_client->GetOwnStatusRecord(status);
    // The order decides what the user hears first: not signed in, then a wrong old password, then
    // a weak new one. GetLoginText is compared with the hash, so no plain password is needed here.
    if (status.code == 0) {
        ShowError(kNotSignedIn);
    } else if (m_client->GetLoginText() != m_oldHash) {
        ShowError(kWrongOldPassword);
    } else if (!complex) {
        ShowBalloon();
    } else {
        Send();
    }
    return -1;
}

void CWizardPasswordChangePage1::Send() {
    // Drops the relay of an earlier attempt, so that its late result isn't taken for this one's.
    SetDispatcher(m_dispatcher);
    if (m_dispatcher) {
        m_relay = std::make_shared<kit::ResultRelay>(
            *m_dispatcher, m_hWnd, [this](int code) { SendMessage(kRequestFinished, static_cast<WPARAM>(code), 0); });
    }
    const auto poster = commands::MakeLoadServerPoster<CNetworkPasswordChange>(
        CNetworkPasswordChangeArgs(m_client, m_newHash, m_oldHash), m_relay ? m_relay->MakeConsequence() : nullptr);
    // Without a dispatcher there is no relay and no way to hear the result, so nothing is posted
    // and the user gets kNotPosted.
    if (!m_relay || !m_client->PostNetworkJob(poster)) {
        ShowError(kNotPosted);
        return;
    }
    GetFrame()->SetCurrentPage(kWaitingPage);
}

// The completion's code arrives here on the UI thread, through the dispatcher; the page change follows on the
// queue's own schedule.
LRESULT CWizardPasswordChangePage1::OnRequestFinished(UINT, WPARAM wParam, LPARAM, bool&) {
    // Recorded before the post, so the wizard's Run sees the code even if the sheet closes before
    // kShowResult is handled.
    m_result = static_cast<int>(wParam);
    PostMessageRetry(m_hWnd, kShowResult, wParam, 0, kResultPostBudget);
    return 0;
}

LRESULT CWizardPasswordChangePage1::OnShowResult(UINT, WPARAM wParam, LPARAM, bool&) {
    GetFrame()->SetCancelEnabled(true);
    const int code = static_cast<int>(wParam);
    if (code == 0) {
        GetFrame()->SetCurrentPage(kSuccessPage);
        return 0;
    }
    // Server code 2 becomes 24, the code of the local check, so both give the same text; other
    // codes pass unchanged, so 7 stays 7.
    ShowError(code == kServerWrongPassword ? kWrongOldPassword : code);
    return 0;
}

void CWizardPasswordChangePage1::ShowError(int code) {
    std::wstring text = m_client->GetErrorText(code);
    // A code without a text of its own falls back to the text of code 1.
    if (text.empty()) {
        text = m_client->GetErrorText(kUnknownFailure);
    }
    m_errorPage.SetMessage(std::move(text));
    GetFrame()->SetCurrentPage(kErrorPage);
}

}  // namespace WIZARDS
