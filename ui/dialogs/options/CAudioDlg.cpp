/*
 * Shows the sound devices and keeps two kinds of setting apart: volume and boost go straight to
 * the device through a binder, while device choice, amplifiers and check boxes wait for Apply.
 * OnInitDialog gives the binders their controls and starts the refresh timer; Load then builds the
 * device lists, fills the drop-downs and attaches the current devices. A drop-down entry carries
 * its device's index as item data, and OnDeviceChange and StoreDevice find the device through it.
 * Localise comes after Load, as it also decides whether the drop-downs are enabled.
 */
#include "ui/dialogs/options/CAudioDlg.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <array>

#include "audio/CRecordDevices.h"
#include "audio/CRenderDevices.h"
#include "audio/CVolumeControlWrapper.h"
#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "platform/toolkit/wrappers/CTrackBarCtrl.h"
#include "platform/ui/WindowTree.h"

using namespace plat;

namespace {

constexpr UINT_PTR kRefreshTimer = 87;
constexpr UINT kRefreshPeriodMs = 200;
constexpr int kAmplifierRange = 20;
// Caps the whole amplifier text, number and unit together, so a long translated unit is cut.
constexpr std::size_t kAmplifierTextLimit = 31;

// Ties a setting's name to the slider, label and value text that belong to it, for
// LockPolicySettings. A new control for either gain has to be added here as well.
const std::array<CPageDlg::PolicyLock, 2>& PolicyLocks() {
    static const std::array<CPageDlg::PolicyLock, 2> locks{{
        {"RecordAmplifierGain",
         {CAudioDlg::kRecordAmplifier, CAudioDlg::kRecordAmplifierLabel, CAudioDlg::kRecordAmplifierValue}},
        {"PlaybackAmplifierGain",
         {CAudioDlg::kPlaybackAmplifier, CAudioDlg::kPlaybackAmplifierLabel, CAudioDlg::kPlaybackAmplifierValue}},
    }};
    return locks;
}

}  // namespace

// The flag in the third place marks the capture side; it picks the device list in DevicesOf and
// goes to the volume wrapper in Attach.
CAudioDlg::CAudioDlg(const PageServices& services)
    : CPageDlgImpl<214>(services, kPageId),
      m_playback{kPlaybackList, kPlaybackVolume, false, {}},
      m_recording{kRecordingList, kRecordingVolume, true, {}} {}

CAudioDlg::~CAudioDlg() = default;

bool CAudioDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                     DWORD mapId) {
    using Map = MessageMap<CAudioDlg>;
    // Volume and boost have handlers that do not mark the page modified, since they have already
    // acted; the check boxes and device lists do mark it. Whatever is not listed goes on to
    // CPageDlg.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CAudioDlg::OnInitDialog),
        Map::OnMessage(WM_TIMER, &CAudioDlg::OnTimer),
        Map::OnMessage(WM_HSCROLL, &CAudioDlg::OnHScroll),
        Map::OnCommand(kBoostCheckBox, BN_CLICKED, &CAudioDlg::OnBoostClicked),
        Map::OnCommand(kForceCdFormat, BN_CLICKED, &CAudioDlg::OnChanged),
        Map::OnCommand(kDenoise, BN_CLICKED, &CAudioDlg::OnChanged),
        Map::OnCommand(kForceHq, BN_CLICKED, &CAudioDlg::OnChanged),
        Map::OnCommand(kPlaybackList, CBN_SELENDOK, &CAudioDlg::OnDeviceChange),
        Map::OnCommand(kRecordingList, CBN_SELENDOK, &CAudioDlg::OnDeviceChange),
        Map::Chain<CPageDlg>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CAudioDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    ReplaceNameInTexts(LNG::tables::audioPage);
    // The slots are volume slider, boost slider, value text, boost check box and boost label.
    // Playback has no boost, so three of its slots are null.
    m_playback.binder.SetControls({GetDlgItem(kPlaybackVolume), nullptr, GetDlgItem(kPlaybackValue), nullptr, nullptr});
    m_recording.binder.SetControls({GetDlgItem(kRecordingVolume), GetDlgItem(kBoostSlider), GetDlgItem(kRecordingValue),
                                    GetDlgItem(kBoostCheckBox), GetDlgItem(kBoostLabel)});
    for (const int id : {kPlaybackAmplifier, kRecordAmplifier}) {
        // Must come before Load sets the positions: a trackbar starts with the range 0 to 100 and
        // clamps to it, so a gain of -5 would turn into 0.
        CTrackBarCtrl(GetDlgItem(id)).SetRange(-kAmplifierRange, kAmplifierRange, true);
    }
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
    return 1;
}

// Null until Load has run. The page keeps ownership, and the next Load replaces the list, so the
// pointer must not be held across it.
CSoundDevicesData* CAudioDlg::DevicesOf(const Direction& direction) const {
    if (direction.capture) {
        return m_recordingDevices.get();
    }
    return m_playbackDevices.get();
}

// Makes fresh device lists on each call, so the indexes in the drop-downs match the lists built
// beside them. Without settings the devices are still shown, and the check boxes and amplifier
// sliders stay as they are. ShowAmplifiers is called by hand because setting a trackbar's position
// from code sends no WM_HSCROLL.
void CAudioDlg::Load() {
    m_playbackDevices = std::make_shared<CRenderDevices>();
    m_recordingDevices = std::make_shared<CRecordDevices>();
    FillList(m_playback, *m_playbackDevices);
    FillList(m_recording, *m_recordingDevices);
    const auto settings = Client()->GetSettings();
    if (settings) {
        Check(kDenoise, settings->GetDenoise());
        Check(kForceHq, settings->GetForceHQVR());
        Check(kForceCdFormat, settings->GetForceCDFmt());
    }
    SelectCurrent(m_playback, *m_playbackDevices, Client()->GetPlaybackDevice());
    SelectCurrent(m_recording, *m_recordingDevices, Client()->GetRecordingDevice());
    if (settings) {
        CTrackBarCtrl(GetDlgItem(kRecordAmplifier)).SetPos(settings->GetRecordAmplifierGain());
        CTrackBarCtrl(GetDlgItem(kPlaybackAmplifier)).SetPos(settings->GetPlaybackAmplifierGain());
    }
    ShowAmplifiers();
    LockPolicySettings(PolicyLocks());
}

void CAudioDlg::FillList(const Direction& direction, CSoundDevicesData& devices) {
    const CComboBox list(GetDlgItem(direction.list));
    list.ResetContent();
    for (int index = 0;; ++index) {
        const CAudioDevice device = devices.GetDevice(index);
        // A device with id -1 marks the end of the list.
        if (device.id == -1) {
            break;
        }
        // The index is stored with the entry because AddString returns the entry's position, which
        // differs from the index in a sorted list.
        list.SetItemData(list.AddString(device.GetDisplayName().c_str()), index);
    }
}

// A current device the fresh list no longer holds gives way to the system's preferred one.
void CAudioDlg::SelectCurrent(Direction& direction, CSoundDevicesData& devices, CAudioDevice current) {
    int index = devices.IndexOf(current);
    if (index < 0) {
        current = devices.GetPreferredDevice();
        index = devices.IndexOf(current);
    }
    const CComboBox list(GetDlgItem(direction.list));
    // Looks the entry up by its item data, not by position: for device index 2 held by entry 0,
    // entry 0 is selected. With index still -1 nothing matches, so the list stays without a
    // selection and the volume slider is hidden.
    list.SetCurSel(-1);
    for (int entry = 0; entry < list.GetCount(); ++entry) {
        if (list.GetItemData(entry) == index) {
            list.SetCurSel(entry);
        }
    }
    GetDlgItem(direction.volumeSlider).ShowWindow(index >= 0 ? SW_SHOW : SW_HIDE);
    Attach(direction, current);
}

void CAudioDlg::Attach(Direction& direction, const CAudioDevice& device) {
    // Passing null detaches the group when there is no device.
    direction.binder.Attach(
        device.id == -1 ? nullptr : std::make_shared<AUDIOEX::CVolumeControlWrapper>(device, direction.capture));
}

void CAudioDlg::ShowAmplifiers() {
    for (const auto& [slider, label] :
         {std::pair{kPlaybackAmplifier, kPlaybackAmplifierValue}, std::pair{kRecordAmplifier, kRecordAmplifierValue}}) {
        const int position = CTrackBarCtrl(GetDlgItem(slider)).GetPos();
        // Position -5 with the unit dB reads "-5 dB". The unit has a default, so this also works
        // before Localise.
        SetDlgItemText(label, fmt::sprintf(L"%i %s", position, m_unit).substr(0, kAmplifierTextLimit));
    }
}

// The unit is read before ShowAmplifiers, which prints it.
void CAudioDlg::Localise() {
    ApplyTexts(LNG::tables::audioPage, "audio");
    ShowUnavailable(m_playback, m_playbackDevices.get());
    ShowUnavailable(m_recording, m_recordingDevices.get());
    m_unit = TextOf(SettingsSection("vox"), "decibel", L"dB");
    ReadLockText();
    ShowAmplifiers();
}

// Replaces an empty or not yet loaded list by one disabled entry, whose -1 matches no device
// index. Load refills the list without enabling it, so a list greyed here stays so until the next
// Localise.
void CAudioDlg::ShowUnavailable(const Direction& direction, CSoundDevicesData* devices) {
    const CComboBox list(GetDlgItem(direction.list));
    const bool empty = !devices || devices->GetDevice(0).id == -1;
    if (empty) {
        list.ResetContent();
        const std::wstring text = TextOf(SettingsSection("audio"), "unavailable", L"<unavailable>");
        list.SetItemData(list.AddString(text.c_str()), -1);
        list.SetCurSel(0);
    }
    list.EnableWindow(!empty);
}

// Volume and boost are missing here because they have already reached the device. Without settings
// nothing is stored and the page still reports success.
bool CAudioDlg::Apply() {
    const auto settings = Client()->GetSettings();
    if (!settings) {
        return true;
    }
    StoreDevice(m_playback, m_playbackDevices.get(), true);
    StoreDevice(m_recording, m_recordingDevices.get(), false);
    settings->SetRecordAmplifierGain(CTrackBarCtrl(GetDlgItem(kRecordAmplifier)).GetPos());
    settings->SetPlaybackAmplifierGain(CTrackBarCtrl(GetDlgItem(kPlaybackAmplifier)).GetPos());
    settings->SetDenoise(IsChecked(kDenoise));
    settings->SetForceCDFmt(IsChecked(kForceCdFormat));
    settings->SetForceHQVR(IsChecked(kForceHq));
    return true;
}

// A record is a whole device, so there is no mixer line of the recording device to select as its source.
void CAudioDlg::StoreDevice(const Direction& direction, CSoundDevicesData* devices, bool playback) {
    const CComboBox list(GetDlgItem(direction.list));
    const int selection = list.GetCurSel();
    // With nothing selected, the stored device is left as it is.
    if (selection < 0 || !devices) {
        return;
    }
    const CAudioDevice device = devices->GetDevice(static_cast<int>(list.GetItemData(selection)));
    if (device.id == -1) {
        return;
    }
    // The setting holds a key made from the device's id and line, not its index, which may shift
    // when the devices are listed again.
    const std::wstring key = devices->GetDeviceKey(device.id, device.line);
    // Used without a null test, so call this as Apply does, once the settings are known to exist.
    const auto settings = Client()->GetSettings();
    if (playback) {
        settings->SetPlaybackDevice(key);
    } else {
        settings->SetRecordingDevice(key);
    }
}

// Polls both volume groups five times a second (1000 / 200); other timers are passed on.
LRESULT CAudioDlg::OnTimer(UINT, WPARAM timer, LPARAM, bool& handled) {
    if (timer != kRefreshTimer) {
        handled = false;
        return 0;
    }
    m_playback.binder.Refresh();
    m_recording.binder.Refresh();
    return 0;
}

LRESULT CAudioDlg::OnHScroll(UINT, WPARAM, LPARAM lParam, bool& handled) {
    // Every slider of the page sends the same message, with its window in lParam, so the control
    // id decides. The amplifiers alone mark the page modified and need their text redrawn here.
    const int id = plat::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    switch (id) {
        case kPlaybackVolume:
            m_playback.binder.OnVolumeScroll();
            break;
        case kRecordingVolume:
            m_recording.binder.OnVolumeScroll();
            break;
        case kBoostSlider:
            m_recording.binder.OnBoostChanged();
            break;
        case kPlaybackAmplifier:
        case kRecordAmplifier:
            NotifyModified();
            ShowAmplifiers();
            break;
        default:
            handled = false;
            break;
    }
    return 0;
}

LRESULT CAudioDlg::OnBoostClicked(WORD, WORD, HWND, bool&) {
    m_recording.binder.OnBoostChanged();
    return 0;
}

LRESULT CAudioDlg::OnChanged(WORD, WORD, HWND, bool&) {
    NotifyModified();
    return 0;
}

LRESULT CAudioDlg::OnDeviceChange(WORD, WORD id, HWND, bool&) {
    // The two lists share this handler. The volume group moves to the chosen device at once, while
    // the choice itself is stored by Apply.
    Direction& direction = id == kPlaybackList ? m_playback : m_recording;
    const CComboBox list(GetDlgItem(direction.list));
    CSoundDevicesData* devices = DevicesOf(direction);
    const int selection = list.GetCurSel();
    const CAudioDevice device =
        devices && selection >= 0 ? devices->GetDevice(static_cast<int>(list.GetItemData(selection))) : CAudioDevice{};
    Attach(direction, device);
    NotifyModified();
    return 0;
}
