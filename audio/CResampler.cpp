#include "audio/CResampler.h"

#include "foundation/ClientLog.h"

// The controller's logger lives as long as the controller, so it is looked up once.
CResampler::CResampler(CClient* logOwner) : m_core(foundation::ClientLogger(logOwner)) {}
