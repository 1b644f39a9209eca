#pragma once

#include <memory>
#include <string>

#include "client/ClientTypes.h"
#include "ui/dialogs/options/CVolumeControlBinder.h"
#include "ui/kit/dialogs/CPageDlg.h"

class CRenderDevices;
class CRecordDevices;
class CSoundDevicesData;

// The options page of the sound devices: the playback and recording device, their volumes and the microphone
// boost, which act on the device at once while a slider moves, and the program's own amplifiers and recording
// options, which Apply stores. Used on the UI thread.
class CAudioDlg : public CPageDlgImpl<214> {
public:
    static constexpr int kPageId = 104;
    // The page's controls.
    static constexpr int kPlaybackList = 1014;
    static constexpr int kPlaybackValue = 1364;
    static constexpr int kPlaybackVolume = 1123;
    static constexpr int kRecordingList = 1034;
    static constexpr int kRecordingValue = 1367;
    static constexpr int kRecordingVolume = 1124;
    static constexpr int kBoostLabel = 1103;
    static constexpr int kBoostCheckBox = 1130;
    static constexpr int kBoostSlider = 1127;
    static constexpr int kPlaybackAmplifierLabel = 1146;
    static constexpr int kPlaybackAmplifierValue = 1148;
    static constexpr int kPlaybackAmplifier = 1150;
    static constexpr int kRecordAmplifierLabel = 1222;
    static constexpr int kRecordAmplifierValue = 1230;
    static constexpr int kRecordAmplifier = 1227;
    static constexpr int kDenoise = 1080;
    static constexpr int kForceHq = 1354;
    static constexpr int kForceCdFormat = 396;

    explicit CAudioDlg(const PageServices& services);
    ~CAudioDlg() override;

    void Load() override;
    bool Apply() override;
    void Localise() override;

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    // One direction: its list of devices, its drop-down list and its volume group.
    struct Direction {
        int list;
        int volumeSlider;
        bool capture;
        CVolumeControlBinder binder;
    };

    void FillList(const Direction& direction, CSoundDevicesData& devices);
    void SelectCurrent(Direction& direction, CSoundDevicesData& devices, CAudioDevice current);
    void Attach(Direction& direction, const CAudioDevice& device);
    void ShowUnavailable(const Direction& direction, CSoundDevicesData* devices);
    void ShowAmplifiers();
    void StoreDevice(const Direction& direction, CSoundDevicesData* devices, bool playback);
    CSoundDevicesData* DevicesOf(const Direction& direction) const;

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnHScroll(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnBoostClicked(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnChanged(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnDeviceChange(plat::WORD, plat::WORD id, plat::HWND, bool&);

    std::shared_ptr<CRenderDevices> m_playbackDevices;
    std::shared_ptr<CRecordDevices> m_recordingDevices;
    std::wstring m_unit = L"dB";
    Direction m_playback;
    Direction m_recording;
};
