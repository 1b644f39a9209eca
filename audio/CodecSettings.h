#pragma once

// The settings the encoders read when they are configured for a transmission: a copy that the controller takes
// from the settings store, each value named after its key there. Quality, complexity and packet loss are −1 when
// not set; the rates and counts are 0 when they are left to the connection rank.
struct CodecSettings {
    int codecSamplesPerSecond = 0;  // "CodecSamplesPerSecond", Hz
    int codecPacketsPerSecond = 0;  // "CodecPacketsPerSecond"
    int codecBitrate = 0;           // "CodecBitrate", bit/s
    int codecQuality = -1;          // "CodecQuality", 0 to 10
    int codecComplexity = -1;       // "CodecComplexity", 0 to 10
    int codecPacketLossRate = -1;   // "CodecPacketLossRate", percent
    bool codecEnableVbr = true;     // "CodecEnableVbr"
    bool enableFec = true;          // "EnableFEC"
    int amrPacketsPerSecond = 0;    // "AmrPacketsPerSecond"
    int amrBitrate = 0;             // "AmrBitrate", bit/s
    bool amrEnableDtx = true;       // "AmrEnableDtx"
};
