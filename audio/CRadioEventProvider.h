#pragma once

// A radio interface of the radio-gateway mode: told when the client starts (true) or stops (false) playing a
// message from the service, so that the radio is keyed or released.
class CRadioEventProvider {
public:
    virtual ~CRadioEventProvider() = default;
    virtual void OnTransmission(bool on) = 0;
};
