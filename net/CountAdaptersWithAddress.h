#pragma once

// The number of the computer's network adapters that have an IPv4 address other than 0.0.0.0.
int CountAdaptersWithAddress();
