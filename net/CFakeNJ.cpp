/*
 * Hands its base a null callback and steps without effect.
 */
#include "net/CFakeNJ.h"

CFakeNJ::CFakeNJ() : CNetworkJobWithCB(nullptr) {}

void CFakeNJ::Step() {}
