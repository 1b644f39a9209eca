#pragma once

// What a supernode job does; the exchange with the supernode varies by it.
enum class SupernodeJobKind { SignIn = 0, ReSignIn = 1, Update = 2, CheckOfflineMode = 3, SignOut = 4 };
