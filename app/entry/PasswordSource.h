#pragma once

#include <istream>
#include <string>

class SwitchList;

// The sign-in switches "username" and "password". A password never stands on the command line, where every user
// of the machine can read it: "--password=-" reads one line from standard input, "--password-file=PATH" the first
// line of a regular file of this user that nobody else may use (mode 0600 or stricter), opened without following
// a link. The password is hashed at once.
struct StartCredentials {
    enum class Result {
        // Not both a user name and a password switch: neither is used.
        None,
        // `userName` and `passwordHash` hold the sign-in.
        Read,
        // The password could not be had or was given in a way refused; `message` says why.
        Refused,
    };
    Result result = Result::None;
    std::wstring userName;
    // The 32 lower-case hexadecimal digits of the password's MD5 digest.
    std::wstring passwordHash;
    // The password itself, kept only to hand on to an instance this start launches (on its standard input); the
    // start wipes it once the remote-control switches ran.
    std::string password;
    std::string message;
};

// `input` is the standard input, read only for "--password=-".
StartCredentials ReadStartCredentials(const SwitchList& switches, std::istream& input);
