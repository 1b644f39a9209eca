#pragma once

// Process-wide switches kept beside the settings store. Each is written by one thread before others read it, or
// is advisory; callable from any thread.

// The business-edition switch: the program entry turns it on before anything else, and every edition-dependent
// behaviour then takes the business edition's side.
bool IsBusinessEdition();
void SetBusinessEdition(bool on);

// Whether the main window found the radio-gateway device.
bool IsGatewayDevicePresent();
void SetGatewayDevicePresent(bool present);

namespace foundation {

// The user asked at start to reset every setting; the settings store's constructor takes the request (reading it
// clears it) and asks the user to confirm.
void RequestSettingsReset();
bool TakeSettingsResetRequest();

// Set whenever a migration of the settings folder runs; the store's constructor clears it when it ends, and the
// main window reads it to send a report about the migration.
void SetSettingsMigrated(bool migrated);
bool IsSettingsMigrated();

}  // namespace foundation
