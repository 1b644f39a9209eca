/*
 * Moves a radio port's settings between a record and the controls of a sub-page, with one set of
 * functions for the transmit and receive sides. FillSide puts in the entries, LoadSide selects
 * those of the record, and ReadSide collects the selections for ReadRadioRecord. Entries are
 * matched by item data, not by text or position, so a change of language does not alter what is
 * read back. EnableSide follows the keying buttons and the number of entries in the device lists.
 */
#include <array>
#include <optional>

#include "client/CClient.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "platform/ui/Window.h"
#include "ui/dialogs/options/CRadioDlg.h"
#include "ui/dialogs/options/RadioSubPage.h"
#include "ui/kit/links/CLinkStatic.h"

// The radio page's two sides: filling, loading, enabling, localising and reading back a sub-page.

namespace NAdvOpt {

using namespace plat;
using namespace radio;

namespace {

// `code` becomes the entry's item data and is the number kept in the record, so changing one
// changes the meaning of stored settings.
struct Line {
    const wchar_t* name;
    int code;
};

// Both COM tables share one numbering, outputs 0 and 1 and inputs 2 to 5, so a code belongs to one
// side only.
constexpr std::array<Line, 2> kTransmitComLines{{{L"RTS", 0}, {L"DTR", 1}}};
constexpr std::array<Line, 4> kReceiveComLines{{{L"CTS", 2}, {L"DSR", 3}, {L"Ring", 4}, {L"CD", 5}}};
constexpr std::array<Line, 6> kCm108Lines{
    {{L"GPIO1", 0}, {L"GPIO2", 1}, {L"GPIO3", 2}, {L"GPIO4", 3}, {L"VOL UP", 4}, {L"VOL DN", 5}}};
// The transmit side is offered just the first four lines, the GPIO ones, so these must stay at the
// front of kCm108Lines.
constexpr std::size_t kTransmitCm108Lines = 4;

// The controls of each group are enabled and disabled together with their keying button.
constexpr std::array kComGroup{kComDeviceLabel, kComDevice, kComSignalLabel, kComSignal, kComLevelLabel, kComLevel};
constexpr std::array kCm108Group{kCm108DeviceLabel, kCm108Device,     kCm108SignalLabel,
                                 kCm108Signal,      kCm108LevelLabel, kCm108Level};
constexpr std::array kLinkLabels{kComDeviceLabel,   kComSignalLabel,   kComLevelLabel,
                                 kCm108DeviceLabel, kCm108SignalLabel, kCm108LevelLabel};

CComboBox List(HWND side, int id) {
    return CComboBox(plat::GetDlgItem(side, id));
}

void Add(const CComboBox& list, const std::wstring& text, LPARAM data) {
    // AddString returns the position the entry was given, so the data reaches the right entry even
    // in a list that sorts.
    list.SetItemData(list.AddString(text.c_str()), data);
}

// `count` must not exceed N, as the loop does not check it.
template <std::size_t N>
void AddLines(const CComboBox& list, const std::array<Line, N>& lines, std::size_t count = N) {
    for (std::size_t i = 0; i < count; ++i) {
        Add(list, lines[i].name, lines[i].code);
    }
}

// Selects the entry of that item data; none when no entry has it.
void SelectData(const CComboBox& list, LPARAM data) {
    // Clearing first keeps an old selection from surviving when no entry matches.
    list.SetCurSel(-1);
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetItemData(i) == data) {
            list.SetCurSel(i);
            return;
        }
    }
}

std::optional<long> SelectedData(const CComboBox& list) {
    const int selection = list.GetCurSel();
    // No selection must stay distinct from item data 0, which is a real choice such as RTS or the
    // low level.
    if (selection < 0) {
        return std::nullopt;
    }
    return static_cast<long>(list.GetItemData(selection));
}

bool IsOn(HWND side, int id) {
    return plat::IsDlgButtonChecked(side, id) == BST_CHECKED;
}

}  // namespace

// Only adds entries and clears nothing, so a second call for the same window would double the
// device and line lists.
void CRadioDlg::FillSide(const Side& side) {
    const CComboBox ports = List(side.window, kComDevice);
    for (int i = 0; i < static_cast<int>(m_ports.GetCount()); ++i) {
        // The item data is the index in the enumeration, which ReadRadioRecord uses to look up the
        // name in m_devices; both must keep the same order.
        Add(ports, m_ports.GetDisplayName(i), i);
    }
    if (side.transmit) {
        AddLines(List(side.window, kComSignal), kTransmitComLines);
    } else {
        AddLines(List(side.window, kComSignal), kReceiveComLines);
    }
    const CComboBox chips = List(side.window, kCm108Device);
    for (int i = 0; i < static_cast<int>(m_cm108.GetCount()); ++i) {
        Add(chips, m_cm108.GetDisplayName(i), i);
    }
    // The levels start with empty texts so that LoadSide can already select one by its data;
    // LocaliseSide puts in the words later and keeps the choice.
    for (const int id : {kComLevel, kCm108Level}) {
        Add(List(side.window, id), L"", 1);
        Add(List(side.window, id), L"", 0);
    }
    AddLines(List(side.window, kCm108Signal), kCm108Lines, side.transmit ? kTransmitCm108Lines : kCm108Lines.size());
    for (const int id : kLinkLabels) {
        MakeLinkStatic(plat::GetDlgItem(side.window, id));
    }
}

// A list has entries when it holds any, the "<unavailable>" entry included; the keying buttons follow the
// enumerations only when the page is made.
void CRadioDlg::EnableSide(const Side& side, bool initial) {
    const bool ports = List(side.window, kComDevice).GetCount() > 0;
    const bool chips = List(side.window, kCm108Device).GetCount() > 0;
    // LocaliseSide gives an empty device list an entry, after which the count no longer shows that
    // no device was found; a button disabled here therefore stays so on later calls.
    if (initial) {
        plat::EnableWindow(plat::GetDlgItem(side.window, kCom), ports);
        plat::EnableWindow(plat::GetDlgItem(side.window, kCm108), chips);
    }
    // A checked button is not enough: without entries its group stays disabled.
    const bool com = IsOn(side.window, kCom) && ports;
    for (const int id : kComGroup) {
        plat::EnableWindow(plat::GetDlgItem(side.window, id), com);
    }
    const bool cm108 = IsOn(side.window, kCm108) && chips;
    for (const int id : kCm108Group) {
        plat::EnableWindow(plat::GetDlgItem(side.window, id), cm108);
    }
    // Only the receive side has the VOX link, and it reports its VOX state on every call, changed
    // or not.
    if (!side.transmit) {
        const bool vox = IsOn(side.window, kVox);
        plat::EnableWindow(plat::GetDlgItem(side.window, kVoxLink), vox);
        NotifyVoxHandsfree(vox);
    }
}

// Selects among existing entries, so FillSide must have run for this side first.
void CRadioDlg::LoadSide(const Side& side, const CRadioPortSettings& record) {
    // The same numbers as in ReadRadioRecord: 1 is COM, 2 is CM108, and any other value shows as
    // VOX.
    const int keying = record.keying == 1 ? kCom : (record.keying == 2 ? kCm108 : kVox);
    // CheckDlgButton changes one button and leaves its neighbours alone, so all three are set.
    for (const int button : {kVox, kCom, kCm108}) {
        plat::CheckDlgButton(side.window, button, button == keying ? BST_CHECKED : BST_UNCHECKED);
    }
    if (side.transmit) {
        // A stored length above the limit is shown as the limit: 5000 appears as 2000.
        plat::SetWindowText(plat::GetDlgItem(side.window, kWakeUp),
                            std::to_wstring(std::min(record.wakeUpMs, kLongestWakeUp)));
    }
    // A negative index matches no entry and leaves the list without a selection, which
    // ReadRadioRecord takes as keeping the stored port.
    SelectData(List(side.window, kComDevice), m_ports.FindIndex(record.comDevice));
    SelectData(List(side.window, kComSignal), record.comSignal);
    SelectData(List(side.window, kComLevel), record.comSignalLevel ? 1 : 0);
    const int chip = m_cm108.FindIndex(record.cm108Device);
    const CComboBox chips = List(side.window, kCm108Device);
    if (chip < 0 && m_cm108.GetCount() > 0) {
        chips.SetCurSel(0);
    } else {
        SelectData(chips, chip);
    }
    SelectData(List(side.window, kCm108Signal), record.cm108Signal);
    SelectData(List(side.window, kCm108Level), record.cm108SignalLevel ? 1 : 0);
}

void CRadioDlg::LocaliseSide(const Side& side) {
    const auto section = SettingsSection("radio");
    const std::wstring high = TextOf(section, "signal_high", L"High");
    const std::wstring low = TextOf(section, "signal_low", L"Low");
    for (const int id : {kComLevel, kCm108Level}) {
        const CComboBox list = List(side.window, id);
        // Read before ResetContent, which drops the selection along with the entries; a list
        // without a selection counts as high.
        const bool wasHigh = SelectedData(list).value_or(1) != 0;
        list.ResetContent();
        Add(list, high, 1);
        Add(list, low, 0);
        // SetCurSel takes a position, not item data: high was added first and is at 0, low at 1.
        list.SetCurSel(wasHigh ? 0 : 1);
    }
    const std::wstring unavailable = TextOf(section, "device_unavailable", L"<unavailable>");
    for (const auto& [id, count] :
         {std::pair{kComDevice, m_ports.GetCount()}, std::pair{kCm108Device, m_cm108.GetCount()}}) {
        // Only a list whose enumeration is empty is replaced, so real device entries and their
        // selection survive a change of language.
        if (count == 0) {
            const CComboBox list = List(side.window, id);
            list.ResetContent();
            // This entry stands for no device. With no names to choose from, ReadRadioRecord keeps
            // the stored one although an entry is selected.
            list.AddString(unavailable.c_str());
            list.SetCurSel(0);
        }
    }
}

// Returns the new record and leaves side.record as it was; storing it is up to the caller.
CRadioPortSettings CRadioDlg::ReadSide(const Side& side) const {
    RadioControls controls;
    controls.comChecked = IsOn(side.window, kCom);
    controls.cm108Checked = IsOn(side.window, kCm108);
    // The receive side leaves the text empty, and ReadRadioRecord does not look at it there.
    if (side.transmit) {
        controls.wakeUpText = plat::GetWindowText(plat::GetDlgItem(side.window, kWakeUp));
    }
    controls.comDevice = SelectedData(List(side.window, kComDevice));
    controls.comSignal = SelectedData(List(side.window, kComSignal));
    controls.comLevel = SelectedData(List(side.window, kComLevel));
    controls.cm108Device = SelectedData(List(side.window, kCm108Device));
    controls.cm108Signal = SelectedData(List(side.window, kCm108Signal));
    controls.cm108Level = SelectedData(List(side.window, kCm108Level));
    // side.record supplies whatever the controls cannot, such as the name of a port that is not in
    // the list.
    return ReadRadioRecord(controls, side.transmit, m_devices, side.record);
}

}  // namespace NAdvOpt
