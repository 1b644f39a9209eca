#pragma once

// Where the sign-in race stands; the numbers are those the hive logs.
enum class SigninHiveState {
    NotStarted = 0,
    Racing = 1,
    Restarting = 2,
    GotWinner = 3,
    LoggingOn = 4,
};
